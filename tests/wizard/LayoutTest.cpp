// Every page of the wizard at its default size and at 1024 x 768: no text is cut. A label that does not
// wrap gets at least the width its text needs, a wrapping label the height of its lines, and a button or
// check box the width of its caption.

#include "tests/wizard/WizardHarness.h"
#include "wizard/Pages.h"
#include "wizard/WizardPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

// The texts of PAGE's visible labels and buttons that their widgets cut.
std::vector<std::string> CutTexts(QWidget& page) {
    std::vector<std::string> cut;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull()) {
            continue;
        }
        const bool short_ = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                              : label->width() < label->minimumSizeHint().width();
        if (short_) {
            cut.push_back(label->text().toStdString() + " (" + std::to_string(label->width()) + " x " +
                          std::to_string(label->height()) + ")");
        }
    }
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty() &&
            button->width() < button->minimumSizeHint().width()) {
            cut.push_back(button->text().toStdString() + " (" + std::to_string(button->width()) + ")");
        }
    }
    return cut;
}

TEST(LayoutTest, NoPageCutsItsTextsAtTheDefaultSizeOrAt1024x768) {
    SampleDatabase sample;
    StartedWizard started(sample.ConnectionString());
    wizard::Wizard& wizard = *started.wizard;
    wizard.show();
    const QSize defaultSize = wizard.size();
    for (const QSize size : {defaultSize, QSize(1024, 768)}) {
        wizard.resize(size);
        for (int page = wizard::FunctionSelectionPageIndex; page <= wizard::FunctionProcessingPageIndex;
             ++page) {
            const std::string_view function = wizard::PageTable[static_cast<std::size_t>(page)].FunctionId;
            started.ShowPage(AddressJobConfig("Addresses", function.empty() ? "F1E" : std::string(function)),
                             page);
            ASSERT_EQ(wizard.CurrentIndex(), page);
            ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage()->isVisible(); }));
            WaitFor([] { return false; }, 50); // the layouts settle, wrapped labels at their heights
            SCOPED_TRACE(std::string(wizard::PageTable[static_cast<std::size_t>(page)].Caption) + " at " +
                         std::to_string(size.width()) + " x " + std::to_string(size.height()));
            EXPECT_EQ(CutTexts(*wizard.CurrentPage()), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace qeltraq::test
