/*
 * Filters the rows of a RejectsModel by reading the model directly by source row: first by the
 * code key, then by a case-insensitive text search over every column of the row. Each setter
 * re-runs the filter only when its value really changes.
 */
#include "wizard/RejectsFilter.h"

#include "wizard/RejectsModel.h"

namespace qeltraq::wizard {

RejectsFilter::RejectsFilter(RejectsModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(&model);
}

void RejectsFilter::SetCodes(const QString& key) {
    if (key == codes_) {
        return;
    }
    codes_ = key;
    invalidateRowsFilter();
}

void RejectsFilter::SetText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    invalidateRowsFilter();
}

bool RejectsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (!codes_.isEmpty()) {
        const QString key = model_.CodeKey(sourceRow);
        // A key matches exactly, or as a prefix followed by a blank: codes_ "11" accepts "11 S"
        // but not "110 S". The at() is in range because a key that starts with codes_ and differs
        // from it is longer.
        if (!(key == codes_ || (key.startsWith(codes_) && key.at(codes_.size()) == QLatin1Char(' ')))) {
            return false;
        }
    }
    if (text_.isEmpty()) {
        return true;
    }
    for (int column = 0; column < model_.columnCount(); ++column) {
        if (model_.data(model_.index(sourceRow, column)).toString().contains(text_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace qeltraq::wizard
