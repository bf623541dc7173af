#include "drawing/blank_dxf.h"

#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace kvorlan {
namespace {

// Numbers with '.', up to six decimals, no trailing zeros, never "-0".
QByteArray number(double v)
{
    if (!std::isfinite(v))
        v = 0;
    QByteArray s = QByteArray::number(v, 'f', 6);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.append('0');
    }
    if (s == "-0.0")
        s = "0.0";
    return s;
}

// Printable ASCII only: anything else becomes '?'.
QByteArray ascii(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        out.append(u >= 0x20 && u < 0x7f ? char(u) : '?');
    }
    return out;
}

class DxfOut {
public:
    void pair(int code, const QByteArray& value)
    {
        bytes_ += QByteArray::number(code).rightJustified(3, ' ');
        bytes_ += "\r\n";
        bytes_ += value;
        bytes_ += "\r\n";
    }
    void pair(int code, int value) { pair(code, QByteArray::number(value)); }
    void real(int code, double value) { pair(code, number(value)); }
    void point(int code, double x, double y)
    {
        real(code, x);
        real(code + 10, y);
        real(code + 20, 0);
    }
    void section(const char* name)
    {
        pair(0, "SECTION");
        pair(2, name);
    }
    void endSection() { pair(0, "ENDSEC"); }
    void table(const char* name, int count)
    {
        pair(0, "TABLE");
        pair(2, name);
        pair(70, count);
    }
    void endTable() { pair(0, "ENDTAB"); }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

struct Layer {
    const char* name;
    int colour;
    const char* linetype;
};
// Cut in the drawing colour, crease in red, annotations in green.
constexpr Layer kLayers[] = {
    {"0", 7, "CONTINUOUS"},
    {"CUT", 7, "CONTINUOUS"},
    {"CREASE", 1, "DASHED"},
    {"ANNOTATION", 3, "CONTINUOUS"},
};

// Dashes of 6 mm with gaps of 3 mm.
constexpr double kDash = 6, kGap = 3;

// A text's width as CAD fonts set it, roughly, for the drawing's extent.
double textWidth(const BlankText& t) { return 0.8 * kBlankTextHeight * double(t.text.size()); }

} // namespace

QByteArray blankDxf(const BlankGeometry& g)
{
    const double height = g.size.height();
    // y upward, the blank's bottom edge on the x axis.
    const auto flip = [height](double y) { return height - y; };

    // The extent of everything drawn, in the file's coordinates.
    double minX = 0, minY = 0, maxX = g.size.width(), maxY = height;
    const auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const auto* list : {&g.marks, &g.dimensions}) {
        for (const QLineF& line : *list) {
            take(line.x1(), flip(line.y1()));
            take(line.x2(), flip(line.y2()));
        }
    }
    for (const BlankText& t : g.texts) {
        const double w = textWidth(t);
        const double left = t.align == BlankText::Left ? t.at.x() : t.align == BlankText::Centre ? t.at.x() - w / 2
                                                                                                 : t.at.x() - w;
        take(left, flip(t.at.y()));
        take(left + w, flip(t.at.y()) - kBlankTextHeight);
    }

    DxfOut out;
    out.pair(999, "Kvorlan blank: 1 drawing unit = 1 millimetre, scale 1:1");

    out.section("HEADER");
    out.pair(9, "$ACADVER");
    out.pair(1, "AC1009");
    out.pair(9, "$INSBASE");
    out.point(10, 0, 0);
    out.pair(9, "$EXTMIN");
    out.point(10, minX, minY);
    out.pair(9, "$EXTMAX");
    out.point(10, maxX, maxY);
    out.pair(9, "$LIMMIN");
    out.real(10, minX);
    out.real(20, minY);
    out.pair(9, "$LIMMAX");
    out.real(10, maxX);
    out.real(20, maxY);
    out.pair(9, "$LUNITS"); // decimal
    out.pair(70, 2);
    out.pair(9, "$LUPREC");
    out.pair(70, 2);
    out.pair(9, "$LTSCALE");
    out.real(40, 1);
    out.endSection();

    out.section("TABLES");
    out.table("LTYPE", 2);
    out.pair(0, "LTYPE");
    out.pair(2, "CONTINUOUS");
    out.pair(70, 0);
    out.pair(3, "Solid line");
    out.pair(72, 65);
    out.pair(73, 0);
    out.real(40, 0);
    out.pair(0, "LTYPE");
    out.pair(2, "DASHED");
    out.pair(70, 0);
    out.pair(3, "Dashed __ __ __ __");
    out.pair(72, 65);
    out.pair(73, 2);
    out.real(40, kDash + kGap);
    out.real(49, kDash);
    out.real(49, -kGap);
    out.endTable();
    out.table("LAYER", int(std::size(kLayers)));
    for (const Layer& layer : kLayers) {
        out.pair(0, "LAYER");
        out.pair(2, layer.name);
        out.pair(70, 0);
        out.pair(62, layer.colour);
        out.pair(6, layer.linetype);
    }
    out.endTable();
    out.table("STYLE", 1);
    out.pair(0, "STYLE");
    out.pair(2, "STANDARD");
    out.pair(70, 0);
    out.real(40, 0);
    out.real(41, 1);
    out.real(50, 0);
    out.pair(71, 0);
    out.real(42, kBlankTextHeight);
    out.pair(3, "txt");
    out.pair(4, "");
    out.endTable();
    out.endSection();

    out.section("BLOCKS");
    out.endSection();

    out.section("ENTITIES");
    const auto lines = [&](const std::vector<QLineF>& list, const char* layer) {
        for (const QLineF& line : list) {
            out.pair(0, "LINE");
            out.pair(8, layer);
            out.point(10, line.x1(), flip(line.y1()));
            out.point(11, line.x2(), flip(line.y2()));
        }
    };
    lines(g.cuts, "CUT");
    lines(g.creases, "CREASE");
    lines(g.marks, "ANNOTATION");
    lines(g.dimensions, "ANNOTATION");
    for (const BlankText& t : g.texts) {
        const double x = t.at.x(), y = flip(t.at.y());
        out.pair(0, "TEXT");
        out.pair(8, "ANNOTATION");
        // The first point is where a reader that ignores the alignment puts
        // the text's baseline start; the alignment point below is the one kept.
        const double w = textWidth(t);
        const double left = t.align == BlankText::Left ? x : t.align == BlankText::Centre ? x - w / 2 : x - w;
        out.point(10, left, y - kBlankTextHeight);
        out.real(40, kBlankTextHeight);
        out.pair(1, ascii(t.text));
        out.pair(7, "STANDARD");
        out.pair(72, t.align == BlankText::Left ? 0 : t.align == BlankText::Centre ? 1 : 2);
        out.point(11, x, y);
        out.pair(73, 3); // top
    }
    out.endSection();
    out.pair(0, "EOF");
    return out.take();
}

bool saveBlankDxf(const QString& fileName, const BlankGeometry& geometry, QString* error)
{
    return writeFileAtomically(fileName, blankDxf(geometry), error);
}

bool exportBlankDxf(const BlankGeometry& geometry)
{
    const std::optional<QString> fileName =
        platform().askSaveFileName(QStringLiteral("Развертка.dxf"), QStringLiteral("DXF (*.dxf)"));
    if (!fileName)
        return false;
    QString error;
    if (!saveBlankDxf(*fileName, geometry, &error)) {
        platform().showMessage(
            msg(MsgCannotWriteFile).arg(QDir::toNativeSeparators(*fileName), error),
            MessageKind::Error);
        return false;
    }
    return true;
}

} // namespace kvorlan
