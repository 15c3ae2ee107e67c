#pragma once
// A picture of many points (a job's located rows) coloured by borough, drawn with QPainter into an image
// that is kept until the points or the size change, so a million points cost one drawing, not one per
// repaint.

#include "gis/ResultPoints.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <vector>

namespace qeltraq::wizard {

class PointCloudView : public QWidget {
    Q_OBJECT
  public:
    explicit PointCloudView(QWidget* parent = nullptr);

    void Clear();
    void Add(const std::vector<gis::ResultPoint>& points);
    // The points added so far are drawn (again).
    void Redraw();

    std::size_t PointCount() const { return count_; }
    // The smallest rectangle holding every point (in the points' own units).
    QRectF Bounds() const { return bounds_; }
    std::size_t PointsOf(int borough) const {
        return byBorough_.at(static_cast<std::size_t>(borough)).size();
    }
    // The colour of a borough (1 to 5), or of the rows with none (0).
    static QColor BoroughColour(int borough);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A point as drawn: single precision is a hundredth of a foot or better across the city, and half the
    // memory of a QPointF, which a picture of millions of rows keeps until the next job.
    struct Point {
        float X;
        float Y;
    };
    std::array<std::vector<Point>, 6> byBorough_;
    QRectF bounds_;
    std::size_t count_ = 0;
    QImage image_;
};

} // namespace qeltraq::wizard
