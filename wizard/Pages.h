#pragma once
// The nineteen pages of the wizard, in the order they are added, their captions, and the page
// lookup by function identifier. Free of Qt.

#include <array>
#include <string_view>

namespace qeltraq::wizard {

enum PageIndex : int {
    FunctionSelectionPageIndex = 0,
    Function1PageIndex,
    Function1APageIndex,
    Function1BPageIndex,
    Function1EPageIndex,
    Function1NPageIndex,
    Function2PageIndex,
    Function3PageIndex,
    Function3CPageIndex,
    Function3SPageIndex,
    FunctionBLPageIndex,
    FunctionBNPageIndex,
    FunctionDPageIndex,
    FunctionDGPageIndex,
    FunctionDNPageIndex,
    FunctionAPPageIndex,
    GenericInputPageIndex,
    OutputConfigurationPageIndex,
    FunctionProcessingPageIndex,
    PageCount
};

// "Stay on this page" as the answer of a page's Back or Next.
inline constexpr int StayHere = -1;

struct PageInfo {
    std::string_view ClassName; // the page class of the original design
    std::string_view Caption;
    std::string_view FunctionId; // setup pages only
    bool WhatsThisMenu;          // a right click on a control offers "What's This?"
};

inline constexpr std::array<PageInfo, PageCount> PageTable{{
    {"FunctionSelectionDlg", "TRAQ Corvel Edition --- Function Selection", "", false},
    {"Function1Dlg", "TRAQ Corvel Edition -- Function 1 Setup", "F1", false},
    {"Function1ADlg", "TRAQ Corvel Edition -- Function 1A Setup", "F1A", true},
    {"Function1BDlg", "TRAQ Corvel Edition -- Function 1B Setup", "F1B", true},
    {"Function1EDlg", "TRAQ Corvel Edition -- Function 1E Setup", "F1E", true},
    {"Function1NDlg", "TRAQ Corvel Edition -- Function 1N Setup", "F1N", true},
    {"Function2Dlg", "TRAQ Corvel Edition -- Function 2 Setup", "F2", true},
    {"Function3Dlg", "TRAQ Corvel Edition -- Function 3 Setup", "F3", true},
    {"Function3CDlg", "TRAQ Corvel Edition -- Function 3C Setup", "F3C", true},
    {"Function3SDlg", "TRAQ Corvel Edition -- Function 3S Setup", "F3S", false},
    {"FunctionBLDlg", "TRAQ Corvel Edition -- Function BL Setup", "FBL", true},
    {"FunctionBNDlg", "TRAQ Corvel Edition -- Function BN Setup", "FBN", true},
    {"FunctionDDlg", "TRAQ Corvel Edition -- Function D Setup", "FD", true},
    {"FunctionDGDlg", "TRAQ Corvel Edition -- Function DG Setup", "FDG", true},
    {"FunctionDNDlg", "TRAQ Corvel Edition -- Function DN Setup", "FDN", true},
    {"FunctionAPDlg", "TRAQ Corvel Edition -- Function AP Setup", "FAP", true},
    {"GenericInputDlg", "TRAQ Corvel Edition -- Configuration", "", true},
    {"OutputConfigurationDlg", "TRAQ Corvel Edition -- Output Configuration", "", false},
    {"FunctionProcessingDlg", "TRAQ Corvel Edition -- Function Processing", "", false},
}};

// The setup page of a function identifier (exact comparison); StayHere for any other text.
constexpr int SetupPageFor(std::string_view functionId) {
    for (int i = Function1PageIndex; i <= FunctionAPPageIndex; ++i) {
        if (PageTable[static_cast<std::size_t>(i)].FunctionId == functionId) {
            return i;
        }
    }
    return StayHere;
}

// The radios of the function selection page: caption and identifier, in the page's order.
struct FunctionRadio {
    std::string_view Caption;
    std::string_view FunctionId;
};

inline constexpr std::array<FunctionRadio, 15> FunctionRadios{{
    {"Function 1", "F1"},
    {"Function 1A", "F1A"},
    {"Function 1B", "F1B"},
    {"Function 1E", "F1E"},
    {"Function 1N", "F1N"},
    {"Function 2", "F2"},
    {"Function 3", "F3"},
    {"Function 3C", "F3C"},
    {"Function 3S", "F3S"},
    {"Function BL", "FBL"},
    {"Function BN", "FBN"},
    {"Function D", "FD"},
    {"Function DG", "FDG"},
    {"Function DN", "FDN"},
    {"Function AP", "FAP"},
}};

} // namespace qeltraq::wizard
