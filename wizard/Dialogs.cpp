/*
 * Answers the wizard's questions from queues filled in advance: one for buttons, one for file
 * paths and one for data source answers. Each question takes the front of its queue and is
 * recorded as an Asked entry in the order it came. Running out of answers does not stop the test;
 * the question is marked Unexpected and answered with a fallback, so a test can check
 * AnyUnexpected and AnswersLeft after the wizard has run.
 */
#include "wizard/Dialogs.h"

namespace qeltraq::wizard {

namespace {

// Takes the oldest answer off the front of the queue. On an empty queue it returns false and
// leaves the value as it was.
template <class T> bool TakeFirst(std::vector<T>& queue, T& value) {
    if (queue.empty()) {
        return false;
    }
    value = std::move(queue.front());
    queue.erase(queue.begin());
    return true;
}

} // namespace

Button ScriptedDialogs::MessageBox(Icon icon, const std::string& caption, const std::string& text,
                                   Buttons buttons, Button defaultButton) {
    Asked asked{Kind::MessageBox, icon, caption, text, buttons, defaultButton, false};
    Button answer = Cancel;
    if (!TakeFirst(buttons_, answer)) {
        asked.Unexpected = true;
        // The fallback is Cancel when the box offers it, else Ok, even when Ok is not among the
        // buttons; a Yes|No box gets Ok.
        answer = (buttons & Cancel) != 0 ? Cancel : Ok;
    }
    asked_.push_back(asked);
    return answer;
}

std::optional<std::string> ScriptedDialogs::OpenFile(const std::string& caption, const FileFilter& filter,
                                                     const std::string&) {
    Asked asked{Kind::OpenFile, Icon::None, caption, filter.Description, 0, Ok, false};
    std::optional<std::string> answer;
    // With no answer left, the path stays empty, which reads as a cancelled dialog.
    asked.Unexpected = !TakeFirst(files_, answer);
    asked_.push_back(asked);
    return answer;
}

std::optional<std::string> ScriptedDialogs::SaveFile(const std::string& caption, const FileFilter& filter,
                                                     const std::string&, const std::string& suggested) {
    // Text holds the filter's description and the suggested name joined by '|', so a test can
    // check both in one string.
    Asked asked{Kind::SaveFile, Icon::None, caption, filter.Description + "|" + suggested, 0, Ok, false};
    std::optional<std::string> answer;
    asked.Unexpected = !TakeFirst(files_, answer);
    asked_.push_back(asked);
    return answer;
}

std::optional<std::string> ScriptedDialogs::ChooseDataSource(const std::vector<DataSourceEntry>& sources) {
    // The sources are kept even when no answer is left, so OfferedSources shows what the last
    // dialog offered.
    offered_ = sources;
    Asked asked{Kind::DataSource, Icon::None, "Select Data Source", "", 0, Ok, false};
    std::optional<std::string> answer;
    asked.Unexpected = !TakeFirst(sources_, answer);
    asked_.push_back(asked);
    return answer;
}

// Keeps only message boxes, in the order they were asked; file and data source dialogs are left
// out.
std::vector<std::string> ScriptedDialogs::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Asked& a : asked_) {
        if (a.What == Kind::MessageBox) {
            texts.push_back(a.Text);
        }
    }
    return texts;
}

bool ScriptedDialogs::AnyUnexpected() const {
    for (const Asked& a : asked_) {
        if (a.Unexpected) {
            return true;
        }
    }
    return false;
}

} // namespace qeltraq::wizard
