#include "wizard/ResultsView.h"

#include "gis/ResultPoints.h"
#include "wizard/PointCloudView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>

namespace qeltraq::wizard {

namespace {

// Rows read between two turns of the window's events: a few milliseconds of work on the embedded database.
constexpr std::size_t RowsPerSlice = 20000;

constexpr std::array<const char*, 6> BoroughNames = {"no borough", "Orvane",  "Tessel",
                                                     "Dunmere",    "Halvery", "Corriden Island"};

QString Label(const std::pair<std::string, std::string>& code, const std::string& message) {
    QString label = QStringLiteral("%1 %2").arg(QString::fromStdString(code.first),
                                                QString::fromStdString(code.second).trimmed());
    if (!message.empty()) {
        label += QStringLiteral(": ") + QString::fromStdString(message);
    }
    return label;
}

// The label as the axis shows it: broken into lines of about 30 characters at spaces, so that the whole of
// the engine's words stays readable beside a narrow bar.
QString Wrapped(const QString& label) {
    constexpr int width = 30;
    QStringList lines;
    QString line;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines << line;
    return lines.join(QStringLiteral("<br>"));
}

} // namespace

ResultsView::ResultsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("pointsNote"));
    note_->setWordWrap(true);
    legend_ = new QLabel(this);
    legend_->setTextFormat(Qt::RichText);
    QString legend;
    for (int b = 1; b <= 5; ++b) {
        legend += QStringLiteral("<span style=\"color:%1\">\u25A0</span>\u00A0%2\u00A0\u00A0 ")
                      .arg(PointCloudView::BoroughColour(b).name(), QString::fromUtf8(BoroughNames[b]));
    }
    legend += QStringLiteral("<span style=\"color:%1\">\u25A0</span>\u00A0%2")
                  .arg(PointCloudView::BoroughColour(0).name(), QString::fromUtf8(BoroughNames[0]));
    legend_->setText(legend);
    points_ = new PointCloudView(this);
    pointRow_ = new QLabel(QStringLiteral("Click a point to see its row."), this);
    pointRow_->setObjectName(QStringLiteral("pointRow"));
    pointRow_->setWordWrap(true);
    pointRow_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(points_, &PointCloudView::PointClicked, this, &ResultsView::PointClicked);
    // All three describe the picture.
    note_->setBuddy(points_);
    legend_->setBuddy(points_);
    pointRow_->setBuddy(points_);

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Rejected rows by return code and reason code"));
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart_ = new QChartView(chart, this);
    chart_->setObjectName(QStringLiteral("rejectsChart"));
    chart_->setRenderHint(QPainter::Antialiasing);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(note_);
    topLayout->addWidget(legend_);
    topLayout->addWidget(points_, 1);
    topLayout->addWidget(pointRow_);
    // The picture above the bars, the line between them moved by the person; the picture gets the larger
    // share at first. No minimum height, so the window can still be made as small as the other pages allow.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("resultsSplit"));
    split->setChildrenCollapsible(false);
    split->addWidget(top);
    split->addWidget(chart_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 250});
    layout->addWidget(split);

    timer_ = new QTimer(this);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &ResultsView::ReadSome);
}

ResultsView::~ResultsView() = default;

void ResultsView::Clear() {
    timer_->stop();
    reader_.reset();
    points_->Clear();
    note_->clear();
    pointRow_->setText(QStringLiteral("Click a point to see its row."));
    rejectLabels_.clear();
    rejectKeys_.clear();
    rejectCounts_.clear();
    chart_->chart()->removeAllSeries();
    chart_->setMinimumHeight(0);
    for (QAbstractAxis* axis : chart_->chart()->axes()) {
        chart_->chart()->removeAxis(axis);
        delete axis;
    }
}

void ResultsView::Show(const JobOutcome& outcome, const odbc::Connection& connection,
                       const Configuration& config, const OutputConfiguration& output) {
    Clear();
    ShowRejects(outcome);
    reader_ = std::make_unique<gis::ResultPointReader>(connection, config, output);
    if (!reader_->Usable()) {
        note_->setText(QStringLiteral("No points to draw: ") + QString::fromStdString(reader_->Note()));
        reader_.reset();
        emit PointsRead();
        return;
    }
    // The engine's X/Y are the city's plane coordinates, in feet.
    points_->SetUnits(reader_->Kind() == gis::CoordinateKind::LatLong
                          ? QStringLiteral("longitude, latitude (degrees)")
                          : QStringLiteral("X, Y (feet)"));
    note_->setText(QStringLiteral("Reading the accepted rows..."));
    timer_->start();
}

void ResultsView::ReadSome() {
    std::vector<gis::ResultPoint> slice;
    slice.reserve(RowsPerSlice);
    const bool more = reader_->Read(RowsPerSlice, slice);
    points_->Add(slice);
    if (more) {
        note_->setText(QStringLiteral("Reading the accepted rows... %1").arg(reader_->RowsRead()));
        return;
    }
    timer_->stop();
    QString text = QStringLiteral("%1 of %2 accepted rows drawn by %3")
                       .arg(points_->PointCount())
                       .arg(reader_->RowsRead())
                       .arg(QString::fromStdString(reader_->CoordinateFields()));
    text += reader_->BoroughField().empty()
                ? QStringLiteral(", without boroughs (the output holds no borough field).")
                : QStringLiteral(", coloured by %1.").arg(QString::fromStdString(reader_->BoroughField()));
    if (!reader_->Note().empty()) {
        text += QStringLiteral(" Reading stopped: ") + QString::fromStdString(reader_->Note());
    }
    note_->setText(text);
    reader_.reset();
    points_->Redraw();
    emit PointsRead();
}

