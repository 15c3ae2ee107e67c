/*
 * Runs the wizard page of input options shared by all functions: street name length and compact
 * names, cross street names, alternate borough codes and the browse flag. OnSetActive enables and
 * fills the controls from the shared Configuration, depending on the chosen function and on
 * settings made on earlier pages. Store writes them back. OnWizardBack, OnWizardNext and the save
 * button each call Store before they act, so the Configuration matches the page. Next then refuses
 * browse flags that the chosen function does not accept. The street name length is checked in the
 * range 4 to 32 each time the focus leaves its box.
 */
#include "wizard/GenericInputPage.h"

#include "config/SelectedFieldsCheck.h"
#include "wizard/Application.h"
#include "wizard/LeadingNumber.h"
#include "wizard/RecentJobs.h"
#include "wizard/Wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qeltraq::wizard {

namespace {

// The browse flag of each radio, in the radios' order.
constexpr std::array<const char*, 4> BrowseFlags = {" ", "P", "F", "R"};

// There is one caption for each alternate borough code box, in the order of the
// AlternateBoroughCode1 to 5 settings.
constexpr std::array<const char*, 5> BoroughCaptions = {"&Orvane", "&Tessel", "&Dunmere", "&Halvery",
                                                        "Corrid&en Island"};

// Compares exact identifiers, so "F1" does not match "F1E".
bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const char* each) { return id == each; });
}

// The functions whose engines return cross street names.
bool HasCrossStreets(const std::string& id) {
    return IsOneOf(id, {"F1", "F1E", "F2", "F3", "F3C"});
}

} // namespace

