// The drawing surface every picture of the program is drawn on: the blank in
// the main window, the pallet scheme, the clipboard picture and the PDF pages.
// Coordinates are whole units (pixels, or 1/100 inch on a PDF page), origin at
// the top-left corner, y growing downward.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>

class QPainter;

namespace kvorlan {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPenWidth(int width) = 0;
    virtual void setPenStyle(PenStyle style) = 0;
    virtual void setPenColor(const QColor& color) = 0;
    // A solid brush of this colour: fills and the box behind texts.
    virtual void setBrushColor(const QColor& color) = 0;
    // No brush: texts are drawn on a transparent background.
    virtual void setBrushClear() = 0;
    // Font size in points (the default font is the canvas's own).
    virtual void setFontSize(int points) = 0;

    // Fills the rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded.
    virtual void fillRect(int x1, int y1, int x2, int y2) = 0;
    virtual void moveTo(int x, int y) = 0;
    // A line from the current position to (x, y), which becomes the current
    // position; the end point itself is not painted.
    virtual void lineTo(int x, int y) = 0;
    // A closed four-point polygon outlined with the pen and filled with the brush.
    virtual void polygon(const std::array<QPoint, 4>& points) = 0;
    // A text with its top-left corner at (x, y).
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual int textWidth(const QString& text) = 0;
    // A picture at its own size, its top-left corner at (x, y).
    virtual void drawImage(int x, int y, const QImage& image) = 0;

    virtual QPoint penPosition() const = 0;
};

} // namespace kvorlan