namespace {

// The step of at most about six ticks from 0 to MOST: 1, 2 or 5 times a power of ten, never below 1.
std::uint64_t WholeTickStep(std::uint64_t most) {
    for (std::uint64_t power = 1;; power *= 10) {
        for (const std::uint64_t factor : {1, 2, 5}) {
            if (most / (factor * power) <= 6) {
                return factor * power;
            }
        }
    }
}

} // namespace

void ResultsView::ShowRejects(const JobOutcome& outcome) {
    QChart* chart = chart_->chart();
    auto* set = new QBarSet(QStringLiteral("Rejected rows"));
    set->setColor(QColor(0xD5, 0x5E, 0x00));
    for (const auto& [code, rows] : outcome.RejectedByCode) {
        const auto message = outcome.ReasonTexts.find(code);
        rejectLabels_ << Label(code, message == outcome.ReasonTexts.end() ? std::string() : message->second);
        rejectKeys_ << QStringLiteral("%1 %2")
                           .arg(QString::fromStdString(code.first).trimmed(),
                                QString::fromStdString(code.second).trimmed())
                           .trimmed();
        rejectCounts_.push_back(rows);
    }
    if (rejectLabels_.isEmpty()) {
        delete set;
        chart->setTitle(QStringLiteral("No rows were rejected"));
        return;
    }
    chart->setTitle(QStringLiteral("Rejected rows by return code and reason code"));
    // A horizontal chart puts its first category at the bottom: both go in reverse, so the codes read
    // downwards in order.
    for (auto rows = rejectCounts_.rbegin(); rows != rejectCounts_.rend(); ++rows) {
        *set << *rows;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    // The set counts its bars bottom up.
    connect(set, &QBarSet::clicked, this,
            [this](int index) { ClickBar(static_cast<int>(rejectKeys_.size()) - 1 - index); });
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    // A few bars have room for their labels in full, on lines of their own; many get a line each, cut by the
    // axis where it must (the whole label shows when the pointer rests on the bar).
    constexpr qsizetype wrappedAtMost = 6;
    const bool wrap = rejectLabels_.size() <= wrappedAtMost;
    QStringList bottomUp;
    int lines = 0;
    for (const QString& label : rejectLabels_) {
        bottomUp.prepend(wrap ? Wrapped(label) : label);
        lines += static_cast<int>(bottomUp.front().count(QStringLiteral("<br>"))) + 1;
    }
    categories->append(bottomUp);
    QFont small = categories->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    categories->setLabelsFont(small);
    // Wrapped labels are shown in full; the axis would otherwise cut each to its first line.
    categories->setTruncateLabels(!wrap);
    // The axis hides labels that would overlap: room for every line of them, besides the title and the
    // values' axis.
    if (wrap) {
        const int lineHeight = QFontMetrics(small).lineSpacing();
        chart_->setMinimumHeight(lines * lineHeight + rejectLabels_.size() * lineHeight / 2 + 100);
    }
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    // Rows come whole: ticks on whole numbers only (a nice-numbers axis of 0 to 3 would tick at 0.5).
    const std::uint32_t most = *std::max_element(rejectCounts_.begin(), rejectCounts_.end());
    const std::uint64_t step = WholeTickStep(most);
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(step);
    values->setRange(0, static_cast<double>((most + step - 1) / step * step));
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // A label the axis has to shorten is shown whole when the pointer rests on its bar.
    connect(series, &QHorizontalBarSeries::hovered, this, [this](bool on, int index) {
        const qsizetype row = rejectLabels_.size() - 1 - index; // the bars go bottom up
        if (on && row >= 0 && row < rejectLabels_.size()) {
            QToolTip::showText(QCursor::pos(), rejectLabels_.at(row), chart_);
        } else {
            QToolTip::hideText();
        }
    });
}

void ResultsView::ClickBar(int index) {
    if (index >= 0 && index < rejectKeys_.size()) {
        emit RejectCodesClicked(rejectKeys_.at(index));
    }
}

void ResultsView::ShowPointRow(const PreviewRow& row, const std::vector<std::string>& columns) {
    QStringList values;
    for (std::size_t i = 0; i < row.Values.size() && i < columns.size(); ++i) {
        values << QStringLiteral("%1 %2").arg(QString::fromStdString(columns[i]),
                                              QString::fromStdString(row.Values[i]).trimmed());
    }
    QString text = QStringLiteral("Record %1: %2. Return code %3, reason code %4")
                       .arg(row.RecordId)
                       .arg(values.join(QStringLiteral(", ")), QString::fromStdString(row.ReturnCode),
                            QString::fromStdString(row.ReasonCode).trimmed().isEmpty()
                                ? QStringLiteral("blank")
                                : QString::fromStdString(row.ReasonCode));
    text += row.Text.empty() ? QStringLiteral(".") : QStringLiteral(": ") + QString::fromStdString(row.Text);
    if (!row.Accepted) {
        // The point is an accepted row of the output, so its values are no longer the table's.
        text += QStringLiteral(" As the table holds it now the row is rejected: the output's row was "
                               "corrected in a re-run, or the table changed after the run.");
    }
    pointRow_->setText(text);
}

void ResultsView::ShowPointProblem(const QString& problem) {
    pointRow_->setText(QStringLiteral("The row of this point cannot be shown: %1.").arg(problem));
}

QStringList ResultsView::RejectLabels() const {
    return rejectLabels_;
}

std::vector<std::uint32_t> ResultsView::RejectCounts() const {
    return rejectCounts_;
}

} // namespace qeltraq::wizard
