#pragma once
// The wizard shell: nineteen pages in a stack, the buttons "< Back", "Next >" / "Finish" and "Cancel", and
// the window title = the current page's caption. Navigation is explicit: Back and Next ask the current page
// (OnWizardBack / OnWizardNext), which answers with the index of the page to show.
//
// How to add a page: derive from WizardPage (wizard/WizardPage.h) and override OnSetActive (restore the
// controls from the configurations, set the wizard buttons), OnWizardBack and OnWizardNext (validate, store,
// return the page to go to, e.g. SetupPageFor(id), or StayHere). Then make it in Wizard::MakePage
// (Wizard.cpp) for its index in wizard/Pages.h instead of the placeholder. Its caption comes from PageTable.

#include "wizard/Pages.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace qeltraq::wizard {

class Application;
class WizardPage;

// Which wizard buttons are usable (MFC's PSWIZB_ flags): a set of these.
enum WizardButton : unsigned {
    BackButton = 1,
    NextButton = 2,
    FinishButton = 4,         // Finish shown (in Next's place) and usable
    DisabledFinishButton = 8, // Finish shown but not usable
};

class Wizard : public QDialog {
    Q_OBJECT
  public:
    explicit Wizard(Application& app, QWidget* parent = nullptr);
    ~Wizard() override;

    Application& App() { return app_; }

    WizardPage* Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    template <class T> T* PageAs(int index) const { return qobject_cast<T*>(Page(index)); }
    int CurrentIndex() const { return current_; }
    WizardPage* CurrentPage() const { return current_ < 0 ? nullptr : Page(current_); }

    // Makes the page current, runs its OnSetActive and shows its caption as the window title.
    void SetActivePage(int index);
    void SetWizardButtons(unsigned buttons);
    unsigned WizardButtons() const { return buttons_; }

    // What the buttons do (also for tests).
    void Back();
    void Next();
    void Finish();

    QPushButton* BackPushButton() const { return back_; }
    QPushButton* NextPushButton() const { return next_; }
    QPushButton* FinishPushButton() const { return finish_; }
    QPushButton* CancelPushButton() const { return cancel_; }

    // The window size is kept in the user's settings between runs.
    void RestoreSize();
    void SaveSize() const;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    WizardPage* MakePage(int index);
    void ShowButtons();

    Application& app_;
    std::array<WizardPage*, PageCount> pages_{};
    QStackedWidget* stack_ = nullptr;
    QLabel* heading_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int current_ = -1;
    unsigned buttons_ = NextButton;
};

} // namespace qeltraq::wizard
