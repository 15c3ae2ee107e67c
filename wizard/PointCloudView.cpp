#include "wizard/PointCloudView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace qeltraq::wizard {

PointCloudView::PointCloudView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pointCloud"));
    setMinimumSize(160, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor PointCloudView::BoroughColour(int borough) {
    // Five colours told apart also by readers with the common colour-vision deficiencies, and grey for none.
    static const std::array<QColor, 6> colours = {QColor(0x88, 0x88, 0x88), QColor(0x00, 0x72, 0xB2),
                                                  QColor(0xE6, 0x9F, 0x00), QColor(0x00, 0x9E, 0x73),
                                                  QColor(0xCC, 0x79, 0xA7), QColor(0xD5, 0x5E, 0x00)};
    return colours.at(borough >= 0 && borough <= 5 ? static_cast<std::size_t>(borough) : 0);
}

void PointCloudView::Clear() {
    for (std::vector<Point>& points : byBorough_) {
        points.clear();
        points.shrink_to_fit();
    }
    bounds_ = QRectF();
    count_ = 0;
    image_ = QImage();
    update();
}

void PointCloudView::Add(const std::vector<gis::ResultPoint>& points) {
    for (const gis::ResultPoint& p : points) {
        const int borough = p.Borough >= 1 && p.Borough <= 5 ? p.Borough : 0;
        byBorough_[static_cast<std::size_t>(borough)].push_back(
            {static_cast<float>(p.X), static_cast<float>(p.Y)});
        // Kept by hand: QRectF::united ignores empty rectangles, and a point is one.
        if (count_ == 0) {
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
    image_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(palette().color(QPalette::Base));
    if (count_ > 0 && image_.width() >= 2 && image_.height() >= 2) {
        // Each point is a 2 x 2 block of pixels written straight into the image: QPainter::drawPoints with a
        // two-pixel pen takes half a second per million points, too long a stop for the window.
        constexpr double margin = 8;
        const double width = image_.width();
        const double height = image_.height();
        const double w = std::max(bounds_.width(), 1e-9);
        const double h = std::max(bounds_.height(), 1e-9);
        // One scale for both axes, so the city keeps its shape; north up.
        const double scale = std::min((width - 2 * margin * ratio) / w, (height - 2 * margin * ratio) / h);
        const double left = (width - w * scale) / 2;
        const double top = (height - h * scale) / 2;
        const int maxX = image_.width() - 2;
        const int maxY = image_.height() - 2;
        for (std::size_t b = 0; b < byBorough_.size(); ++b) {
            const QRgb colour = BoroughColour(static_cast<int>(b)).rgba();
            for (const Point& p : byBorough_[b]) {
                const int x = std::clamp(static_cast<int>(left + (p.X - bounds_.left()) * scale), 0, maxX);
                const int y = std::clamp(static_cast<int>(top + (bounds_.bottom() - p.Y) * scale), 0, maxY);
                auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
                auto* next = reinterpret_cast<QRgb*>(image_.scanLine(y + 1));
                row[x] = row[x + 1] = next[x] = next[x + 1] = colour;
            }
        }
    }
    update();
}

void PointCloudView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
    } else {
        painter.drawImage(QPointF(0, 0), image_);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PointCloudView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (count_ > 0) {
        Redraw();
    }
}

} // namespace qeltraq::wizard