GenericInputPage::GenericInputPage(Wizard& wizard) : WizardPage(wizard, GenericInputPageIndex) {
    auto* layout = new QVBoxLayout(this);

    auto* street = new QGroupBox(QStringLiteral("Street Name Options"), this);
    auto* streetLayout = new QGridLayout(street);
    lengthLabel_ = new QLabel(QStringLiteral("&Street Name Length:"), street);
    length_ = new QLineEdit(QStringLiteral("32"), street);
    length_->setObjectName(QStringLiteral("streetNameLength"));
    length_->setMaximumWidth(60);
    lengthLabel_->setBuddy(length_);
    compact_ = new QCheckBox(QStringLiteral("&Compact"), street);
    compact_->setObjectName(QStringLiteral("compact"));
    cross_ = new QCheckBox(QStringLiteral("C&ross Street Names"), street);
    cross_->setObjectName(QStringLiteral("crossStreetNames"));
    cross_->setEnabled(false);
    streetLayout->addWidget(lengthLabel_, 0, 0);
    streetLayout->addWidget(length_, 0, 1);
    streetLayout->addWidget(compact_, 0, 2);
    streetLayout->addWidget(cross_, 1, 0, 1, 3);
    streetLayout->setColumnStretch(3, 1);

    alternate_ = new QCheckBox(QStringLiteral("Use &Alternate Borough Codes"), this);
    alternate_->setObjectName(QStringLiteral("useAlternateBoroughCodes"));
    auto* boroughs = new QGroupBox(QStringLiteral("Alternate Borough Codes"), this);
    auto* boroughLayout = new QGridLayout(boroughs);
    // Five boxes in rows of three: box i goes to row i % 3 and column (i / 3) * 2. For example,
    // box 3 sits at row 0 with its label in column 2 and its box in column 3, and box 4 sits at
    // row 1.
    for (std::size_t i = 0; i < boroughBoxes_.size(); ++i) {
        boroughLabels_[i] = new QLabel(QString::fromUtf8(BoroughCaptions[i]), boroughs);
        // Box i starts with its own number, 1 to 5, the same defaults OnSetActive puts back on
        // each visit.
        boroughBoxes_[i] = new QLineEdit(QString::number(i + 1), boroughs);
        boroughBoxes_[i]->setObjectName(QStringLiteral("boroughCode%1").arg(i + 1));
        boroughBoxes_[i]->setMaximumWidth(60);
        boroughLabels_[i]->setBuddy(boroughBoxes_[i]);
        const int row = static_cast<int>(i % 3);
        const int column = static_cast<int>(i / 3) * 2;
        boroughLayout->addWidget(boroughLabels_[i], row, column);
        boroughLayout->addWidget(boroughBoxes_[i], row, column + 1);
    }
    boroughLayout->setColumnStretch(4, 1);

    browseGroup_ = new QGroupBox(QStringLiteral("Browse Flag Options"), this);
    auto* browseLayout = new QVBoxLayout(browseGroup_);
    browseButtons_ = new QButtonGroup(this);
    const std::array<QString, 4> browseCaptions = {
        QStringLiteral("Input Street Name Returned (Default)"),
        QStringLiteral("Primary Street Name Returned"), QStringLiteral("Principal Street Name Returned"),
        QStringLiteral("BOE or VRD Preferred Street Name Returned")};
    for (std::size_t i = 0; i < browseRadios_.size(); ++i) {
        browseRadios_[i] = new QRadioButton(browseCaptions[i], browseGroup_);
        browseRadios_[i]->setObjectName(QStringLiteral("browseFlag%1").arg(i));
        // A button's id is its index in BrowseFlags, so Store can use checkedId to look up the
        // flag.
        browseButtons_->addButton(browseRadios_[i], static_cast<int>(i));
        browseLayout->addWidget(browseRadios_[i]);
    }

    // The alias table is not offered: its controls are there, as the users know the page, but never usable.
    alias_ = new QCheckBox(QStringLiteral("&Use Alias Table"), this);
    alias_->setObjectName(QStringLiteral("useAliasTable"));
    auto* aliasGroup = new QGroupBox(QStringLiteral("Alias Table"), this);
    aliasGroup->setObjectName(QStringLiteral("aliasTable"));
    auto* aliasLayout = new QHBoxLayout(aliasGroup);
    auto* aliasNew = new QPushButton(QStringLiteral("&New"), aliasGroup);
    auto* aliasLoad = new QPushButton(QStringLiteral("&Load"), aliasGroup);
    aliasLayout->addWidget(aliasNew);
    aliasLayout->addWidget(aliasLoad);
    aliasLayout->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{alias_, aliasGroup, aliasNew, aliasLoad}) {
        w->setEnabled(false);
    }

    save_ = new QPushButton(QStringLiteral("Save &Input Configuration"), this);
    save_->setObjectName(QStringLiteral("saveInputConfiguration"));
    save_->setAutoDefault(false);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(street);
    left->addWidget(alternate_);
    left->addWidget(boroughs);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(browseGroup_);
    right->addWidget(alias_);
    right->addWidget(aliasGroup);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(save_);
    saveRow->addStretch(1);
    layout->addLayout(saveRow);

    // This disables the borough boxes to start with, since Use Alternate Borough Codes starts
    // unchecked.
    ApplyAlternateRule();
    // The page filters the length box's focus-out events to run the range check.
    length_->installEventFilter(this);
    connect(alternate_, &QCheckBox::toggled, this, &GenericInputPage::ApplyAlternateRule);
    connect(save_, &QPushButton::clicked, this, &GenericInputPage::SaveInputConfiguration);
}

void GenericInputPage::ApplyAlternateRule() {
    const bool on = alternate_->isChecked();
    for (std::size_t i = 0; i < boroughBoxes_.size(); ++i) {
        boroughLabels_[i]->setEnabled(on);
        boroughBoxes_[i]->setEnabled(on);
    }
}

void GenericInputPage::CheckBrowseRadio(int index) {
    // The index must be 0 to 3. at throws for any other value.
    browseRadios_.at(static_cast<std::size_t>(index))->setChecked(true);
}

