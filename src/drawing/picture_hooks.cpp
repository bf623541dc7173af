#include "drawing/picture_hooks.h"

#include "drawing/painter_canvas.h"

#include <QPainter>

namespace kvorlan {

PictureHooks::PictureHooks(QSize size) : picture_(blankPicture(size.width(), size.height())) {}

void PictureHooks::drawBox(const BoxBlank& blank)
{
    {
        QPainter painter(&picture_);
        PainterCanvas canvas(painter);
        // A solid white brush, a black pen and a white picture, then the blank.
        canvas.setBrushColor(Qt::white);
        canvas.setPenColor(Qt::black);
        canvas.fillRect(0, 0, picture_.width(), picture_.height());
        lastBox_ = my_paint(canvas, picture_.size(), blank.L, blank.B, blank.W, blank.H, blank.c, blank.f, 1);
    }
    lastBlank_ = blankGeometryOf(blank);
    if (lastBox_->restoreWindow)
        restoreWindow();
}

void PictureHooks::drawSheet(long double L, long double B)
{
    QPainter painter(&picture_);
    PainterCanvas canvas(painter);
    canvas.setBrushColor(Qt::white);
    canvas.setPenColor(Qt::black);
    canvas.fillRect(0, 0, picture_.width(), picture_.height());
    my_zag(canvas, picture_.size(), L, B);
    lastBlank_ = sheetGeometry(L, B);
}

} // namespace kvorlan
