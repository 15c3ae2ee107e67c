#include "wizard/KindRadios.h"

#include "batch/KindCodes.h"
#include "batch/SettingFacts.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <stdexcept>
#include <string>

namespace qeltraq::wizard {

namespace {

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The caption on the page. Alt+N belongs to the wizard's "&Next >": a caption whose access key is N takes
// the next letter of its word, so that Alt+N still advances.
QString Caption(std::string_view caption) {
    QString text = Text(caption);
    const qsizetype amp = text.indexOf(QStringLiteral("&N"), 0, Qt::CaseInsensitive);
    if (amp >= 0 && amp + 2 < text.size() && text[amp + 2].isLetter()) {
        text.remove(amp, 1);
        text.insert(amp + 1, QLatin1Char('&'));
    }
    return text;
}

} // namespace

KindRadios::KindRadios(std::string_view setting, std::initializer_list<std::string_view> names,
                       QWidget* parent, const QString& prefix)
    : setting_(setting), group_(new QButtonGroup(parent)) {
    for (std::string_view name : names) {
        const std::optional<std::int32_t> code = KindCodeByName(setting, name);
        if (!code) {
            throw std::logic_error("no kind " + std::string(name) + " for " + std::string(setting));
        }
        auto* button = new QRadioButton(Caption(FindKindCode(*code)->Caption), parent);
        button->setObjectName(prefix + QStringLiteral("/") + Text(name));
        group_->addButton(button, *code);
        buttons_.push_back(button);
    }
}

QRadioButton* KindRadios::Button(std::string_view name) const {
    return qobject_cast<QRadioButton*>(group_->button(Code(name)));
}

std::int32_t KindRadios::Code(std::string_view name) const {
    return KindCodeByName(setting_, name).value_or(0);
}

std::int32_t KindRadios::Checked() const {
    const int id = group_->checkedId();
    return id == -1 ? 0 : id;
}

void KindRadios::Check(std::string_view name) {
    CheckCode(Code(name));
}

void KindRadios::CheckCode(std::int32_t code) {
    if (QAbstractButton* button = group_->button(code)) {
        button->setChecked(true);
    }
}

void KindRadios::Restore(const IntSetting& stored) {
    if (stored.IsSet != 0 && group_->button(stored.Value) != nullptr) {
        CheckCode(stored.Value);
        return;
    }
    // A code of another page's group (a hand-edited file) is treated as not set: some button stays checked.
    if (const SettingFacts* facts = FindSetting(setting_)) {
        CheckCode(facts->Default);
    }
}

void KindRadios::Store(IntSetting& setting) const {
    setting = {Checked(), 1};
}

} // namespace qeltraq::wizard