void GenericInputPage::OnSetActive() {
    const Configuration& config = App().Config();
    const std::string& id = config.FunctionId.Value;

    // Intersections by node identifier use no street names at all.
    if (id == "F2" && config.F2StreetKind.IsSet != 0 && config.F2StreetKind.Value == 1130) {
        length_->clear();
        length_->setEnabled(false);
        lengthLabel_->setEnabled(false);
        compact_->setChecked(false);
        compact_->setEnabled(false);
        cross_->setEnabled(false);
        alternate_->setEnabled(false);
        browseGroup_->setEnabled(false);
        return;
    }

    browseGroup_->setEnabled(true);
    // The length and compact controls only apply when an earlier page flagged StreetByName with
    // the value 1. The function D page always does.
    const bool byName = config.StreetByName.IsSet != 0 && config.StreetByName.Value == 1;
    lengthLabel_->setEnabled(byName);
    length_->setEnabled(byName);
    compact_->setEnabled(byName);
    if (byName) {
        // The length starts at 32, and a stored length replaces it. The compact box changes only
        // when a value was stored for it.
        length_->setText(QStringLiteral("32"));
        if (config.StreetNameLength.IsSet != 0) {
            length_->setText(QString::fromStdString(config.StreetNameLength.Value));
        }
        if (config.CompactStreetNames.IsSet != 0) {
            compact_->setChecked(config.CompactStreetNames.Value != 0);
        }
    } else {
        length_->clear();
        compact_->setChecked(false);
    }

    // Only some engines return cross street names; for the others the box is of no use and stays off, also
    // when another function's visit left it on.
    const bool cross = HasCrossStreets(id);
    cross_->setEnabled(cross);
    // Checked only when the function returns cross streets and the Configuration has the flag set
    // to a non-zero value.
    cross_->setChecked(cross && config.CrossStreetNames.IsSet != 0 && config.CrossStreetNames.Value != 0);

    for (std::size_t i = 0; i < boroughBoxes_.size(); ++i) {
        // The boxes get their defaults back first. Stored codes replace them only when alternate
        // codes are switched on.
        boroughBoxes_[i]->setText(QString::number(i + 1));
    }
    alternate_->setChecked(config.AlternateBoroughCodes != 0);
    ApplyAlternateRule();
    if (config.AlternateBoroughCodes != 0) {
        const std::array<const std::string*, 5> codes = {
            &config.AlternateBoroughCode1, &config.AlternateBoroughCode2, &config.AlternateBoroughCode3,
            &config.AlternateBoroughCode4, &config.AlternateBoroughCode5};
        for (std::size_t i = 0; i < codes.size(); ++i) {
            boroughBoxes_[i]->setText(QString::fromStdString(*codes[i]));
        }
    }
    // Building numbers and whole BBLs carry no borough of their own to translate.
    const bool noBorough =
        id == "FBN" || (id == "FBL" && config.BlFullBbl.IsSet != 0 && config.BlFullBbl.Value != 0);
    if (noBorough) {
        alternate_->setChecked(false);
        ApplyAlternateRule();
    }
    alternate_->setEnabled(!noBorough);

    // A missing flag counts as the default " ". A stored flag that matches none of the radios
    // leaves the radios as they were.
    const std::string flag = config.BrowseFlag.IsSet != 0 ? config.BrowseFlag.Value : " ";
    for (std::size_t i = 0; i < BrowseFlags.size(); ++i) {
        if (flag == BrowseFlags[i]) {
            CheckBrowseRadio(static_cast<int>(i));
        }
    }
}

