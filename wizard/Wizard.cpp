/*
 * Builds the wizard dialog: a stack holding every page at its own index, a separator and a row of
 * Back, Next/Finish and Cancel buttons. A button press asks the current page, which stores its
 * controls and answers with the index to show or StayHere, and SetActivePage then shows that page
 * and runs its OnSetActive. Pages set the usable buttons as a bit set through SetWizardButtons,
 * and ShowButtons turns that set into visibility, enabled state and the default button. Cancel and
 * the window's close are both refused while the page's CanClose is false, and the window size is
 * saved whenever the dialog ends.
 */
#include "wizard/Wizard.h"

#include "wizard/FunctionSelectionPage.h"
#include "wizard/GenericInputPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"
#include "wizard/SetupPages.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qeltraq::wizard {

Wizard::Wizard(Application& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("wizard"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    back_ = new QPushButton(QStringLiteral("< &Back"), this);
    next_ = new QPushButton(QStringLiteral("&Next >"), this);
    finish_ = new QPushButton(QStringLiteral("&Finish"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    back_->setObjectName(QStringLiteral("back"));
    next_->setObjectName(QStringLiteral("next"));
    finish_->setObjectName(QStringLiteral("finish"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    // With auto-default off, a focused button never becomes the default by itself; ShowButtons
    // alone decides the default.
    for (QPushButton* b : {back_, next_, finish_, cancel_}) {
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(finish_);
    buttons->addSpacing(8);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    connect(back_, &QPushButton::clicked, this, &Wizard::Back);
    connect(next_, &QPushButton::clicked, this, &Wizard::Next);
    connect(finish_, &QPushButton::clicked, this, &Wizard::Finish);
    // Cancel goes through the overridden reject, so the page can refuse it.
    connect(cancel_, &QPushButton::clicked, this, &Wizard::reject);

    // Step 3 of the start: the nineteen pages in the order of the table, each remembered.
    for (int i = 0; i < PageCount; ++i) {
        // Slot i of pages_ and position i of the stack hold the same page, so
        // setCurrentIndex(index) in SetActivePage shows Page(index); the stack also reparents each
        // page to itself.
        pages_[static_cast<std::size_t>(i)] = MakePage(i);
        stack_->addWidget(pages_[static_cast<std::size_t>(i)]);
    }
    resize(640, 520);
    // Runs last because it needs every slot of pages_ filled; the first page's OnSetActive sets
    // the initial buttons.
    SetActivePage(FunctionSelectionPageIndex);
}

Wizard::~Wizard() = default;

WizardPage* Wizard::MakePage(int index) {
    switch (index) {
    case FunctionSelectionPageIndex:
        return new FunctionSelectionPage(*this);
    case GenericInputPageIndex:
        return new GenericInputPage(*this);
    case OutputConfigurationPageIndex:
        return new OutputConfigurationPage(*this);
    case FunctionProcessingPageIndex:
        return new ProcessingPage(*this);
    default:
        return MakeSetupPage(*this, index);
    }
}

// An index outside 0 to PageCount-1 is ignored and the current page stays.
void Wizard::SetActivePage(int index) {
    if (index < 0 || index >= PageCount) {
        return;
    }
    // current_ is set before OnSetActive, so a SetWizardButtons call made from inside it checks
    // CanClose on the new page.
    current_ = index;
    stack_->setCurrentIndex(index);
    setWindowTitle(Page(index)->Caption());
    Page(index)->OnSetActive();
    // Focus on the page's first control, so that the tab order starts there.
    if (QWidget* first = Page(index)->nextInFocusChain(); first && Page(index)->isAncestorOf(first)) {
        first->setFocus(Qt::TabFocusReason);
    }
}

void Wizard::SetWizardButtons(unsigned buttons) {
    buttons_ = buttons;
    ShowButtons();
}

void Wizard::ShowButtons() {
    // For example, buttons_ = BackButton | DisabledFinishButton (1 | 8 = 9) enables Back, hides
    // Next and shows Finish disabled.
    const bool finishShown = (buttons_ & (FinishButton | DisabledFinishButton)) != 0;
    back_->setEnabled((buttons_ & BackButton) != 0);
    next_->setVisible(!finishShown);
    next_->setEnabled((buttons_ & NextButton) != 0);
    finish_->setVisible(finishShown);
    finish_->setEnabled((buttons_ & FinishButton) != 0);
    // CurrentPage is null only before the first SetActivePage; Cancel stays usable then.
    const bool canClose = CurrentPage() == nullptr || CurrentPage()->CanClose();
    cancel_->setEnabled(canClose);
    // The default button is always the visible one of Next and Finish.
    if (finishShown) {
        finish_->setDefault(true);
        next_->setDefault(false);
    } else {
        next_->setDefault(true);
        finish_->setDefault(false);
    }
}

void Wizard::Back() {
    // The guard repeats the button state because Back is also called from tests, not only from a
    // click.
    if (!back_->isEnabled() || CurrentPage() == nullptr) {
        return;
    }
    const int to = CurrentPage()->OnWizardBack();
    if (to != StayHere) {
        SetActivePage(to);
    }
}

void Wizard::Next() {
    // Return reaches Next through keyPressEvent even when Next is hidden or disabled; this guard
    // keeps that from moving the page.
    if (!next_->isEnabled() || !next_->isVisible() || CurrentPage() == nullptr) {
        return;
    }
    const int to = CurrentPage()->OnWizardNext();
    if (to != StayHere) {
        SetActivePage(to);
    }
}

void Wizard::Finish() {
    if (!finish_->isEnabled() || !finish_->isVisible() || CurrentPage() == nullptr) {
        return;
    }
    // The dialog closes only when the page agrees, and the size is saved before accept ends it.
    if (CurrentPage()->OnWizardFinish()) {
        SaveSize();
        accept();
    }
}

void Wizard::reject() {
    // CanClose is checked before OnQueryCancel, so a running job blocks the close without the page
    // asking the user anything.
    if (CurrentPage() != nullptr && !CurrentPage()->CanClose()) {
        return; // a job is running: Cancel on the page stops it first
    }
    if (CurrentPage() != nullptr && !CurrentPage()->OnQueryCancel()) {
        return;
    }
    SaveSize();
    QDialog::reject();
}

void Wizard::closeEvent(QCloseEvent* event) {
    if (CurrentPage() != nullptr && !CurrentPage()->CanClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent goes on through reject(), so the page's OnQueryCancel and the size save
    // apply to the window's close too.
    QDialog::closeEvent(event);
}

void Wizard::keyPressEvent(QKeyEvent* event) {
    // Return or Enter without modifiers presses whichever of Finish and Next is shown, through
    // their guards; with a modifier the key goes to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (finish_->isVisible()) {
            Finish();
        } else {
            Next();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A missing or unreadable entry gives an invalid size and keeps the default 640 by 520. A saved
// 300 by 200 with a minimum hint of 400 by 300 is grown to 400 by 300.
void Wizard::RestoreSize() {
    QSettings settings;
    const QSize size = settings.value(QStringLiteral("wizard/size")).toSize();
    if (size.isValid()) {
        resize(size.expandedTo(minimumSizeHint()));
    }
}

void Wizard::SaveSize() const {
    QSettings settings;
    // The key lives in the QSettings store named by the organization and application names that
    // main sets.
    settings.setValue(QStringLiteral("wizard/size"), size());
}

} // namespace qeltraq::wizard
