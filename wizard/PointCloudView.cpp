/*
 * Keeps the points as floats in six per-borough lists and stretches the bounds by hand as they are
 * added, then maps them through one shared frame: FrameOf turns the target (the chosen part, else
 * the bounds) into a plot area, one scale and the plane's left and bottom edges. Add draws
 * nothing; Redraw, called by the owner and by resize, zoom and pan, rasterises every point into
 * the cached image. paintEvent only copies that image and draws the axes and the pick ring over
 * it. A press and release close together is a click that looks for a point; farther apart it is a
 * pan.
 */
#include "wizard/PointCloudView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qeltraq::wizard {

PointCloudView::PointCloudView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pointCloud"));
    setMinimumSize(160, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Wheel: zoom. Drag: move. Click a point: its row. Double click: every point."));
}

// Only a repaint is needed: the units are drawn by DrawAxes over the cached image, not into it.
void PointCloudView::SetUnits(const QString& units) {
    units_ = units;
    update();
}

QRectF PointCloudView::Target() const {
    return shown_.isNull() ? bounds_ : shown_;
}

// The whole plot, not just the target: with one scale for both axes the roomier axis shows more.
// Example: plot 216 x 216, target 100 x 50, scale min(200/100, 200/50) = 2, so 108 x 108 units are
// shown.
QRectF PointCloudView::Shown() const {
    const Frame frame = FrameOf(Target());
    return QRectF(frame.Left, frame.Bottom, frame.Plot.width() / frame.Scale,
                  frame.Plot.height() / frame.Scale);
}

void PointCloudView::ShowAll() {
    shown_ = QRectF();
    Redraw();
}

PointCloudView::Frame PointCloudView::FrameOf(const QRectF& shown) const {
    // Room for the numbers of the axes: the left one's widest label, the bottom one's line.
    const QFontMetrics metrics = fontMetrics();
    const double leftRoom = metrics.horizontalAdvance(QStringLiteral("-0000000.000")) + 6;
    const double bottomRoom = metrics.height() + 6;
    Frame frame;
    // Width and height are kept at least one pixel so a tiny widget still gives a usable plot
    // rectangle.
    frame.Plot =
        QRectF(leftRoom, 8, std::max(width() - leftRoom - 8, 1.0), std::max(height() - bottomRoom - 8, 1.0));
    // A single point, or points on one line, give a zero width or height; the 1e-9 floor keeps the
    // division finite, and the min below then picks the other axis.
    const double w = std::max(shown.width(), 1e-9);
    const double h = std::max(shown.height(), 1e-9);
    // A few pixels between the outermost points and the plot's edge, so that none is cut by it.
    constexpr double padding = 8;
    // The smaller ratio, so the whole target fits with padding on the tighter axis. Example: plot
    // 216 x 116, target 100 x 50 gives min(200/100, 100/50) = 2 pixels per unit. The 1e-12 floor
    // keeps the scale positive when the plot is narrower than the padding.
    frame.Scale = std::max(
        std::min((frame.Plot.width() - 2 * padding) / w, (frame.Plot.height() - 2 * padding) / h), 1e-12);
    // The target's centre sits at the plot's centre, so any spare room on the roomier axis is
    // split evenly between both sides.
    frame.Left = shown.center().x() - frame.Plot.width() / (2 * frame.Scale);
    frame.Bottom = shown.center().y() - frame.Plot.height() / (2 * frame.Scale);
    return frame;
}

QColor PointCloudView::BoroughColour(int borough) {
    // Five colours told apart also by readers with the common colour-vision deficiencies, and grey for none.
    static const std::array<QColor, 6> colours = {QColor(0x88, 0x88, 0x88), QColor(0x00, 0x72, 0xB2),
                                                  QColor(0xE6, 0x9F, 0x00), QColor(0x00, 0x9E, 0x73),
                                                  QColor(0xCC, 0x79, 0xA7), QColor(0xD5, 0x5E, 0x00)};
    // Any value outside 0 to 5 falls back to the grey of index 0, so at() is always given a valid
    // index.
    return colours.at(borough >= 0 && borough <= 5 ? static_cast<std::size_t>(borough) : 0);
}

void PointCloudView::Clear() {
    // shrink_to_fit asks for the capacity back as well, as a large job's lists would otherwise
    // keep their memory after clearing.
    for (std::vector<Point>& points : byBorough_) {
        points.clear();
        points.shrink_to_fit();
    }
    // An empty shown_ returns to fitting the bounds; a null image_ makes paintEvent fill with the
    // base colour.
    bounds_ = QRectF();
    shown_ = QRectF();
    picked_ = false;
    count_ = 0;
    image_ = QImage();
    update();
}

