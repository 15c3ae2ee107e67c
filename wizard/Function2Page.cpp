/*
 * Sets up function 2: the kind of the street input (name, code or node), two street groups each
 * with a column, a "code contains borough" check and a borough column, then the compass direction
 * and the output of auxiliary nodes. ApplyRules ties the enabled states to the chosen kind and the
 * checks. It runs after Restore and on every change of the kind or of a check. Store writes every
 * control and then unsets what the chosen kind and checks leave out, so the stored configuration
 * matches what the page lets the user use.
 */
#include "wizard/Function2Page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qeltraq::wizard {

Function2Page::Function2Page(Wizard& wizard) : SetupPage(wizard, Function2PageIndex) {
    auto* layout = new QVBoxLayout(this);
    auto* kindGroup = new QGroupBox(QStringLiteral("Input"), this);
    // Three kinds in this order; the later code asks for them by name, not by position.
    kind_ = std::make_unique<KindRadios>(
        "F2StreetKind", std::initializer_list<std::string_view>{"street_name", "street_code", "node_id"},
        kindGroup, QStringLiteral("streetKind"));
    auto* kindRow = new QHBoxLayout(kindGroup);
    for (QRadioButton* radio : kind_->Buttons()) {
        kindRow->addWidget(radio);
    }
    kindRow->addStretch(1);
    layout->addWidget(kindGroup);

    const QString titles[] = {QStringLiteral("Street 1"), QStringLiteral("Street 2")};
    // Both streets get the same layout. The object names carry the street's number, as
    // "street1Column" and "street2BoroughColumn".
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const QString n = QString::number(i + 1);
        StreetControls& s = streets_[i];
        auto* group = new QGroupBox(titles[i], this);
        s.List = NewColumnList(QStringLiteral("street%1Column").arg(n));
        s.Label = NewBuddyLabel(QStringLiteral("Column:"), s.List, group);
        s.CodeHasBorough = new QCheckBox(QStringLiteral("Street Code Contains Bo&rough Code"), group);
        s.CodeHasBorough->setObjectName(QStringLiteral("street%1CodeHasBorough").arg(n));
        s.BoroughList = NewColumnList(QStringLiteral("street%1BoroughColumn").arg(n));
        s.BoroughLabel = NewBuddyLabel(QStringLiteral("Borough Code:"), s.BoroughList, group);
        auto* grid = new QGridLayout(group);
        grid->addWidget(s.Label, 0, 0);
        grid->addWidget(s.List, 0, 1);
        grid->addWidget(s.CodeHasBorough, 0, 2);
        grid->addWidget(s.BoroughLabel, 1, 0);
        grid->addWidget(s.BoroughList, 1, 1);
        grid->setColumnStretch(1, 1);
        layout->addWidget(group);
        // Toggling either street's borough check reapplies the rules, because it decides whether
        // that street's borough column can be used.
        connect(s.CodeHasBorough, &QCheckBox::toggled, this, &Function2Page::ApplyRules);
    }

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    useCompass_ = new QCheckBox(QStringLiteral("&Compass Direction"), options);
    useCompass_->setObjectName(QStringLiteral("useCompass"));
    compass_ = NewColumnList(QStringLiteral("compassColumn"));
    compassLabel_ = NewBuddyLabel(QStringLiteral("Column:"), compass_, options);
    auxNodes_ = new QCheckBox(QStringLiteral("&Output Auxiliary Nodes"), options);
    auxNodes_->setObjectName(QStringLiteral("outputAuxNodes"));
    auxTable_ = new QLineEdit(options);
    auxTable_->setObjectName(QStringLiteral("listTable"));
    auxTableLabel_ = NewBuddyLabel(QStringLiteral("Output &Table:"), auxTable_, options);
    auto* grid = new QGridLayout(options);
    grid->addWidget(useCompass_, 0, 0);
    grid->addWidget(compassLabel_, 0, 1);
    grid->addWidget(compass_, 0, 2);
    grid->addWidget(auxNodes_, 1, 0);
    grid->addWidget(auxTableLabel_, 1, 1);
    grid->addWidget(auxTable_, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(options);
    layout->addStretch(1);

    // The tab order follows the layout: the kind radios, then each street's column, check and
    // borough column, then the options top to bottom.
    std::vector<QWidget*> order(kind_->Buttons().begin(), kind_->Buttons().end());
    for (const StreetControls& s : streets_) {
        order.insert(order.end(), {s.List, s.CodeHasBorough, s.BoroughList});
    }
    order.insert(order.end(), {useCompass_, compass_, auxNodes_, auxTable_});
    ChainTabOrder(order);

    // The page gets the auxiliary nodes check and its table edit as its list table.
    SetListTable(auxNodes_, auxTable_);
    connect(kind_->Group(), &QButtonGroup::idToggled, this, [this](int, bool) { ApplyRules(); });
    connect(useCompass_, &QCheckBox::toggled, this, &Function2Page::ApplyRules);
    connect(auxNodes_, &QCheckBox::toggled, this, &Function2Page::ApplyRules);
}

