/*
 * Maps a page index to the setup page that serves it. Functions whose pages look alike share one
 * class, which gets the index to tell them apart, while a function with a page of its own gets a
 * class built without it. Any index other than these fifteen cases yields null.
 */
#include "wizard/SetupPages.h"

#include "wizard/AddressPage.h"
#include "wizard/Function1NPage.h"
#include "wizard/Function2Page.h"
#include "wizard/Function3Page.h"
#include "wizard/Function3SPage.h"
#include "wizard/FunctionBLPage.h"
#include "wizard/FunctionBNPage.h"
#include "wizard/FunctionDPage.h"

namespace qeltraq::wizard {

WizardPage* MakeSetupPage(Wizard& wizard, int index) {
    switch (index) {
    // The five address-style functions (1, 1E, 1A, 1B and AP) all get an AddressPage.
    case Function1PageIndex:
    case Function1EPageIndex:
    case Function1APageIndex:
    case Function1BPageIndex:
    case FunctionAPPageIndex:
        return new AddressPage(wizard, index);
    case Function1NPageIndex:
        return new Function1NPage(wizard);
    case Function2PageIndex:
        return new Function2Page(wizard);
    case Function3PageIndex:
    case Function3CPageIndex:
        return new Function3Page(wizard, index);
    case Function3SPageIndex:
        return new Function3SPage(wizard);
    case FunctionBLPageIndex:
        return new FunctionBLPage(wizard);
    case FunctionBNPageIndex:
        return new FunctionBNPage(wizard);
    case FunctionDPageIndex:
    case FunctionDGPageIndex:
    case FunctionDNPageIndex:
        return new FunctionDPage(wizard, index);
    default:
        return nullptr;
    }
}

} // namespace qeltraq::wizard
