#pragma once
// The nineteen pages of the wizard, in the order they are added, their captions, and the page
// lookup by function identifier. Free of Qt. The function identifiers come from the function facts table.

#include "batch/FunctionFacts.h"

#include <array>
#include <cstddef>
#include <iterator>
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
    bool WhatsThisMenu;               // a right click on a control offers "What's This?"
    std::string_view FunctionId = {}; // setup pages only, from the function facts table
};

// The setup pages stand in the order of the function facts table, which is the order of the function
// selection page, so each takes its function identifier from the table's entry at its place.
inline constexpr std::size_t SetupPageCount = FunctionAPPageIndex - Function1PageIndex + 1;
static_assert(SetupPageCount == std::size(FunctionTable), "one setup page per function");

inline constexpr std::array<PageInfo, PageCount> PageTable = [] {
    std::array<PageInfo, PageCount> pages{{
        {"FunctionSelectionDlg", "TRAQ Corvel Edition --- Function Selection", false},
        {"Function1Dlg", "TRAQ Corvel Edition -- Function 1 Setup", false},
        {"Function1ADlg", "TRAQ Corvel Edition -- Function 1A Setup", true},
        {"Function1BDlg", "TRAQ Corvel Edition -- Function 1B Setup", true},
        {"Function1EDlg", "TRAQ Corvel Edition -- Function 1E Setup", true},
        {"Function1NDlg", "TRAQ Corvel Edition -- Function 1N Setup", true},
        {"Function2Dlg", "TRAQ Corvel Edition -- Function 2 Setup", true},
        {"Function3Dlg", "TRAQ Corvel Edition -- Function 3 Setup", true},
        {"Function3CDlg", "TRAQ Corvel Edition -- Function 3C Setup", true},
        {"Function3SDlg", "TRAQ Corvel Edition -- Function 3S Setup", false},
        {"FunctionBLDlg", "TRAQ Corvel Edition -- Function BL Setup", true},
        {"FunctionBNDlg", "TRAQ Corvel Edition -- Function BN Setup", true},
        {"FunctionDDlg", "TRAQ Corvel Edition -- Function D Setup", true},
        {"FunctionDGDlg", "TRAQ Corvel Edition -- Function DG Setup", true},
        {"FunctionDNDlg", "TRAQ Corvel Edition -- Function DN Setup", true},
        {"FunctionAPDlg", "TRAQ Corvel Edition -- Function AP Setup", true},
        {"GenericInputDlg", "TRAQ Corvel Edition -- Configuration", true},
        {"OutputConfigurationDlg", "TRAQ Corvel Edition -- Output Configuration", false},
        {"FunctionProcessingDlg", "TRAQ Corvel Edition -- Function Processing", false},
    }};
    for (std::size_t i = 0; i < SetupPageCount; ++i) {
        pages[Function1PageIndex + i].FunctionId = FunctionTable[i].FunctionId;
    }
    return pages;
}();

// The name a setup page's caption gives its function: "Function 1A" of "... -- Function 1A Setup".
constexpr std::string_view FunctionNameOf(const PageInfo& page) {
    constexpr std::string_view before = "-- ";
    constexpr std::string_view after = " Setup";
    const std::size_t start = page.Caption.find(before) + before.size();
    return page.Caption.substr(start, page.Caption.size() - after.size() - start);
}

// Whether a setup page is the page of its identifier: "F1A" is class "Function1ADlg", named "Function 1A".
constexpr bool PageMatchesItsFunction(const PageInfo& page) {
    const std::string_view suffix = page.FunctionId.substr(1); // "1A" of "F1A"
    const std::string_view name = FunctionNameOf(page);
    return page.ClassName.starts_with("Function") && page.ClassName.ends_with("Dlg") &&
           page.ClassName.substr(8, page.ClassName.size() - 11) == suffix && name.starts_with("Function ") &&
           name.substr(9) == suffix;
}

static_assert(
    [] {
        for (std::size_t i = 0; i < SetupPageCount; ++i) {
            if (!PageMatchesItsFunction(PageTable[Function1PageIndex + i])) {
                return false;
            }
        }
        return true;
    }(),
    "the setup pages are out of the facts table's order");

// The setup page of a function identifier (exact comparison); StayHere for any other text.
constexpr int SetupPageFor(std::string_view functionId) {
    for (int i = Function1PageIndex; i <= FunctionAPPageIndex; ++i) {
        if (PageTable[static_cast<std::size_t>(i)].FunctionId == functionId) {
            return i;
        }
    }
    return StayHere;
}

// The radios of the function selection page: caption and identifier, in the page's order, which is the
// facts table's; each captioned with the name its setup page gives the function.
struct FunctionRadio {
    std::string_view Caption;
    std::string_view FunctionId;
};

inline constexpr std::array<FunctionRadio, SetupPageCount> FunctionRadios = [] {
    std::array<FunctionRadio, SetupPageCount> radios{};
    for (std::size_t i = 0; i < SetupPageCount; ++i) {
        const PageInfo& page = PageTable[Function1PageIndex + i];
        radios[i] = {FunctionNameOf(page), page.FunctionId};
    }
    return radios;
}();

} // namespace qeltraq::wizard
