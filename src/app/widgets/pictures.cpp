/*
 * Paints the toolbar-style icons and the small curve picture with QPainter calls. Each picture is
 * a lambda that draws in logical coordinates, with y growing downwards; drawn() supplies the
 * pixmap and the painter, and turns the result into a high-density pixmap. The shapes several
 * icons share have helpers of their own, which set the pen and brush they need and leave them
 * changed for whatever is painted next. The functions keep no state, so each call paints anew.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kIcon = 16;

// A 16x16 picture drawn at twice that size, so that it stays sharp on dense screens.
template <typename Draw> QPixmap drawn(Draw draw, int width = kIcon, int height = kIcon) {
    QPixmap pixmap(width * 2, height * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    draw(painter);
    painter.end();
    // Set only after painting: a painter opened on a pixmap that already has ratio 2 would scale
    // by itself, and with scale(2, 2) on top the picture would come out four times as large. A
    // 16x16 icon thus has 32x32 pixels and still measures 16x16 in a layout.
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

QPen pen(const QColor &color, qreal width = 1.2) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded corner: the file.
void sheet(QPainter &p, const QColor &fill) {
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13.5, 5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(pen(QColor(0x55, 0x5a, 0x64)));
    p.setBrush(fill);
    p.drawPath(path);
}

// An arrow from `from` to `to`, the head at `to`.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color) {
    p.setPen(pen(color, 2.0));
    p.drawLine(from, to);
    // The unit vector along the arrow, so `from` and `to` must differ or this divides by zero.
    // From (9, 10.5) to (3.5, 10.5) it is (-1, 0): the tip lands at (2, 10.5), 1.5 beyond `to`,
    // and the back corners at (6.5, 7.5) and (6.5, 13.5).
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    QPolygonF head;
    head << to + direction * 1.5 << to - direction * 3 + normal * 3
         << to - direction * 3 - normal * 3;
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// The instrument: a small box with a display.
void instrument(QPainter &p) {
    p.setPen(pen(QColor(0x3c, 0x46, 0x50)));
    p.setBrush(QColor(0xd8, 0xdc, 0xe2));
    p.drawRoundedRect(QRectF(8.5, 6.5, 7, 8), 1, 1);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(10, 8, 4, 2.5));
}
} // namespace

namespace Pictures {
QIcon open() {
    return QIcon(drawn([](QPainter &p) {
        p.setPen(pen(QColor(0x8a, 0x62, 0x10)));
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1, 1);
        QPolygonF flap;
        flap << QPointF(1.5, 13.5) << QPointF(4, 7) << QPointF(15, 7) << QPointF(13, 13.5);
        p.setBrush(QColor(0xfb, 0xd8, 0x7a));
        p.drawPolygon(flap);
    }));
}

QIcon save() {
    return QIcon(drawn([](QPainter &p) {
        p.setPen(pen(QColor(0x1f, 0x3a, 0x68)));
        p.setBrush(QColor(0x3f, 0x6f, 0xc0));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(QColor(0xf4, 0xf6, 0xfa));
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(0xdd, 0xe4, 0xf0));
        p.drawRect(QRectF(3.5, 9, 9, 5.5));
    }));
}

QIcon read() {
    return QIcon(drawn([](QPainter &p) {
        sheet(p, QColor(0xfa, 0xfa, 0xfa));
        instrument(p);
        arrow(p, QPointF(9, 10.5), QPointF(3.5, 10.5), QColor(0x1e, 0x6b, 0xd6));
    }));
}

QIcon write() {
    return QIcon(drawn([](QPainter &p) {
        sheet(p, QColor(0xfa, 0xfa, 0xfa));
        instrument(p);
        arrow(p, QPointF(2.5, 10.5), QPointF(8, 10.5), QColor(0xd3, 0x5a, 0x10));
    }));
}

QIcon add() {
    return QIcon(drawn([](QPainter &p) {
        // The round caps add half the pen's width at each end, so lines from 3 to 13 cover 1.5 to
        // 14.5 of the 16 units.
        p.setPen(pen(QColor(0x2e, 0x7d, 0x32), 3));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    }));
}

QIcon remove() {
    return QIcon(drawn([](QPainter &p) {
        p.setPen(pen(QColor(0xc6, 0x28, 0x28), 3));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }));
}

QIcon apply() {
    auto tick = [](const QColor &color) {
        return drawn([color](QPainter &p) {
            p.setPen(pen(color, 2.6));
            p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        });
    };
    QIcon icon(tick(QColor(0x2e, 0x7d, 0x32)));
    // Without a pixmap for the disabled mode, QIcon would derive one from the green tick.
    icon.addPixmap(tick(QColor(0xa0, 0xa4, 0xaa)), QIcon::Disabled);
    return icon;
}

QPixmap cellPicture(const std::vector<std::optional<double>> &values) {
    return drawn(
        [&values](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xfd, 0xfd, 0xf6));
            p.drawRect(QRectF(0.5, 0.5, 47, 31));
            p.setPen(QPen(QColor(0xb9, 0xd3, 0xe6), 0.6));
            for (int x = 6; x < 48; x += 6)
                p.drawLine(QPointF(x + 0.5, 1), QPointF(x + 0.5, 31));
            for (int y = 5; y < 32; y += 5)
                p.drawLine(QPointF(1, y + 0.5), QPointF(47, y + 0.5));
            p.setPen(QPen(QColor(0x70, 0x78, 0x84), 1));
            // Without this the frame would fill its inside and cover the grid. The brush stays off
            // for the curve too, since drawPath would otherwise fill the area the path encloses.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, 47, 31));
            double low = 0;
            double high = 0;
            bool any = false;
            for (const std::optional<double> &value : values) {
                if (!value)
                    continue;
                // The first value present sets both bounds, so the initial zeros never widen the
                // range: 5 and 7 give 5 to 7, not 0 to 7.
                low = any ? std::min(low, *value) : *value;
                high = any ? std::max(high, *value) : *value;
                any = true;
            }
            // Left to right over the range, high values at the top; broken where not finite.
            const double span = high - low;
            // The tolerance grows with the highest value but is never below 1e-9; at 1000 it is
            // 1e-6. Rounding noise in a constant curve is therefore not stretched to full height,
            // and the division by span below is skipped when span is zero, as it is when no value
            // is present.
            const bool level = !(span > 1e-9 * std::max(1.0, std::abs(high)));
            QPainterPath curve;
            bool drawing = false;
            // A single value has no spacing, and the step below would divide zero by zero, so
            // fewer than two values leave the grid empty.
            for (size_t i = 0; i < values.size() && values.size() > 1; ++i) {
                if (!values[i]) {
                    drawing = false;
                    continue;
                }
                // Gaps keep their share of the width, because x comes from the index. Three values
                // stand at 3, 24 and 45.
                const double x = 3 + 42.0 * static_cast<double>(i) / (values.size() - 1);
                // The lowest value lies at 27 and the highest at 5; with a range of 2 to 4, a
                // value of 3 gives 27 - 22 * 0.5 = 16, the height a level curve also gets.
                const double y = level ? 16 : 27 - 22 * (*values[i] - low) / span;
                if (drawing)
                    curve.lineTo(x, y);
                else
                    curve.moveTo(x, y);
                drawing = true;
            }
            p.setPen(pen(QColor(0xc6, 0x28, 0x28), 2));
            p.drawPath(curve);
        },
        48, 32);
}
} // namespace Pictures
