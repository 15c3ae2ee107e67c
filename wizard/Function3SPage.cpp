/*
 * Builds the 3S page from kind radios, an on-street and two cross streets each with a "code
 * contains borough" box, and a borough column for the on-street only. The options are full
 * stretch, two optional compass directions, real streets, road bed, and the intersections list
 * with its table. Kind, borough-box, compass-box, full-stretch and intersections changes re-run
 * ApplyRules, which relabels streets and gates the dependent controls. BeforeFill loads the kind
 * and full stretch, and Restore loads the rest and ends in ApplyRules. Store writes everything
 * back and leaves unset the column of any compass whose box is off.
 */
#include "wizard/Function3SPage.h"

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

namespace {

const QString NameLabels[] = {QStringLiteral("On Street Name"), QStringLiteral("First Cross Street Name"),
                              QStringLiteral("Second Cross Street Name")};
const QString CodeLabels[] = {QStringLiteral("On Street Code"), QStringLiteral("First Cross Street Code"),
                              QStringLiteral("Second Cross Street Code")};
const char* const StreetItems[] = {"first street code", "second street code", "third street code"};

} // namespace

Function3SPage::Function3SPage(Wizard& wizard) : SetupPage(wizard, Function3SPageIndex) {
    auto* layout = new QVBoxLayout(this);
    auto* kindGroup = new QGroupBox(QStringLiteral("Input"), this);
    kind_ = std::make_unique<KindRadios>(
        "F3StreetKind", std::initializer_list<std::string_view>{"street_name", "street_code"}, kindGroup,
        QStringLiteral("streetKind"));
    auto* kindRow = new QHBoxLayout(kindGroup);
    for (QRadioButton* radio : kind_->Buttons()) {
        kindRow->addWidget(radio);
    }
    kindRow->addStretch(1);
    layout->addWidget(kindGroup);

    auto* streetsGroup = new QGroupBox(QStringLiteral("Streets"), this);
    auto* grid = new QGridLayout(streetsGroup);
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The on-street takes row 0 and its borough takes row 1, so cross street i lands at row i
        // + 1, that is, rows 2 and 3.
        const int row = static_cast<int>(i == 0 ? 0 : i + 1);
        StreetControls& s = streets_[i];
        s.List = NewColumnList(QStringLiteral("street%1Column").arg(n));
        s.Label = NewBuddyLabel(NameLabels[i], s.List, streetsGroup);
        s.BoroughBox = new QCheckBox(QStringLiteral("Street Code Contains Borough Code"), streetsGroup);
        s.BoroughBox->setObjectName(QStringLiteral("street%1CodeHasBorough").arg(n));
        grid->addWidget(s.Label, row, 0);
        grid->addWidget(s.List, row, 1);
        grid->addWidget(s.BoroughBox, row, 2);
        connect(s.BoroughBox, &QCheckBox::toggled, this, &Function3SPage::ApplyRules);
    }
    // Only the on-street gets a borough label and list. streets_[1] and streets_[2] keep nullptr
    // there, so code reading BoroughLabel or BoroughList must stay with streets_[0].
    StreetControls& on = streets_[0];
    on.BoroughList = NewColumnList(QStringLiteral("street1BoroughColumn"));
    on.BoroughLabel = NewBuddyLabel(QStringLiteral("Borough Code"), on.BoroughList, streetsGroup);
    grid->addWidget(on.BoroughLabel, 1, 0);
    grid->addWidget(on.BoroughList, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(streetsGroup);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsGrid = new QGridLayout(options);
    fullStretch_ = new QCheckBox(QStringLiteral("Return Full Stretch (Cross Streets not Required)"), options);
    fullStretch_->setObjectName(QStringLiteral("fullStretch"));
    // Full stretch spans columns 0 to 2 on row 0. The compass directions take rows 1 and 2, real
    // streets and road bed row 3, and the intersections list row 4.
    optionsGrid->addWidget(fullStretch_, 0, 0, 1, 3);
    const QString compassCaptions[] = {QStringLiteral("First Compass Direction"),
                                       QStringLiteral("Second Compass Direction")};
    for (std::size_t i = 0; i < compass_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        CompassControls& c = compass_[i];
        c.Box = new QCheckBox(compassCaptions[i], options);
        // Names count from 1: useCompass1 and compass1Column, then useCompass2 and compass2Column.
        c.Box->setObjectName(QStringLiteral("useCompass%1").arg(i + 1));
        c.List = NewColumnList(QStringLiteral("compass%1Column").arg(i + 1));
        c.Label = NewBuddyLabel(QStringLiteral("Column:"), c.List, options);
        optionsGrid->addWidget(c.Box, row, 0);
        optionsGrid->addWidget(c.Label, row, 1);
        optionsGrid->addWidget(c.List, row, 2);
        connect(c.Box, &QCheckBox::toggled, this, &Function3SPage::ApplyRules);
    }
    realStreets_ = new QCheckBox(QStringLiteral("Real Streets Only"), options);
    realStreets_->setObjectName(QStringLiteral("realStreetsOnly"));
    roadBed_ = new QCheckBox(QStringLiteral("Select Road Bed "), options);
    roadBed_->setObjectName(QStringLiteral("roadBed"));
    roadBed_->setEnabled(false); // the engine does not offer it for a stretch
    optionsGrid->addWidget(realStreets_, 3, 0);
    optionsGrid->addWidget(roadBed_, 3, 1, 1, 2);
    intersections_ = new QCheckBox(QStringLiteral("Output List of Intersections"), options);
    intersections_->setObjectName(QStringLiteral("outputIntersections"));
    table_ = new QLineEdit(options);
    table_->setObjectName(QStringLiteral("listTable"));
    optionsGrid->addWidget(intersections_, 4, 0);
    optionsGrid->addWidget(table_, 4, 1, 1, 2);
    optionsGrid->setColumnStretch(2, 1);
    layout->addWidget(options);
    layout->addStretch(1);

    // The cross streets have no borough list, so only streets_[0] adds one to the tab order.
    std::vector<QWidget*> order(kind_->Buttons().begin(), kind_->Buttons().end());
    order.insert(order.end(),
                 {streets_[0].List, streets_[0].BoroughBox, streets_[0].BoroughList, streets_[1].List,
                  streets_[1].BoroughBox, streets_[2].List, streets_[2].BoroughBox, fullStretch_});
    for (const CompassControls& c : compass_) {
        order.insert(order.end(), {c.Box, c.List});
    }
    order.insert(order.end(), {realStreets_, roadBed_, intersections_, table_});
    ChainTabOrder(order);

    SetListTable(intersections_, table_);
    connect(kind_->Group(), &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Only the newly checked radio passes this test, so a switch clears the boxes once. Each
        // box that changes fires toggled and so also runs ApplyRules.
        if (checked) {
            ClearStreetBoxes();
        }
        ApplyRules();
    });
    connect(fullStretch_, &QCheckBox::toggled, this, [this] {
        // The full stretch concerns the cross streets only: the on-street box keeps the person's choice.
        streets_[1].BoroughBox->setChecked(false);
        streets_[2].BoroughBox->setChecked(false);
        for (CompassControls& c : compass_) {
            c.Box->setChecked(false);
        }
        ApplyRules();
    });
    connect(intersections_, &QCheckBox::toggled, this, &Function3SPage::ApplyRules);
}

