#pragma once
// A picture of many points (a job's located rows) coloured by borough, drawn with QPainter into an image
// that is kept until the points, the size or the part shown change, so a million points cost one drawing,
// not one per repaint. A map to look at: the axes in the coordinates' units, the wheel zooms about the
// pointer, dragging pans, a double click shows every point again, a click on a point names its row.

#include "gis/ResultPoints.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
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

    // The units of the coordinates, named on the axes ("feet", "degrees"); empty for none.
    void SetUnits(const QString& units);
    // The part of the points' plane the picture shows (in their units): all of the bounds, and more along one
    // axis, until the person zooms or pans.
    QRectF Shown() const;
    // The whole of the points again.
    void ShowAll();

    // Where a point of the plane is drawn in the widget.
    QPointF WidgetPoint(double x, double y) const;
    // The record id of the drawn point nearest to AT (widget coordinates), within a few pixels; false when
    // none is that near. The point's own coordinates go to WHERE.
    bool PointNear(const QPointF& at, std::uint32_t& id, QPointF& where) const;
    // The point ringed as the one the person picked; none after Clear().
    bool HasPick() const { return picked_; }

  signals:
    // A click fell on a point: the row of this record id is wanted.
    void PointClicked(quint32 id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // Where the shown part lies in the widget: the plot area, and the scale (pixels per unit) and the
    // plane's point at the plot's left and bottom, one scale for both axes so the city keeps its shape.
    struct Frame {
        QRectF Plot;
        double Scale = 1;
        double Left = 0;   // the plane's X at the plot's left edge
        double Bottom = 0; // the plane's Y at the plot's bottom edge
    };
    Frame FrameOf(const QRectF& shown) const;
    // What the picture is fitted to: the part the person chose, else the bounds.
    QRectF Target() const;
    void DrawAxes(QPainter& painter, const Frame& frame) const;

    // A point as drawn, with the record id a click names: single precision is a hundredth of a foot or
    // better across the city, and the three take less memory than a QPointF alone, which a picture of
    // millions of rows keeps until the next job.
    struct Point {
        float X;
        float Y;
        std::uint32_t Id;
    };
    std::array<std::vector<Point>, 6> byBorough_;
    QRectF bounds_;
    std::size_t count_ = 0;
    QImage image_;
    QString units_;
    QRectF shown_; // empty: the bounds
    bool dragging_ = false;
    QPointF dragFrom_;
    QPointF pressedAt_;
    bool picked_ = false;
    QPointF pick_; // in the plane's units
};

} // namespace qeltraq::wizard