// Nothing is drawn here; the caller calls Redraw once after adding a batch.
void PointCloudView::Add(const std::vector<gis::ResultPoint>& points) {
    for (const gis::ResultPoint& p : points) {
        // Borough values outside 1 to 5 go to list 0 and are drawn grey.
        const int borough = p.Borough >= 1 && p.Borough <= 5 ? p.Borough : 0;
        byBorough_[static_cast<std::size_t>(borough)].push_back(
            {static_cast<float>(p.X), static_cast<float>(p.Y), p.RecordId});
        // Kept by hand: QRectF::united ignores empty rectangles, and a point is one.
        if (count_ == 0) {
            // The first point starts the bounds as a zero-size rectangle at itself; each later
            // point only moves the edges it lies beyond.
            bounds_ = QRectF(p.X, p.Y, 0, 0);
        } else {
            bounds_.setLeft(std::min(bounds_.left(), p.X));
            bounds_.setRight(std::max(bounds_.right(), p.X));
            bounds_.setTop(std::min(bounds_.top(), p.Y));
            bounds_.setBottom(std::max(bounds_.bottom(), p.Y));
        }
        ++count_;
    }
}

void PointCloudView::Redraw() {
    const qreal ratio = devicePixelRatioF();
    // Built at the device pixel ratio so each 2 x 2 block is in device pixels on high-density
    // screens.
    image_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(palette().color(QPalette::Base));
    const Frame frame = FrameOf(Target());
    const int minX = static_cast<int>(frame.Plot.left() * ratio);
    const int minY = static_cast<int>(frame.Plot.top() * ratio);
    // The limits stop two short of the image's last column and row because each block also writes
    // x + 1 and y + 1.
    const int maxX = std::min(static_cast<int>(frame.Plot.right() * ratio), image_.width() - 2);
    const int maxY = std::min(static_cast<int>(frame.Plot.bottom() * ratio), image_.height() - 2);
    if (count_ > 0 && maxX > minX && maxY > minY) {
        // Each point is a 2 x 2 block of pixels written straight into the image: QPainter::drawPoints with a
        // two-pixel pen takes half a second per million points, too long a stop for the window.
        const double scale = frame.Scale * ratio;
        const double left = frame.Plot.left() * ratio;
        const double bottom = frame.Plot.bottom() * ratio;
        // Boroughs are written in order 0 to 5, so where points overlap the later borough's colour
        // wins and the grey rows lie under the others.
        for (std::size_t b = 0; b < byBorough_.size(); ++b) {
            const QRgb colour = BoroughColour(static_cast<int>(b)).rgba();
            for (const Point& p : byBorough_[b]) {
                // Plane to image pixels: X grows right from the plot's left edge, Y is flipped to
                // grow up from its bottom. Example: scale 2, ratio 1, Left 0, plot left 100: a
                // point at X 10 lands at pixel 120.
                const double fx = left + (p.X - frame.Left) * scale;
                const double fy = bottom - (p.Y - frame.Bottom) * scale;
                // Outside the part shown (zoomed in): not drawn, rather than piled up at the edge.
                if (fx < minX || fy < minY || fx > maxX || fy > maxY) {
                    continue;
                }
                // Both values are at least minX or minY, which are not negative, so truncation
                // gives valid column and row indexes.
                const int x = static_cast<int>(fx);
                const int y = static_cast<int>(fy);
                auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
                auto* next = reinterpret_cast<QRgb*>(image_.scanLine(y + 1));
                row[x] = row[x + 1] = next[x] = next[x + 1] = colour;
            }
        }
    }
    update();
}

// The same mapping as Redraw, in widget pixels rather than device pixels.
QPointF PointCloudView::WidgetPoint(double x, double y) const {
    const Frame frame = FrameOf(Target());
    return {frame.Plot.left() + (x - frame.Left) * frame.Scale,
            frame.Plot.bottom() - (y - frame.Bottom) * frame.Scale};
}

// Every point is scanned, so a click costs one pass over all of them.
bool PointCloudView::PointNear(const QPointF& at, std::uint32_t& id, QPointF& where) const {
    const Frame frame = FrameOf(Target());
    if (count_ == 0 || !frame.Plot.contains(at)) {
        return false;
    }
    // Within a few pixels, as a point is two pixels wide and a hand is not steadier than that.
    constexpr double reach = 6;
    double best = reach * reach;
    bool found = false;
    for (const std::vector<Point>& points : byBorough_) {
        for (const Point& p : points) {
            const double dx = frame.Plot.left() + (p.X - frame.Left) * frame.Scale - at.x();
            const double dy = frame.Plot.bottom() - (p.Y - frame.Bottom) * frame.Scale - at.y();
            const double distance = dx * dx + dy * dy;
            // With <= a later point at the same distance replaces an earlier one; points with
            // record id 0 are never returned.
            if (distance <= best && p.Id != 0) {
                best = distance;
                id = p.Id;
                where = QPointF(p.X, p.Y);
                found = true;
            }
        }
    }
    return found;
}

namespace {

// A round step for about COUNT ticks across SPAN: 1, 2 or 5 times a power of ten.
double TickStep(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    return 10 * power;
}

QString TickText(double value, double step) {
    // Enough decimals for the step's first digit: step 0.2 gives 1 decimal, step 0.05 gives 2,
    // steps of 1 or more give none.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    return QString::number(value, 'f', decimals);
}

} // namespace