void Function3SPage::ClearStreetBoxes() {
    for (StreetControls& s : streets_) {
        s.BoroughBox->setChecked(false);
    }
}

// Relabels each street for the input kind and gates each borough box. A box is allowed only with
// code input, and for a cross street only without full stretch. Example: code input with full
// stretch passes true for the on-street and false for both cross streets; name input passes false
// for all three.
void Function3SPage::ApplyRules() {
    const bool codes = kind_->IsChecked("street_code");
    const bool full = fullStretch_->isChecked();
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        StreetControls& s = streets_[i];
        s.Label->setText(codes ? CodeLabels[i] : NameLabels[i]);
        const bool cross = i > 0;
        // The full stretch needs no cross streets, so neither their columns nor their compass directions.
        EnableOrClear(s.BoroughBox, codes && !(cross && full));
        if (cross) {
            s.Label->setEnabled(!full);
            s.List->setEnabled(!full);
        }
    }
    // Here a checked box means the code already holds the borough, so the borough column is
    // enabled only while the box is unchecked.
    streets_[0].BoroughLabel->setEnabled(!streets_[0].BoroughBox->isChecked());
    streets_[0].BoroughList->setEnabled(!streets_[0].BoroughBox->isChecked());
    // Compass boxes are open only without full stretch, and each label and list follow their own
    // box.
    for (CompassControls& c : compass_) {
        EnableOrClear(c.Box, !full);
        c.Label->setEnabled(c.Box->isChecked());
        c.List->setEnabled(c.Box->isChecked());
    }
    table_->setEnabled(intersections_->isChecked());
}