// For a street name, the borough checks are off and both borough columns are open. For a street
// code, each borough column is open while its own check is clear. For a node, the second street,
// the boroughs, the compass and the auxiliary nodes are all shut off, and only the first street's
// column stays.
void Function2Page::ApplyRules() {
    const bool node = kind_->IsChecked("node_id");
    const bool code = kind_->IsChecked("street_code");
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        StreetControls& s = streets_[i];
        // Only a street code can carry its borough; a node has neither streets nor boroughs.
        EnableOrClear(s.CodeHasBorough, code);
        // A street needs a borough column unless a node is given or its code already holds the
        // borough.
        const bool borough = !node && !s.CodeHasBorough->isChecked();
        s.BoroughLabel->setEnabled(borough);
        s.BoroughList->setEnabled(borough);
    }
    streets_[1].Label->setEnabled(!node);
    streets_[1].List->setEnabled(!node);
    EnableOrClear(useCompass_, !node);
    // The compass column follows its check, and the auxiliary table follows its own check.
    compassLabel_->setEnabled(useCompass_->isChecked());
    compass_->setEnabled(useCompass_->isChecked());
    EnableOrClear(auxNodes_, !node);
    auxTableLabel_->setEnabled(auxNodes_->isChecked());
    auxTable_->setEnabled(auxNodes_->isChecked());
}

void Function2Page::Restore(Configuration& config) {
    // Every control is filled first; ApplyRules then runs once so the enabled states match what
    // was restored.
    kind_->Restore(config.F2StreetKind);
    RestoreColumn(streets_[0].List, config.F2Street1Column, "first street");
    RestoreCheck(streets_[0].CodeHasBorough, config.F2Street1CodeHasBorough);
    RestoreColumn(streets_[0].BoroughList, config.F2Street1BoroughColumn, "first borough code");
    RestoreColumn(streets_[1].List, config.F2Street2Column, "second street");
    RestoreCheck(streets_[1].CodeHasBorough, config.F2Street2CodeHasBorough);
    RestoreColumn(streets_[1].BoroughList, config.F2Street2BoroughColumn, "second borough code");
    RestoreCheck(useCompass_, config.F2UseCompassDirection);
    RestoreColumn(compass_, config.F2CompassColumn, "compass direction code");
    RestoreCheck(auxNodes_, config.F2OutputAuxNodes);
    RestoreText(auxTable_, config.F2AuxNodesTable);
    ApplyRules();
}

void Function2Page::Store(Configuration& config) {
    kind_->Store(config.F2StreetKind);
    StoreColumn(streets_[0].List, config.F2Street1Column);
    StoreCheck(streets_[0].CodeHasBorough, config.F2Street1CodeHasBorough);
    StoreColumn(streets_[0].BoroughList, config.F2Street1BoroughColumn);
    StoreColumn(streets_[1].List, config.F2Street2Column);
    StoreCheck(streets_[1].CodeHasBorough, config.F2Street2CodeHasBorough);
    StoreColumn(streets_[1].BoroughList, config.F2Street2BoroughColumn);
    StoreCheck(useCompass_, config.F2UseCompassDirection);
    // An unchecked compass leaves the column unset, so a column left chosen in the list is not
    // written.
    if (useCompass_->isChecked()) {
        StoreColumn(compass_, config.F2CompassColumn);
    } else {
        config.F2CompassColumn.IsSet = 0;
    }
    StoreCheck(auxNodes_, config.F2OutputAuxNodes);
    // Likewise, the table name is written only while auxiliary nodes are output.
    if (auxNodes_->isChecked()) {
        StoreText(auxTable_, config.F2AuxNodesTable);
    } else {
        config.F2AuxNodesTable.IsSet = 0;
    }
    // Runs after all the Store calls above, so a node overrides whatever they wrote for these
    // settings.
    if (kind_->IsChecked("node_id")) {
        // A node is sent alone: nothing of the second street, the boroughs, the compass or the nodes list.
        for (IntSetting* setting :
             {&config.F2Street1CodeHasBorough, &config.F2Street2CodeHasBorough,
              &config.F2Street1BoroughColumn, &config.F2Street2BoroughColumn, &config.F2Street2Column,
              &config.F2CompassColumn, &config.F2OutputAuxNodes}) {
            setting->IsSet = 0;
        }
        config.F2AuxNodesTable.IsSet = 0;
        // The compass switch alone is stored as explicitly off (second member 1) rather than left
        // unset.
        config.F2UseCompassDirection = {0, 1};
    }
    // Streets go by name only for the street name kind: a street code or a node gives {0, 1}.
    config.StreetByName = {kind_->IsChecked("street_name") ? 1 : 0, 1};
}

} // namespace qeltraq::wizard
