#pragma once
// The function setup pages that are not built yet. Each already moves as the wizard's pages do; a real page
// derives from the class of its kind and fills in Restore, Validate and Store (the placeholders store and
// restore nothing, so a job's settings come from loaded job files until then).

#include "wizard/WizardPage.h"

namespace qeltraq::wizard {

// A page that says it is not built yet.
class PlaceholderPage : public WizardPage {
    Q_OBJECT
  public:
    PlaceholderPage(Wizard& wizard, int index, const QString& note);

  protected:
    // Restores the controls from the configurations (activation).
    virtual void Restore() {}
    // Refuses the page's input with a message box; the page then stays.
    virtual bool Validate() { return true; }
    // Writes the controls into the configurations.
    virtual void Store() {}
};

// A function setup page: Back and Next when it becomes active; Back stores without validation and
// goes to the function selection page; Next validates, stores and goes to the general options page.
class SetupPlaceholderPage : public PlaceholderPage {
    Q_OBJECT
  public:
    SetupPlaceholderPage(Wizard& wizard, int index);
    void OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
};

} // namespace qeltraq::wizard
