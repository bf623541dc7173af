#include "drawing/painter_canvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace kvorlan {

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(QBrush(brushColor_));
    applyPen();
}

void PainterCanvas::applyPen()
{
    Qt::PenStyle style = Qt::SolidLine;
    switch (penStyle_) {
    case PenStyle::Solid: style = Qt::SolidLine; break;
    case PenStyle::Dash: style = Qt::DashLine; break;
    case PenStyle::Dot: style = Qt::DotLine; break;
    case PenStyle::DashDot: style = Qt::DashDotLine; break;
    case PenStyle::DashDotDot: style = Qt::DashDotDotLine; break;
    case PenStyle::Clear: style = Qt::NoPen; break;
    }
    // Dotted and dashed lines are only drawn one unit wide, as on the screen canvas.
    const int width = (style == Qt::SolidLine || style == Qt::NoPen) ? penWidth_ : 1;
    QPen pen(penColor_, width <= 1 ? 0 : width, style, Qt::SquareCap, Qt::MiterJoin);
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
    font.setPointSize(points);
    painter_.setFont(font);
}

void PainterCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    if (brushClear_)
        return;
    painter_.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), brushColor_);
}

void PainterCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void PainterCanvas::lineTo(int x, int y)
{
    painter_.drawLine(position_, QPoint(x, y));
    position_ = QPoint(x, y);
}

void PainterCanvas::polygon(const std::array<QPoint, 4>& points) { painter_.drawPolygon(points.data(), 4); }

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    const QFontMetrics metrics = painter_.fontMetrics();
    if (!brushClear_)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), brushColor_);
    painter_.save();
    painter_.setPen(QPen(Qt::black));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
}

int PainterCanvas::textWidth(const QString& text) { return painter_.fontMetrics().horizontalAdvance(text); }

void PainterCanvas::drawImage(int x, int y, const QImage& image) { painter_.drawImage(QPoint(x, y), image); }

QImage blankPicture(int width, int height)
{
    QImage image(width < 1 ? 1 : width, height < 1 ? 1 : height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace kvorlan
