#pragma once
// The rejected rows of a job as a table for the rejects grid: the return and reason codes (both pairs for the
// function judged by two codes), the engine's text for them, the record id, then the input columns. The rows
// come from the job's reader a slice at a time. The input columns the function reads can be corrected in
// place; corrections are kept here, with their undo, until they are saved through the job.

#include "job/Rejects.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace qeltraq::wizard {

class RejectsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RejectsModel(QObject* parent = nullptr);

    // Starts over with the columns of LAYOUT and no rows.
    void Reset(const RejectLayout& layout);
    void Append(std::vector<RejectRecord> records,
                const std::map<std::vector<std::string>, std::string>& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Corrections are refused while a job runs over the error records.
    void SetEditable(bool on) { editable_ = on; }

    // The first column of the input values, and the code columns before it.
    int CodeColumns() const { return static_cast<int>(layout_.CodeNames.size()); }
    int TextColumn() const { return CodeColumns(); }
    int RecordIdColumn() const { return CodeColumns() + 1; }
    int FirstInputColumn() const { return CodeColumns() + 2; }

    const RejectRecord& Record(int row) const { return records_.at(static_cast<std::size_t>(row)); }
    // A row's codes joined by blanks ("11 S"), as the filter and the chart name them.
    QString CodeKey(int row) const;
    // The row of a record id, or -1.
    int RowOf(std::uint32_t recordId) const;

    bool HasEdits() const { return !original_.empty(); }
    bool CanUndo() const { return !undo_.empty(); }
    // Takes back the last correction not yet saved.
    void Undo();
    // The corrections not yet saved, one per record.
    std::vector<RejectEdit> Edits() const;
    // The corrections are written: they are now the records' own values.
    void MarkSaved();

    // What the engine answered the row's values when it was last tried; a correction after it makes it stale.
    void SetTrial(int row, RejectTrial trial);
    const RejectTrial* Trial(int row) const;

    // The combinations of codes with their rows and the engine's text, in code order.
    struct CodeCount {
        QString Key;
        QString Text;
        int Rows = 0;
    };
    std::vector<CodeCount> CodeCounts() const;

  signals:
    // The corrections or their undo changed.
    void EditsChanged();

  private:
    struct Change {
        int Row;
        std::size_t Column; // input column
        std::string Before;
    };
    void SetValue(int row, std::size_t column, std::string value);

    RejectLayout layout_;
    std::vector<RejectRecord> records_;
    std::map<std::vector<std::string>, std::string> texts_;
    std::map<QString, int> codeRows_;
    // The values of each corrected row as read, so that a correction taken back to them is no edit.
    std::map<int, Row> original_;
    std::vector<Change> undo_;
    std::map<int, RejectTrial> trials_;
    bool editable_ = true;
};

} // namespace qeltraq::wizard
