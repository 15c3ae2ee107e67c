#include "wizard/PointCloudView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace qeltraq::wizard {

PointCloudView::PointCloudView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pointCloud"));
    setMinimumSize(200, 160);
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
    for (std::vector<QPointF>& points : byBorough_) {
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
        byBorough_[static_cast<std::size_t>(borough)].emplace_back(p.X, p.Y);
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
    if (count_ > 0) {
        QPainter painter(&image_);
        constexpr qreal margin = 8;
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(size())).adjusted(margin, margin, -margin, -margin);
        // One scale for both axes, so the city keeps its shape; north up.
        const qreal w = std::max<qreal>(bounds_.width(), 1e-9);
        const qreal h = std::max<qreal>(bounds_.height(), 1e-9);
        const qreal scale = std::min(area.width() / w, area.height() / h);
        const QPointF centre = area.center();
        QTransform transform;
        transform.translate(centre.x(), centre.y());
        transform.scale(scale, -scale);
        transform.translate(-bounds_.center().x(), -bounds_.center().y());
        painter.setTransform(transform);
        for (std::size_t b = 0; b < byBorough_.size(); ++b) {
            QPen pen(BoroughColour(static_cast<int>(b)), 2);
            pen.setCosmetic(true); // two pixels whatever the scale
            painter.setPen(pen);
            const std::vector<QPointF>& points = byBorough_[b];
            // In slices, as the painter takes a count of int.
            constexpr std::size_t slice = 1 << 20;
            for (std::size_t i = 0; i < points.size(); i += slice) {
                painter.drawPoints(points.data() + i, static_cast<int>(std::min(slice, points.size() - i)));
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