void Function3SPage::BeforeFill() {
    const Configuration& config = Config();
    kind_->Restore(config.F3StreetKind);
    // Full stretch is on only for a set, nonzero setting. A change here fires its toggled handler,
    // which clears the cross-street and compass boxes.
    fullStretch_->setChecked(config.F3sFullStretch.IsSet != 0 && config.F3sFullStretch.Value != 0);
}

void Function3SPage::Restore(Configuration& config) {
    RestoreColumn(streets_[0].List, config.F3OnStreetColumn, StreetItems[0]);
    RestoreCheck(streets_[0].BoroughBox, config.F3OnStreetCodeHasBorough);
    RestoreColumn(streets_[0].BoroughList, config.F3OnStreetBoroughColumn, "first borough code");
    RestoreColumn(streets_[1].List, config.F3CrossStreet1Column, StreetItems[1]);
    RestoreCheck(streets_[1].BoroughBox, config.F3CrossStreet1CodeHasBorough);
    RestoreColumn(streets_[2].List, config.F3CrossStreet2Column, StreetItems[2]);
    RestoreCheck(streets_[2].BoroughBox, config.F3CrossStreet2CodeHasBorough);
    // Each compass box is on only for a set, nonzero setting, and its column is loaded either way.
    compass_[0].Box->setChecked(config.F3sUseCompass1.IsSet != 0 && config.F3sUseCompass1.Value != 0);
    RestoreColumn(compass_[0].List, config.F3sCompass1Column, "compass direction code");
    compass_[1].Box->setChecked(config.F3sUseCompass2.IsSet != 0 && config.F3sUseCompass2.Value != 0);
    RestoreColumn(compass_[1].List, config.F3sCompass2Column, "compass direction code");
    RestoreCheck(realStreets_, config.F3sRealStreetsOnly);
    // The list of intersections is what a stretch is asked for: on until the user turns it off.
    intersections_->setChecked(config.F3sOutputIntersections.IsSet == 0 ||
                               config.F3sOutputIntersections.Value != 0);
    RestoreText(table_, config.F3sIntersectionsTable);
    ApplyRules();
}

void Function3SPage::Store(Configuration& config) {
    kind_->Store(config.F3StreetKind);
    StoreColumn(streets_[0].List, config.F3OnStreetColumn);
    StoreCheck(streets_[0].BoroughBox, config.F3OnStreetCodeHasBorough);
    StoreColumn(streets_[0].BoroughList, config.F3OnStreetBoroughColumn);
    StoreColumn(streets_[1].List, config.F3CrossStreet1Column);
    StoreCheck(streets_[1].BoroughBox, config.F3CrossStreet1CodeHasBorough);
    StoreColumn(streets_[2].List, config.F3CrossStreet2Column);
    StoreCheck(streets_[2].BoroughBox, config.F3CrossStreet2CodeHasBorough);
    StoreCheck(intersections_, config.F3sOutputIntersections);
    StoreText(table_, config.F3sIntersectionsTable);
    // Entry i of each table holds the check setting and the column setting for compass_[i].
    IntSetting* const useCompass[] = {&config.F3sUseCompass1, &config.F3sUseCompass2};
    IntSetting* const compassColumn[] = {&config.F3sCompass1Column, &config.F3sCompass2Column};
    for (std::size_t i = 0; i < compass_.size(); ++i) {
        StoreCheck(compass_[i].Box, *useCompass[i]);
        if (compass_[i].Box->isChecked()) {
            StoreColumn(compass_[i].List, *compassColumn[i]);
        } else {
            // With the box off, the column is marked unset instead of stored, so an earlier column
            // choice is not kept.
            compassColumn[i]->IsSet = 0;
        }
    }
    StoreCheck(realStreets_, config.F3sRealStreetsOnly);
    // roadBed_ is disabled at construction and never enabled here, but its state is still written.
    StoreCheck(roadBed_, config.F3sRoadBed);
    StoreCheck(fullStretch_, config.F3sFullStretch);
    // Stores 1 when the name radio is checked and 0 otherwise, always marked set.
    config.StreetByName = {kind_->IsChecked("street_name") ? 1 : 0, 1};
}

} // namespace qeltraq::wizard
