// A canvas that records every operation as a line of text, for tests that
// check the coordinates, styles and texts of a drawing.
#pragma once

#include "drawing/canvas.h"

#include <QStringList>

namespace kvorlan {

class RecordingCanvas : public Canvas {
public:
    // Text widths are taken as charWidth units per character.
    explicit RecordingCanvas(int charWidth = 7) : charWidth_(charWidth) {}

    void setPenWidth(int width) override { add(QStringLiteral("penWidth %1").arg(width)); }
    void setPenStyle(PenStyle style) override { add(QStringLiteral("penStyle %1").arg(int(style))); }
    void setPenColor(const QColor& color) override { add(QStringLiteral("penColor %1").arg(color.name())); }
    void setBrushColor(const QColor& color) override { add(QStringLiteral("brush %1").arg(color.name())); }
    void setBrushClear() override { add(QStringLiteral("brushClear")); }
    void setFontSize(int points) override { add(QStringLiteral("fontSize %1").arg(points)); }
    void fillRect(int x1, int y1, int x2, int y2) override
    {
        add(QStringLiteral("fillRect %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2));
    }
    void moveTo(int x, int y) override
    {
        position_ = QPoint(x, y);
        add(QStringLiteral("moveTo %1 %2").arg(x).arg(y));
    }
    void lineTo(int x, int y) override
    {
        position_ = QPoint(x, y);
        add(QStringLiteral("lineTo %1 %2").arg(x).arg(y));
    }
    void polygon(const std::array<QPoint, 4>& p) override
    {
        add(QStringLiteral("polygon %1 %2 %3 %4 %5 %6 %7 %8")
                .arg(p[0].x()).arg(p[0].y()).arg(p[1].x()).arg(p[1].y())
                .arg(p[2].x()).arg(p[2].y()).arg(p[3].x()).arg(p[3].y()));
    }
    void textOut(int x, int y, const QString& text) override
    {
        add(QStringLiteral("textOut %1 %2 %3").arg(x).arg(y).arg(text));
    }
    int textWidth(const QString& text) override { return int(text.size()) * charWidth_; }
    void drawImage(int x, int y, const QImage& image) override
    {
        add(QStringLiteral("drawImage %1 %2 %3x%4").arg(x).arg(y).arg(image.width()).arg(image.height()));
    }
    QPoint penPosition() const override { return position_; }

    const QStringList& operations() const { return ops_; }
    void clear() { ops_.clear(); }

private:
    void add(const QString& op) { ops_.append(op); }

    int charWidth_;
    QPoint position_;
    QStringList ops_;
};

} // namespace kvorlan
