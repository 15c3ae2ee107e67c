#pragma once
// Which rejected rows the grid shows: those of one combination of codes (all when none is chosen) that hold a
// text in any of their cells (all when the text is empty).

#include <QSortFilterProxyModel>

namespace qeltraq::wizard {

class RejectsModel;

class RejectsFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit RejectsFilter(RejectsModel& model, QObject* parent = nullptr);

    // Codes joined by blanks ("11 S"); a shorter key chooses every combination it begins (the chart's
    // first pair of the function judged by two codes). Empty: every code.
    void SetCodes(const QString& key);
    const QString& Codes() const { return codes_; }
    void SetText(const QString& text);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    RejectsModel& model_;
    QString codes_;
    QString text_;
};

} // namespace qeltraq::wizard