void PointCloudView::DrawAxes(QPainter& painter, const Frame& frame) const {
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const double across = frame.Plot.width() / frame.Scale;
    const double up = frame.Plot.height() / frame.Scale;
    // About one X tick per 110 pixels and one Y tick per 50, never fewer than two.
    const double xStep = TickStep(across, std::max(2, static_cast<int>(frame.Plot.width() / 110)));
    const double yStep = TickStep(up, std::max(2, static_cast<int>(frame.Plot.height() / 50)));
    // Ticks start at the first multiple of the step at or past the left edge, so they fall on
    // round values.
    for (double x = std::ceil(frame.Left / xStep) * xStep; x <= frame.Left + across; x += xStep) {
        const double px = frame.Plot.left() + (x - frame.Left) * frame.Scale;
        painter.drawLine(QPointF(px, frame.Plot.bottom()), QPointF(px, frame.Plot.bottom() + 4));
        const QString text = TickText(x, xStep);
        const double w = metrics.horizontalAdvance(text);
        // The label is centred under its tick but clamped to stay inside the widget horizontally.
        painter.drawText(
            QPointF(std::clamp(px - w / 2, 0.0, width() - w), frame.Plot.bottom() + 4 + metrics.ascent()),
            text);
    }
    for (double y = std::ceil(frame.Bottom / yStep) * yStep; y <= frame.Bottom + up; y += yStep) {
        const double py = frame.Plot.bottom() - (y - frame.Bottom) * frame.Scale;
        painter.drawLine(QPointF(frame.Plot.left() - 4, py), QPointF(frame.Plot.left(), py));
        const QString text = TickText(y, yStep);
        // Y labels end 6 pixels left of the plot and are lowered by half the ascent to sit level
        // with their ticks.
        painter.drawText(
            QPointF(frame.Plot.left() - 6 - metrics.horizontalAdvance(text), py + metrics.ascent() / 2.0),
            text);
    }
    if (!units_.isEmpty()) {
        const double w = metrics.horizontalAdvance(units_);
        painter.drawText(QPointF(frame.Plot.right() - w - 4, frame.Plot.top() + metrics.ascent() + 2),
                         units_);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.Plot);
}

void PointCloudView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
    } else {
        painter.drawImage(QPointF(0, 0), image_);
    }
    if (count_ > 0) {
        DrawAxes(painter, FrameOf(Target()));
    }
    if (picked_) {
        const QPointF at = WidgetPoint(pick_.x(), pick_.y());
        // After a zoom or pan the picked point may lie outside the plot; then no ring is drawn.
        if (FrameOf(Target()).Plot.contains(at)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Text), 2));
            painter.drawEllipse(at, 6, 6);
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PointCloudView::wheelEvent(QWheelEvent* event) {
    if (count_ == 0) {
        return;
    }
    const Frame frame = FrameOf(Target());
    // The point under the pointer stays where it is; one notch is a quarter nearer or farther.
    const double factor = std::pow(1.25, -event->angleDelta().y() / 120.0);
    const QPointF at = event->position();
    // The plane's point under the pointer, by inverting the frame's mapping.
    const double x = frame.Left + (at.x() - frame.Plot.left()) / frame.Scale;
    const double y = frame.Bottom + (frame.Plot.bottom() - at.y()) / frame.Scale;
    // The part fitted to the plot changes by the same factor and shift as what the plot shows.
    const QRectF target = Target();
    shown_ = QRectF(x - (x - target.left()) * factor, y - (y - target.top()) * factor,
                    target.width() * factor, target.height() * factor);
    Redraw();
    event->accept();
}

void PointCloudView::mousePressEvent(QMouseEvent* event) {
    // A press only arms the drag; both drags and clicks end in mouseReleaseEvent.
    if (event->button() == Qt::LeftButton && count_ > 0) {
        dragging_ = true;
        dragFrom_ = event->position();
        pressedAt_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PointCloudView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        return;
    }
    const Frame frame = FrameOf(Target());
    const QPointF moved = event->position() - dragFrom_;
    // The anchor moves with each event, so each move pans only by its own step.
    dragFrom_ = event->position();
    const QRectF target = Target();
    // The plane follows the hand: right is smaller X, down is larger Y.
    shown_ = target.translated(-moved.x() / frame.Scale, moved.y() / frame.Scale);
    Redraw();
}

void PointCloudView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        return;
    }
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // A press and release in one place is a click, not a drag.
    if ((event->position() - pressedAt_).manhattanLength() > 3) {
        return;
    }
    // Only a click that finds a point moves the ring and emits; a click on empty space leaves an
    // earlier pick ringed.
    std::uint32_t id = 0;
    QPointF where;
    if (PointNear(event->position(), id, where)) {
        picked_ = true;
        pick_ = where;
        update();
        emit PointClicked(id);
    }
}

void PointCloudView::mouseDoubleClickEvent(QMouseEvent*) {
    ShowAll();
}

void PointCloudView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image is rebuilt at the new size only when there are points to draw.
    if (count_ > 0) {
        Redraw();
    }
}

} // namespace qeltraq::wizard
