/*
 * Lays out each placeholder page as one wrapped, top-left note pushed up by a stretch, and moves a
 * setup placeholder between the function selection page and the general input page, calling the
 * Restore, Validate and Store hooks a real page fills in.
 */
#include "wizard/PlaceholderPages.h"

#include "wizard/Application.h"
#include "wizard/Wizard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qeltraq::wizard {

PlaceholderPage::PlaceholderPage(Wizard& wizard, int index, const QString& note) : WizardPage(wizard, index) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("placeholderNote"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(label);
    layout->addStretch(1);
}

SetupPlaceholderPage::SetupPlaceholderPage(Wizard& wizard, int index)
    : PlaceholderPage(
          wizard, index,
          QStringLiteral("The setup page of this function is not built yet. The input columns and "
                         "the options of the function are taken from the loaded configuration "
                         "file (.TQI).")) {}

void SetupPlaceholderPage::OnSetActive() {
    TheWizard().SetWizardButtons(BackButton | NextButton);
    Restore();
}

int SetupPlaceholderPage::OnWizardBack() {
    Store(); // as on Next, without validation
    return FunctionSelectionPageIndex;
}

int SetupPlaceholderPage::OnWizardNext() {
    // A refused page answers StayHere so the wizard keeps it, and nothing is stored, leaving the
    // configurations as they were.
    if (!Validate()) {
        return StayHere;
    }
    Store();
    return GenericInputPageIndex;
}

} // namespace qeltraq::wizard