void GenericInputPage::Store() {
    Configuration& config = App().Config();
    const std::string& id = config.FunctionId.Value;
    // This uses the same test as OnSetActive, so length and compact are only stored when the boxes
    // were enabled.
    if (config.StreetByName.IsSet != 0 && config.StreetByName.Value == 1) {
        config.StreetNameLength = {length_->text().toStdString(), 1};
        config.CompactStreetNames = {compact_->isChecked() ? 1 : 0, 1};
    } else {
        config.StreetNameLength.IsSet = 0;
        config.CompactStreetNames.IsSet = 0;
    }
    if (HasCrossStreets(id)) {
        config.CrossStreetNames = {cross_->isChecked() ? 1 : 0, 1};
    } else {
        config.CrossStreetNames.IsSet = 0;
    }
    if (alternate_->isChecked()) {
        const std::array<std::string*, 5> codes = {
            &config.AlternateBoroughCode1, &config.AlternateBoroughCode2, &config.AlternateBoroughCode3,
            &config.AlternateBoroughCode4, &config.AlternateBoroughCode5};
        for (std::size_t i = 0; i < codes.size(); ++i) {
            *codes[i] = boroughBoxes_[i]->text().toStdString();
        }
        config.AlternateBoroughCodes = 1;
    } else {
        config.AlternateBoroughCodes = 0; // the codes keep their old values
    }
    const int checked = browseButtons_->checkedId();
    // checkedId is -1 when no radio is checked, and the flag then falls back to " ".
    config.BrowseFlag = {checked >= 0 ? BrowseFlags[static_cast<std::size_t>(checked)] : " ", 1};
}

int GenericInputPage::OnWizardBack() {
    // Storing before going back keeps this page's values for the next visit.
    Store();
    return SetupPageFor(App().Config().FunctionId.Value);
}

int GenericInputPage::OnWizardNext() {
    // Store runs before the checks, so a refused flag is already in the Configuration while the
    // page stays.
    Store();
    const Configuration& config = App().Config();
    const std::string& id = config.FunctionId.Value;
    const std::string& flag = config.BrowseFlag.Value;
    // For example, function FD with the "P" flag gets the message and the page stays.
    if (flag != " " && IsOneOf(id, {"F3S", "FBL", "FBN", "FD", "FDG", "FDN"})) {
        App().Ask().Message(Icon::None, ApplicationTitle,
                            "Only Default Browse Flag accepted by Functions 3S, BL, BN, D, DG, or DN");
        return StayHere;
    }
    if (flag == "R" && IsOneOf(id, {"F1A", "F1N"})) {
        App().Ask().Message(Icon::None, ApplicationTitle,
                            "Browse Flag = R not accepted by Function 1A or 1N");
        return StayHere;
    }
    return OutputConfigurationPageIndex;
}

void GenericInputPage::SaveInputConfiguration() {
    Store();
    // Store runs first, so the saved file holds what the page shows now. Cancelling the dialog
    // returns with nothing saved.
    const auto path =
        App().Ask().SaveFile("Save As", {"TRAQ Input Configuration Files", {"*.TQI"}}, "TQI", "");
    if (!path) {
        return;
    }
    if (App().Config().SaveFile(*path)) {
        App().Ask().Message(Icon::None, "Save File", SaveSucceededMessage(*path));
        // Only a successful save adds the file to the recent jobs.
        RememberJobFile(QString::fromStdString(*path));
    } else {
        App().Ask().Message(Icon::Error, "Error Saving File", SaveFailedMessage(*path));
    }
}

bool GenericInputPage::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box for another control counts; the window losing the focus to a message box does not.
    if (watched == length_ && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            StreetNameLengthLeft();
        }
    }
    // The event always goes on to the base class, so the box still loses its focus normally.
    return WizardPage::eventFilter(watched, event);
}

void GenericInputPage::StreetNameLengthLeft() {
    // The guard stops a second check while the first is still running, for example when the
    // message box or the focus change sends another focus-out. A disabled box is not checked.
    if (checkingLength_ || !length_->isEnabled()) {
        return;
    }
    checkingLength_ = true;
    const QString trimmed = length_->text().trimmed();
    // The box keeps the trimmed text, so what Store writes has no spaces around it.
    length_->setText(trimmed);
    const std::int32_t value = LeadingNumber(trimmed.toStdString());
    // Both ends are allowed: 4 and 32 pass, while 3 or 33 bring up the error and send the focus
    // back to the box.
    if (value < 4 || value > 32) {
        App().Ask().Message(Icon::Error, "Error",
                            "The Street Name Length field must contain a value between 4 and 32, inclusive!");
        length_->setFocus(Qt::OtherFocusReason);
    }
    checkingLength_ = false;
}

} // namespace qeltraq::wizard
