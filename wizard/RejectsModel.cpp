/*
 * Holds the rejected records in read order, the engine's texts keyed by code combination, a row
 * count per joined code key, the values each corrected row had before its first correction, an
 * undo stack and the last trial per row. Reset sets the columns from the layout and must come
 * before Append, which only adds rows at the end, so row numbers stay stable as keys for the
 * corrections, the undo stack and the trials. setData and Undo both go through SetValue, which
 * keeps the corrections and trials in step and signals EditsChanged.
 */
#include "wizard/RejectsModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace qeltraq::wizard {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Joined with single blanks and trimmed, so an empty last code gives "11" for {"11", ""}, not "11
// ".
QString JoinedCodes(const std::vector<std::string>& codes) {
    QStringList parts;
    for (const std::string& code : codes) {
        parts << Text(code);
    }
    return parts.join(QLatin1Char(' ')).trimmed();
}

} // namespace

RejectsModel::RejectsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RejectsModel::Reset(const RejectLayout& layout) {
    // Everything keyed by row is dropped with the rows, since those row numbers would otherwise
    // name other records.
    beginResetModel();
    layout_ = layout;
    records_.clear();
    texts_.clear();
    codeRows_.clear();
    original_.clear();
    undo_.clear();
    trials_.clear();
    endResetModel();
    emit EditsChanged();
}

void RejectsModel::Append(std::vector<RejectRecord> records,
                          const std::map<std::vector<std::string>, std::string>& texts) {
    // The texts are replaced whole on each call; only a change in their count counts as new, and
    // then the text column of the rows already held is repainted.
    const bool newTexts = texts.size() != texts_.size();
    texts_ = texts;
    if (newTexts && !records_.empty()) {
        emit dataChanged(index(0, TextColumn()), index(rowCount() - 1, TextColumn()));
    }
    // With no new records only the texts are taken.
    if (records.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(records.size()) - 1);
    for (RejectRecord& record : records) {
        // Rows are counted per joined code key here, for CodeCounts.
        ++codeRows_[JoinedCodes(record.Codes)];
        records_.push_back(std::move(record));
    }
    endInsertRows();
}

int RejectsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int RejectsModel::columnCount(const QModelIndex& parent) const {
    // Codes, text, record id, then one column per input name; with the empty layout of Reset this
    // is 2.
    return parent.isValid() ? 0 : FirstInputColumn() + static_cast<int>(layout_.InputNames.size());
}

QVariant RejectsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RejectRecord& record = Record(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Columns are tested in their order (codes, text, id), so the last return handles only
        // input columns.
        if (column < CodeColumns()) {
            return Text(record.Codes.at(static_cast<std::size_t>(column)));
        }
        if (column == TextColumn()) {
            const auto text = texts_.find(record.Codes);
            // A combination the engine gave no text for shows empty.
            return text == texts_.end() ? QString() : Text(text->second);
        }
        if (column == RecordIdColumn()) {
            return static_cast<qulonglong>(record.RecordId);
        }
        return Text(record.Values.at(static_cast<std::size_t>(column - FirstInputColumn())));
    }
    // Input cells change look only when they differ from their value as read; code, text and id
    // cells are coloured by a trial, green when accepted and red otherwise.
    if (role == Qt::BackgroundRole || role == Qt::FontRole) {
        if (column >= FirstInputColumn()) {
            const auto original = original_.find(index.row());
            const auto input = static_cast<std::size_t>(column - FirstInputColumn());
            if (original != original_.end() && original->second.at(input) != record.Values.at(input)) {
                // Corrected, not yet saved; bold also shows on a selected row, which hides the colour.
                if (role == Qt::FontRole) {
                    QFont bold;
                    bold.setBold(true);
                    return bold;
                }
                return QBrush(QColor(0xFF, 0xF2, 0xA8));
            }
        } else if (role == Qt::FontRole) {
            return {};
        } else if (const RejectTrial* trial = Trial(index.row());
                   trial != nullptr && column <= RecordIdColumn()) {
            return QBrush(trial->Accepted ? QColor(0xCF, 0xEE, 0xCF) : QColor(0xF6, 0xD5, 0xD0));
        }
        return {};
    }
    // The tooltip names the codes and text the engine answered at the last trial.
    if (role == Qt::ToolTipRole && column <= RecordIdColumn()) {
        if (const RejectTrial* trial = Trial(index.row()); trial != nullptr) {
            return QStringLiteral("Tried: %1 %2").arg(JoinedCodes(trial->Codes), Text(trial->Text));
        }
    }
    if (role == Qt::TextAlignmentRole && column == RecordIdColumn()) {
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant RejectsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Vertical headers and other roles are left to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section < CodeColumns()) {
        return Text(layout_.CodeNames.at(static_cast<std::size_t>(section)));
    }
    if (section == TextColumn()) {
        return QStringLiteral("Text");
    }
    if (section == RecordIdColumn()) {
        return QStringLiteral("BadRecordId");
    }
    const auto input = static_cast<std::size_t>(section - FirstInputColumn());
    if (input >= layout_.InputNames.size()) {
        return {};
    }
    // The columns the function reads, which a correction can change, are marked.
    return Text(layout_.InputNames[input]) + (layout_.Read.at(input) ? QStringLiteral(" \u270E") : QString());
}

