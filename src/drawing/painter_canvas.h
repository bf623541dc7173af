// Canvas over a QPainter: draws on a QImage (the picture boxes, the clipboard)
// or on a PDF page.
//
// The pen behaves like the screen canvas the drawings were designed on: a line
// one unit wide leaves out its end point; a wider solid line is centred on its
// path and squared off half its width beyond each end; a dotted line is one
// unit wide, three units drawn and three left; text is black on a box of the
// brush colour (no box with a clear brush). The font is DejaVu Sans at 8 points
// until setFontSize, so the window and the headless command draw the same
// picture whatever the desktop's own font is. Coordinates far outside the
// device (a sheet that runs past the picture's bottom by kilometres) are
// clipped here, before they reach Qt's fixed-point rasteriser. On a PDF page
// every line is at least one unit (1/100 inch) wide.
#pragma once

#include "drawing/canvas.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>

namespace kvorlan {

class PainterCanvas : public Canvas {
public:
    // painter must be active for the lifetime of this canvas.
    explicit PainterCanvas(QPainter& painter);

    void setPenWidth(int width) override;
    void setPenStyle(PenStyle style) override;
    void setPenColor(const QColor& color) override;
    void setBrushColor(const QColor& color) override;
    void setBrushClear() override;
    void setFontSize(int points) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void polygon(const std::array<QPoint, 4>& points) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    void drawImage(int x, int y, const QImage& image) override;
    QPoint penPosition() const override { return position_; }

    // Narrows the font to percent of its normal width (100: normal), keeping
    // its height; a narrow face of the family is used where one is installed.
    void setFontStretch(int percent);

private:
    void applyPen();

    QPainter& painter_;
    QRect device_;
    bool vectorPage_ = false;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    QColor penColor_ = Qt::black;
    QColor brushColor_ = Qt::white;
    bool brushClear_ = false;
    QPoint position_;
};

// The typeface of every picture and document (Latin and Cyrillic letters).
QString drawingFontFamily();

// A white image of the given size, the empty picture of a picture box.
QImage blankPicture(int width, int height);

} // namespace kvorlan
