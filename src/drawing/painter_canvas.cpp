#include "drawing/painter_canvas.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kvorlan {
namespace {

// Beyond this many units from the device a line is cut back to it. Well inside
// the range Qt rasterises exactly, and far enough out that no cap or dash
// phase of the visible part changes.
constexpr double kFar = 1 << 16;

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing
// of it lies inside.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

} // namespace

QString drawingFontFamily() { return QStringLiteral("DejaVu Sans"); }

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter)
{
    const QPaintDevice* device = painter_.device();
    device_ = device ? QRect(0, 0, device->width(), device->height()) : QRect(0, 0, 1 << 20, 1 << 20);
    // On a PDF page a line one unit wide is 1/100 inch, not the printer's finest hairline.
    vectorPage_ = painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Pdf;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(QBrush(brushColor_));
    QFont font(drawingFontFamily());
    font.setPointSize(8);
    painter_.setFont(font);
    applyPen();
}

void PainterCanvas::applyPen()
{
    QPen pen;
    pen.setColor(penColor_);
    switch (penStyle_) {
    case PenStyle::Solid: pen.setStyle(Qt::SolidLine); break;
    case PenStyle::Clear: pen.setStyle(Qt::NoPen); break;
    // Cosmetic patterns in whole units, as the screen canvas draws them.
    case PenStyle::Dash: pen.setDashPattern({18, 6}); break;
    case PenStyle::Dot: pen.setDashPattern({3, 3}); break;
    case PenStyle::DashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case PenStyle::DashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    }
    // Only solid lines are drawn wider than one unit.
    const bool wide = penWidth_ > 1 && (penStyle_ == PenStyle::Solid || penStyle_ == PenStyle::Clear);
    if (vectorPage_) {
        pen.setWidth(wide ? penWidth_ : 1);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (wide) {
        pen.setWidth(penWidth_);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        // Cosmetic, and a flat cap leaves the end point out.
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter_.setPen(pen);
}

void PainterCanvas::setPenWidth(int width)
{
    penWidth_ = width < 1 ? 1 : width;
    applyPen();
}

void PainterCanvas::setPenStyle(PenStyle style)
{
    penStyle_ = style;
    applyPen();
}

void PainterCanvas::setPenColor(const QColor& color)
{
    penColor_ = color;
    applyPen();
}

void PainterCanvas::setBrushColor(const QColor& color)
{
    brushColor_ = color;
    brushClear_ = false;
    painter_.setBrush(QBrush(color));
}

void PainterCanvas::setBrushClear()
{
    brushClear_ = true;
    painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::setFontSize(int points)
{
    QFont font = painter_.font();
    font.setPointSize(std::clamp(points, 1, 1000));
    painter_.setFont(font);
}

void PainterCanvas::setFontStretch(int percent)
{
    QFont font = painter_.font();
    font.setStretch(std::clamp(percent, 50, 200));
    painter_.setFont(font);
}

void PainterCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    if (brushClear_)
        return;
    // Cut to the device in 64 bits, so no corner of a huge rectangle wraps.
    const qint64 left = std::max<qint64>(x1, device_.left()), top = std::max<qint64>(y1, device_.top());
    const qint64 right = std::min<qint64>(x2, qint64(device_.right()) + 1);
    const qint64 bottom = std::min<qint64>(y2, qint64(device_.bottom()) + 1);
    if (right > left && bottom > top)
        painter_.fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), brushColor_);
}

void PainterCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void PainterCanvas::lineTo(int x, int y)
{
    const QPoint from = position_;
    position_ = QPoint(x, y);
    const QRectF near = QRectF(device_).adjusted(-kFar, -kFar, kFar, kFar);
    if (near.contains(from) && near.contains(position_)) {
        painter_.drawLine(from, position_);
        return;
    }
    QPointF a = from, b = position_;
    if (clipSegment(a, b, near))
        painter_.drawLine(QLineF(a, b));
}

void PainterCanvas::polygon(const std::array<QPoint, 4>& points) { painter_.drawPolygon(points.data(), 4); }

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    // Far-off texts are left out before their box could wrap around.
    if (std::abs(qint64(x)) > (1 << 24) || std::abs(qint64(y)) > (1 << 24))
        return;
    const QFontMetrics metrics = painter_.fontMetrics();
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (!box.intersects(device_))
        return;
    if (!brushClear_)
        painter_.fillRect(box, brushColor_);
    painter_.save();
    painter_.setPen(QPen(Qt::black));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
}

int PainterCanvas::textWidth(const QString& text) { return painter_.fontMetrics().horizontalAdvance(text); }

void PainterCanvas::drawImage(int x, int y, const QImage& image)
{
    // Line drawings: a PDF page keeps them lossless instead of JPEG-compressing them.
    painter_.setRenderHint(QPainter::LosslessImageRendering, true);
    painter_.drawImage(QPoint(x, y), image);
}

QImage blankPicture(int width, int height)
{
    QImage image(width < 1 ? 1 : width, height < 1 ? 1 : height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace kvorlan
