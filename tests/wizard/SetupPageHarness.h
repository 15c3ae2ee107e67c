#pragma once
// What the setup page tests share: a started wizard on the sample database, a setup page opened as the
// function selection page's Next opens it, its controls found by object name, and expected .TQI bytes
// written by hand from the rows a page sets.

#include "tests/config/ExpectedBytes.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/WizardPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qeltraq::test {

// One row of a .TQI (numbered from 1 in file order) as a page stores it: an integer with its flag, or a
// text with its flag.
struct ExpectedRow {
    int Row;
    std::int32_t Value = 0;
    std::int32_t Flag = 1;
    const char* Text = nullptr;
};

// The whole file of a job on table "Addresses" for FUNCTION: the rows given, every other setting as a fresh
// configuration has it (0 with flag 0, empty texts, no alternate borough codes).
Bytes ExpectedJobFile(const std::string& function, const std::vector<ExpectedRow>& rows);

class SetupPageTest : public ::testing::Test {
  protected:
    SetupPageTest() : started(sample.ConnectionString()) {}

    wizard::Wizard& Wiz() { return *started.wizard; }
    // A new wizard on the same application: every page's controls as first made.
    void NewWizard() {
        started.wizard = std::make_unique<wizard::Wizard>(started.app);
        started.wizard->show();
    }

    Configuration& Config() { return started.app.Config(); }
    wizard::ScriptedDialogs& Dialogs() { return started.dialogs; }

    // A fresh configuration for FUNCTION on TABLE, then its setup page made current.
    void OpenFresh(const std::string& function, const std::string& table = "Addresses") {
        Config() = Configuration{};
        Open(function, table);
    }
    // The page of FUNCTION on TABLE made current with the configuration as it is.
    void Open(const std::string& function, const std::string& table = "Addresses") {
        Config().InputTableName = {table, 1};
        Config().FunctionId = {function, 1};
        Wiz().SetActivePage(wizard::SetupPageFor(function));
        ASSERT_EQ(Wiz().CurrentIndex(), wizard::SetupPageFor(function));
    }

    template <class T> T* Find(const std::string& name) {
        T* widget = Wiz().CurrentPage()->findChild<T*>(QString::fromStdString(name));
        if (widget == nullptr) {
            throw std::runtime_error("no control " + name + " on the current page");
        }
        return widget;
    }
    QCheckBox* Box(const std::string& name) { return Find<QCheckBox>(name); }
    QRadioButton* Radio(const std::string& name) { return Find<QRadioButton>(name); }
    QComboBox* List(const std::string& name) { return Find<QComboBox>(name); }
    QLineEdit* Edit(const std::string& name) { return Find<QLineEdit>(name); }
    bool On(const std::string& name) { return Find<QWidget>(name)->isEnabled(); }
    bool Checked(const std::string& name) { return Find<QAbstractButton>(name)->isChecked(); }
    // The label whose buddy is the control NAME.
    QLabel* LabelOf(const std::string& name);

    // Every column list at the table's first column, as on a table whose names suggest none.
    void FirstColumns() {
        for (QComboBox* list : Wiz().CurrentPage()->findChildren<QComboBox*>()) {
            if (list->objectName().endsWith(QStringLiteral("Column")) && list->count() > 0) {
                list->setCurrentIndex(0);
            }
        }
    }

    void Click(const std::string& name) { ClickWidget(Find<QWidget>(name)); }
    void Choose(const std::string& list, int column) { List(list)->setCurrentIndex(column); }
    void Type(const std::string& name, const QString& text);
    void Next() { ClickWidget(Wiz().NextPushButton()); }
    void Back() { ClickWidget(Wiz().BackPushButton()); }

    SampleDatabase sample;
    StartedWizard started;
};

} // namespace qeltraq::test