Qt::ItemFlags RejectsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only input columns the layout marks as read are editable, and only while editing is allowed.
    if (editable_ && index.isValid() && index.column() >= FirstInputColumn() &&
        layout_.Read.at(static_cast<std::size_t>(index.column() - FirstInputColumn()))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool RejectsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags refuses edits while a job runs and on columns the function does not
    // read.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const auto column = static_cast<std::size_t>(index.column() - FirstInputColumn());
    const std::string text = value.toString().toStdString();
    const RejectRecord& record = Record(index.row());
    // An unchanged value is accepted but pushes no undo step.
    if (record.Values.at(column) == text) {
        return true;
    }
    // The undo entry holds the value before this edit, so each Undo steps back one edit.
    undo_.push_back({index.row(), column, record.Values.at(column)});
    SetValue(index.row(), column, text);
    return true;
}

void RejectsModel::SetValue(int row, std::size_t column, std::string value) {
    RejectRecord& record = records_.at(static_cast<std::size_t>(row));
    // try_emplace keeps the values from before the row's first correction. When the row returns to
    // them it is no edit: "A" to "B", then Undo back to "A", erases the entry.
    original_.try_emplace(row, record.Values);
    record.Values.at(column) = std::move(value);
    if (original_.at(row) == record.Values) {
        original_.erase(row);
    }
    // A trial answered the values before this correction.
    trials_.erase(row);
    // The whole row is repainted, since the trial colours of its code, text and id cells go too.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit EditsChanged();
}

void RejectsModel::Undo() {
    if (undo_.empty()) {
        return;
    }
    // Undo goes through SetValue and so pushes no new undo entry; it also drops the row's trial.
    Change change = std::move(undo_.back());
    undo_.pop_back();
    SetValue(change.Row, change.Column, std::move(change.Before));
}

std::vector<RejectEdit> RejectsModel::Edits() const {
    std::vector<RejectEdit> edits;
    // One RejectEdit per corrected row, in row order, listing only the input indexes whose value
    // differs from the original.
    for (const auto& [row, original] : original_) {
        const RejectRecord& record = Record(row);
        RejectEdit edit;
        edit.RecordId = record.RecordId;
        for (std::size_t i = 0; i < original.size(); ++i) {
            if (original[i] != record.Values[i]) {
                edit.Values.emplace_back(i, record.Values[i]);
            }
        }
        edits.push_back(std::move(edit));
    }
    return edits;
}

void RejectsModel::MarkSaved() {
    // The current values become the baseline, and the whole table is repainted to drop the
    // highlighting; trials are kept.
    original_.clear();
    undo_.clear();
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    emit EditsChanged();
}

void RejectsModel::SetTrial(int row, RejectTrial trial) {
    // A newer trial replaces the last; only the code, text and id cells show it.
    trials_[row] = std::move(trial);
    emit dataChanged(index(row, 0), index(row, RecordIdColumn()));
}

const RejectTrial* RejectsModel::Trial(int row) const {
    const auto trial = trials_.find(row);
    return trial == trials_.end() ? nullptr : &trial->second;
}

QString RejectsModel::CodeKey(int row) const {
    return JoinedCodes(Record(row).Codes);
}

int RejectsModel::RowOf(std::uint32_t recordId) const {
    // Linear search; the first record with the id wins.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].RecordId == recordId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<RejectsModel::CodeCount> RejectsModel::CodeCounts() const {
    // Texts are rekeyed to the joined form so they match codeRows_; a key with no text gets an
    // empty one through operator[].
    std::map<QString, QString> texts;
    for (const auto& [codes, text] : texts_) {
        texts[JoinedCodes(codes)] = Text(text);
    }
    std::vector<CodeCount> counts;
    // codeRows_ is a map ordered by QString, so the list comes out in key order.
    for (const auto& [key, rows] : codeRows_) {
        counts.push_back({key, texts[key], rows});
    }
    return counts;
}

} // namespace qeltraq::wizard
