/*
 * Sets up function 1N with two column lists, one for the street name and one for the borough code.
 * Restore fills the two lists from the configuration. Store writes them back together with fixed
 * values: the house number kind and street kind that function 1 reads, and street-by-name switched
 * on.
 */
#include "wizard/Function1NPage.h"

#include "batch/KindCodes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qeltraq::wizard {

Function1NPage::Function1NPage(Wizard& wizard) : SetupPage(wizard, Function1NPageIndex) {
    street_ = NewColumnList(QStringLiteral("streetColumn"));
    borough_ = NewColumnList(QStringLiteral("boroughColumn"));
    auto* layout = new QVBoxLayout(this);
    // Labels in column 0 and lists in column 1, which takes the extra width; the stretch below
    // keeps the rows at the top.
    auto* grid = new QGridLayout;
    grid->addWidget(NewBuddyLabel(QStringLiteral("Street Name"), street_, this), 0, 0);
    grid->addWidget(street_, 0, 1);
    grid->addWidget(NewBuddyLabel(QStringLiteral("Borough Code"), borough_, this), 1, 0);
    grid->addWidget(borough_, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void Function1NPage::Restore(Configuration& config) {
    RestoreColumn(street_, config.F1StreetColumn, "street");
    RestoreColumn(borough_, config.F1BoroughColumn, "borough code");
}

void Function1NPage::Store(Configuration& config) {
    // Whatever was stored before, the kinds are fixed as freeform house numbers and street names,
    // each with its second member 1, as in StreetByName below.
    config.F1HouseNumberKind = {KindCodeOf("F1HouseNumberKind", "freeform"), 1};
    config.F1StreetKind = {KindCodeOf("F1StreetKind", "street_name"), 1};
    StoreColumn(street_, config.F1StreetColumn);
    StoreColumn(borough_, config.F1BoroughColumn);
    // Always 1, because this page only takes street names.
    config.StreetByName = {1, 1};
}

} // namespace qeltraq::wizard
