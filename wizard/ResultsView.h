#pragma once
// The results of a finished job as pictures, in the processing page's "Results" tab: the accepted rows'
// points coloured by borough (read back from the output table or file in slices between the window's
// events), and a bar chart of the rejected rows by return code and reason code with what the engine said
// for each.

#include "batch/JobOutcome.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/Job.h"
#include "odbc/Connection.h"

#include <QWidget>

#include <memory>

class QChartView;
class QLabel;
class QTimer;

namespace qeltraq::gis {
class ResultPointReader;
}

namespace qeltraq::wizard {

class PointCloudView;

class ResultsView : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsView(QWidget* parent = nullptr);
    ~ResultsView() override;

    // Shows the job that has just ended: the bars at once, the points as they are read.
    void Show(const JobOutcome& outcome, const odbc::Connection& connection, const Configuration& config,
              const OutputConfiguration& output);
    // Stops reading and empties both pictures (a new run, or the page left).
    void Clear();

    bool Reading() const { return reader_ != nullptr; }
    PointCloudView* Points() const { return points_; }
    QLabel* PointsNote() const { return note_; }
    QChartView* RejectsChart() const { return chart_; }
    // The bars' labels and values, top to bottom.
    QStringList RejectLabels() const;
    std::vector<std::uint32_t> RejectCounts() const;

    // The codes of each bar ("11 S"), top to bottom, as the rejects grid filters by them.
    QStringList RejectKeys() const { return rejectKeys_; }
    // What a click on bar INDEX (top to bottom) does.
    void ClickBar(int index);

    // Under the picture: what the job made of the row of a clicked point, or why it cannot be shown.
    void ShowPointRow(const PreviewRow& row, const std::vector<std::string>& columns);
    void ShowPointProblem(const QString& problem);
    QLabel* PointRow() const { return pointRow_; }

  signals:
    void PointsRead();
    // A bar was clicked: the rows of its codes are wanted.
    void RejectCodesClicked(const QString& key);
    // A point was clicked: the input row of its record id is wanted.
    void PointClicked(quint32 id);

  private:
    void ReadSome();
    void ShowRejects(const JobOutcome& outcome);

    QLabel* note_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* pointRow_ = nullptr;
    PointCloudView* points_ = nullptr;
    QChartView* chart_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<gis::ResultPointReader> reader_;
    QStringList rejectLabels_;
    QStringList rejectKeys_;
    std::vector<std::uint32_t> rejectCounts_;
};

} // namespace qeltraq::wizard
