#pragma once
// The setup page of each of the fifteen functions, by page index.

namespace qeltraq::wizard {

class Wizard;
class WizardPage;

// The page for INDEX between Function1PageIndex and FunctionAPPageIndex; null for any other index.
WizardPage* MakeSetupPage(Wizard& wizard, int index);

} // namespace qeltraq::wizard
