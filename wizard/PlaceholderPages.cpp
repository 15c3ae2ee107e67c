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
    if (!Validate()) {
        return StayHere;
    }
    Store();
    return GenericInputPageIndex;
}

GenericInputPlaceholderPage::GenericInputPlaceholderPage(Wizard& wizard)
    : PlaceholderPage(wizard, GenericInputPageIndex,
                      QStringLiteral("The general input options page is not built yet. Street name options, "
                                     "alternate borough codes and the browse flag are taken from the loaded "
                                     "configuration file (.TQI).")) {}

void GenericInputPlaceholderPage::OnSetActive() {
    Restore();
}

int GenericInputPlaceholderPage::OnWizardBack() {
    Store();
    return SetupPageFor(App().Config().FunctionId.Value);
}

int GenericInputPlaceholderPage::OnWizardNext() {
    if (!Validate()) {
        return StayHere;
    }
    Store();
    return OutputConfigurationPageIndex;
}

OutputConfigurationPlaceholderPage::OutputConfigurationPlaceholderPage(Wizard& wizard)
    : PlaceholderPage(wizard, OutputConfigurationPageIndex,
                      QStringLiteral("The output configuration page is not built yet. The output type, the "
                                     "output fields, the reject rules and the names of the output and error "
                                     "tables are taken from a loaded output configuration file (.TQO).")) {}

void OutputConfigurationPlaceholderPage::OnSetActive() {
    Restore();
}

int OutputConfigurationPlaceholderPage::OnWizardBack() {
    Store();
    return GenericInputPageIndex;
}

int OutputConfigurationPlaceholderPage::OnWizardNext() {
    if (!Validate()) {
        return StayHere;
    }
    Store();
    return FunctionProcessingPageIndex;
}

} // namespace qeltraq::wizard
