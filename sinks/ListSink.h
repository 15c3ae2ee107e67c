#pragma once
// The secondary list of an engine (address ranges, BINs, auxiliary nodes, auxiliary segments, intersections):
// a list table in the run's database or a list text file, one row or line per list entry, the record id
// first. The lists differ only in data (name, columns, messages, prompt), so every engine describes its list
// with a ListDefinition and lets one ListSink do the work.
//
// How an engine uses it:
//
//   bool MyEngine::OpenLists(RunContext& run) {
//       if (listOptionOff) return true;
//       ListDefinition list;
//       list.Name = Config().MyListTable.Value;            // table name, or the file name the job holds
//       list.Columns = {{"InputTableRecord", 1, "INTEGER", ListValueKind::Number}, ...};
//       list.CreatingMessage = "Creating new ... Table " + list.Name + "...";   // or empty: no message
//       list.AlertText = "Please specify a filename for the ... list.";        // or empty: no alert
//       list.FunctionId = FunctionId();
//       return list_.Open(run, std::move(list));            // table or file, by WriteToTextFiles
//   }
//   bool MyEngine::CloseLists(RunContext& run) { return list_.Close(run); }
//
//   // after the common part accepted the row, per entry:
//   const std::string id = std::to_string(recordId);
//   const std::string_view values[] = {id, WorkAreaText(WorkArea2(), 250, 7), ...};
//   list_.WriteRow(run, values);                          // checks Cancel first; stops the run on failure
//
// Values are given as text in column order, numbers in decimal. The table form binds them as parameters
// (numbers as integers, text as character data) and writes them through the run's write groups; the text form
// writes every value between double quotes, a double quote inside doubled, and ends the line with one line
// feed. Every failure is reported in the message list and then stops the run (JobStopped).

#include "batch/RunContext.h"
#include "odbc/PreparedStatement.h"
#include "odbc/TableInsert.h"
#include "sinks/TextFile.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq {

// The caption of the prompts that name the application rather than leaving the monitor's own.
inline constexpr const char* ApplicationName = "Qeltraq Corvel Edition";

enum class ListValueKind { Number, Text };

// One column of a list table: its name, the tab characters between name and type, and the type text.
struct ListColumn {
    std::string Name;
    int Tabs = 1;
    std::string Type;
    ListValueKind Kind = ListValueKind::Text;
};

struct ListDefinition {
    // The table name, or in text mode the file name suggested to the save dialog.
    std::string Name;
    std::vector<ListColumn> Columns;
    // Shown after the old table is dropped and before the table is created; nothing when empty.
    std::string CreatingMessage;
    // Shown before the save dialog; nothing when empty. An empty caption leaves the monitor's own.
    std::string AlertText;
    std::string AlertCaption;
    // The engine's function identifier and the kind of file, for "Opened F1A extended data file PATH".
    std::string FunctionId;
    std::string FileKind = "extended data file";
};

// "CREATE TABLE \"NAME\" (" + each column's name, tabs and type, joined by "," + ")".
std::string CreateListTableText(const ListDefinition& list);
// "INSERT INTO \"NAME\" VALUES (?, ?, ...)" with one placeholder per column.
std::string InsertListRowText(const ListDefinition& list);
// One line of the list file: the values quoted and joined by ",", ended by a line feed.
std::string ListLine(std::span<const std::string_view> values);

// A list count written by the engine in decimal characters: leading blanks skipped, digits read up to the
// first other character, no digits giving 0; a sign is not a digit, so " +2", "+02" and "-2" give 0. Never
// more than `room`, the entries its Work Area 2 has space for, so that no entry is read from outside the
// buffer.
std::size_t ListCount(std::string_view text, std::size_t room);

class ListSink {
  public:
    // Prepares the list for a run: the list file when the run writes text files, else the list table.
    void Open(RunContext& run, ListDefinition list);
    // Drops an existing table of the name and creates it anew (resuming a stopped run: keeps it, without the
    // rows after the stopped run's recorded progress).
    void CreateListTable(RunContext& run, ListDefinition list);
    // Shows the prompt and the save dialog and creates the chosen file.
    void OpenListFile(RunContext& run, ListDefinition list);

    // Checks Cancel, then writes one row in the form chosen when the list was opened.
    void WriteRow(RunContext& run, std::span<const std::string_view> values);
    void WriteListRowToTable(RunContext& run, std::span<const std::string_view> values);
    void WriteListRowToText(RunContext& run, std::span<const std::string_view> values);

    // Closes the list file if one is open (a table needs nothing). False, with a message, when data still
    // buffered could not be written; it never ends the job, since it runs while a job ends.
    bool Close(RunContext& run);

    bool IsOpen() const { return mode_ != Mode::Closed; }
    const ListDefinition& Definition() const { return list_; }

  private:
    enum class Mode { Closed, Table, Text };

    void Reset(ListDefinition list);
    // Creates the file, or, resuming a stopped run, takes it up where its recorded progress ends.
    bool OpenFile(RunContext& run, const std::string& path, int& error);
    void ReportFileFailure(RunContext& run, const std::string& first, int error);

    ListDefinition list_;
    Mode mode_ = Mode::Closed;
    std::optional<odbc::TableInsert> insert_; // made when the table is created
    std::vector<odbc::Parameter> parameters_;
    TextFile file_;
};

} // namespace qeltraq
