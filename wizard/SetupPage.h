#pragma once
// The base of the fifteen function setup pages: what every one of them does alike. On activation the field
// lists are filled with the input table's columns (entry k is column k, so the selected index is the stored
// column) and the page restores itself; Back stores without any check; Next checks the name of the list
// table the function writes, when its box is checked, then stores. The settings a page reads and writes
// are named by the function facts table.

#include "batch/FunctionFacts.h"
#include "config/Configuration.h"
#include "wizard/WizardPage.h"

#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qeltraq::wizard {

class SetupPage : public WizardPage {
    Q_OBJECT
  public:
    SetupPage(Wizard& wizard, int index);

    void OnSetActive() final;
    int OnWizardBack() final;
    int OnWizardNext() final;

    const FunctionFacts& Facts() const { return facts_; }

    // The helpers of the page and of the groups of controls it is made of.

    // A field list of the page, filled on activation; OBJECT names it for tests and screenshots.
    QComboBox* NewColumnList(const QString& object);
    // The box that asks for the function's list and the box of its table name: Next checks the name when
    // the first is checked. The name box loses leading and trailing blanks when it loses the focus.
    void SetListTable(QCheckBox* option, QLineEdit* name);

    Configuration& Config();

    // A column setting, restored only when set: an index outside the table's columns is warned about with
    // ITEM ("house number", "street"...) and applied anyway, which leaves the list without a selection.
    void RestoreColumn(QComboBox* list, const IntSetting& setting, const std::string& item);
    // The selected index, -1 when the list has none.
    static void StoreColumn(const QComboBox* list, IntSetting& setting);
    static void RestoreCheck(QCheckBox* box, const IntSetting& setting);
    static void StoreCheck(const QCheckBox* box, IntSetting& setting);
    static void RestoreText(QLineEdit* box, const StringSetting& setting);
    static void StoreText(const QLineEdit* box, StringSetting& setting);

  protected:
    // Before the lists are filled: what must be restored first (the street radio of 3, 3C and 3S).
    virtual void BeforeFill() {}
    // After the lists are filled: the controls from the configuration, then the enabling rules.
    virtual void Restore(Configuration& config) = 0;
    // The controls into the configuration (also on Back, without checks).
    virtual void Store(Configuration& config) = 0;

  private:
    void FillColumnLists();
    // The checks of Next on the list table name; false keeps the page.
    bool ListTableAccepted();

    const FunctionFacts& facts_;
    std::vector<QComboBox*> lists_;
    QCheckBox* listOption_ = nullptr;
    QLineEdit* listName_ = nullptr;
};

// Enables or disables a control; a box or radio that is disabled is also unchecked, as the rules of the
// pages want a disabled option never to be stored as chosen.
void EnableOrClear(QAbstractButton* button, bool enabled);

// Sets the tab order to the order of CONTROLS (the order a person reads the page in): the controls are made
// in group order, and a list moved into its group's layout would otherwise keep its place in the chain.
void ChainTabOrder(const std::vector<QWidget*>& controls);

// A label with its field list as buddy.
QLabel* NewBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

} // namespace qeltraq::wizard
