/*
 * Builds the expected .TQI bytes row by row, for comparison with what a page saves. Also gives the
 * setup page tests two helpers that work on the current wizard page: finding a control's label
 * through its buddy, and replacing a line edit's text with key events.
 */
#include "tests/wizard/SetupPageHarness.h"

#include <QTest>

#include <set>

namespace qeltraq::test {

Bytes ExpectedJobFile(const std::string& function, const std::vector<ExpectedRow>& rows) {
    // The rows that hold texts: InputTableName, FunctionId, the five list table names, StreetNameLength and
    // BrowseFlag. Row 104 is the flag of the alternate borough codes, rows 105 to 109 the codes without
    // flags.
    const std::set<int> textRows{1, 2, 17, 39, 64, 85, 89, 92, 101, 110};
    Bytes file;
    // The 110 rows are written in file order. A row is a short string with an integer flag, two
    // integers, one integer for row 104, or one zero byte for each of rows 105 to 109.
    for (int row = 1; row <= 110; ++row) {
        const ExpectedRow* given = nullptr;
        // The loop doesn't stop at the first match, so when a row number is given twice the later
        // entry wins.
        for (const ExpectedRow& r : rows) {
            if (r.Row == row) {
                given = &r;
            }
        }
        // Rows 1 and 2 ignore any given entry: the table is always "Addresses" and the function is
        // the argument, each with flag 1.
        if (row == 1) {
            ShortString(file, "Addresses");
            Int(file, 1);
        } else if (row == 2) {
            ShortString(file, function);
            Int(file, 1);
        } else if (row == 104) {
            Int(file, 0);
        } else if (row >= 105 && row <= 109) {
            file.push_back(0x00);
        } else if (textRows.count(row) != 0) {
            // A text row that isn't given is written as an empty text with flag 0, as in a fresh
            // configuration.
            ShortString(file, given != nullptr && given->Text != nullptr ? given->Text : "");
            Int(file, given != nullptr ? given->Flag : 0);
        } else {
            // A given `{5, 3}` is written as 3 and then flag 1, the default of `Flag`; a row that
            // isn't given is written as 0, 0.
            Int(file, given != nullptr ? given->Value : 0);
            Int(file, given != nullptr ? given->Flag : 0);
        }
    }
    return file;
}

QLabel* SetupPageTest::LabelOf(const std::string& name) {
    QWidget* control = Find<QWidget>(name);
    // Only labels on the current page are searched, and the first one whose buddy is the control
    // is returned.
    for (QLabel* label : Wiz().CurrentPage()->findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            return label;
        }
    }
    // Throwing instead of returning null makes a missing label fail the test with the control's
    // name, instead of crashing on a null pointer.
    throw std::runtime_error("no label for " + name);
}

void SetupPageTest::Type(const std::string& name, const QString& text) {
    QLineEdit* edit = Edit(name);
    // Selecting everything and pressing Delete clears the old text. `keyClicks` then sends each
    // character as a key event, so the edit gets the new text as a user's typing rather than
    // through `setText`.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace qeltraq::test
