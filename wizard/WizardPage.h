#pragma once
// The base of every wizard page. A page moves explicitly: OnWizardBack and OnWizardNext return the index of
// the page to go to (wizard/Pages.h), or StayHere; the wizard never steps to a neighbour by itself.

#include "wizard/Pages.h"

#include <QWidget>

#include <string>

namespace qeltraq::wizard {

class Application;
class Wizard;

class WizardPage : public QWidget {
    Q_OBJECT
  public:
    WizardPage(Wizard& wizard, int index);

    int Index() const { return index_; }
    const PageInfo& Info() const { return PageTable[static_cast<std::size_t>(index_)]; }
    QString Caption() const;

    // The page becomes current: restore the controls, set the wizard buttons.
    virtual void OnSetActive() {}
    // Back and Next pressed: store, and the page to go to (or StayHere).
    virtual int OnWizardBack() { return StayHere; }
    virtual int OnWizardNext() { return StayHere; }
    // Finish pressed: true lets the wizard close.
    virtual bool OnWizardFinish() { return true; }
    // The wizard is about to be closed without Finish (its Cancel, the window's close): false keeps it open,
    // after the page has asked, e.g. about work not yet saved.
    virtual bool OnQueryCancel() { return true; }
    // False while the page must not be left or the wizard closed (a job running).
    virtual bool CanClose() const { return true; }

    // Whether a right click at POS (page coordinates) pops up the "What's This?" menu: on pages that have it,
    // on a control, not on the page's background.
    bool ShowsWhatsThisAt(const QPoint& pos) const;

  protected:
    Wizard& TheWizard() { return wizard_; }
    Application& App();
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Wizard& wizard_;
    int index_;
};

} // namespace qeltraq::wizard
