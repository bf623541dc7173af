#include "drawing/blank_drawing.h"
#include "drawing/recording_canvas.h"
#include "settings/message_table.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <climits>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

const QSize kPicture(620, 497);

// Operations for readable expectations.
QStringList seg(int xa, int ya, int xb, int yb)
{
    return {QStringLiteral("moveTo %1 %2").arg(xa).arg(ya), QStringLiteral("lineTo %1 %2").arg(xb).arg(yb)};
}
QStringList slot(int xLeft, int yEdge, int yCrease, int xRight)
{
    return {QStringLiteral("moveTo %1 %2").arg(xLeft).arg(yEdge), QStringLiteral("lineTo %1 %2").arg(xLeft).arg(yCrease),
            QStringLiteral("lineTo %1 %2").arg(xRight).arg(yCrease), QStringLiteral("lineTo %1 %2").arg(xRight).arg(yEdge)};
}
QStringList pen(int width, PenStyle style)
{
    return {QStringLiteral("penWidth %1").arg(width), QStringLiteral("penStyle %1").arg(int(style)),
            QStringLiteral("penColor #000000")};
}
QString text(int x, int y, const char* s) { return QStringLiteral("textOut %1 %2 %3").arg(x).arg(y).arg(QLatin1String(s)); }
QStringList directionMark(int x0, int y0)
{
    return QStringList{QStringLiteral("moveTo %1 %2").arg(x0 + 10).arg(y0 + 10),
                       QStringLiteral("lineTo %1 %2").arg(x0 + 10).arg(y0 + 30),
                       QStringLiteral("lineTo %1 %2").arg(x0 + 30).arg(y0 + 20),
                       QStringLiteral("lineTo %1 %2").arg(x0 + 10).arg(y0 + 10)}
           + seg(x0 + 20, y0 + 15, x0 + 20, y0 + 25);
}

// The texts drawn, in order.
QStringList texts(const QStringList& ops)
{
    QStringList out;
    for (const QString& op : ops)
        if (op.startsWith(u"textOut"))
            out.append(op.section(u' ', 3));
    return out;
}

// Whether run appears in ops as consecutive operations.
bool containsRun(const QStringList& ops, const QStringList& run)
{
    for (qsizetype i = 0; i + run.size() <= ops.size(); ++i)
        if (ops.mid(i, run.size()) == run)
            return true;
    return false;
}

// Every point a line or text is placed at, for checking that a drawing fits.
QRect extentOf(const QStringList& ops)
{
    QRect r;
    for (const QString& op : ops) {
        const QStringList p = op.split(u' ');
        if (p[0] == u"moveTo" || p[0] == u"lineTo" || p[0] == u"textOut")
            r |= QRect(p[1].toInt(), p[2].toInt(), 1, 1);
    }
    return r;
}

} // namespace

TEST(RoundToHalf, RoundsToTheNearestHalfMillimetre)
{
    const struct {
        long double in, out;
    } cases[] = {{102.2L, 102}, {102.25L, 102}, {102.3L, 102.5L}, {102.5L, 102.5L}, {102.7L, 102.5L}, {102.75L, 103},
                 {102.9L, 103}, {0, 0}, {7, 7}, {0.26L, 0.5L}};
    for (const auto& c : cases)
        EXPECT_EQ(roundToHalf(c.in), c.out) << double(c.in);
}

TEST(DimensionText, FourSignificantDigitsWithOneDecimal)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = {{152.5L, "152.5"}, {102, "102.0"}, {0.5L, "0.5"}, {0, "0.0"}, {40, "40.0"},
                 {1052, "1052.0"}, {1234.5L, "1235.0"}, {1235.5L, "1236.0"}, {9999, "9999.0"},
                 // From 10000 mm every whole digit is kept.
                 {9999.5L, "10000.0"}, {12345.5L, "12346.0"}, {50052, "50052.0"}, {4294967294.0L, "4294967294.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(dimensionText(c.value), QLatin1String(c.text)) << double(c.value);
}

TEST(DrawDimensionLine, OpenArrowheadsAtBothEnds)
{
    RecordingCanvas canvas;
    drawDimensionLine(canvas, 1, 60, 241, 156, 241);
    EXPECT_EQ(canvas.operations(), seg(60, 241, 156, 241) + QStringList{QStringLiteral("lineTo 146 243")}
                                       + seg(146, 239, 156, 241) + seg(60, 241, 70, 243) + seg(70, 239, 60, 241));
    canvas.clear();
    drawDimensionLine(canvas, 0, 45, 60, 45, 108);
    EXPECT_EQ(canvas.operations(), seg(45, 60, 45, 108) + QStringList{QStringLiteral("lineTo 47 98")}
                                       + seg(43, 98, 45, 108) + seg(45, 60, 47, 70) + seg(43, 70, 45, 60));
    canvas.clear();
    drawDimensionLine(canvas, 2, 0, 0, 10, 10);
    EXPECT_TRUE(canvas.operations().isEmpty());
}

// The default box 300 x 200 x 100, board 4, glue flap 40, format 2060: scaled
// by 500/1056 to fit the width; every operation in its order.
TEST(MyPaint, DefaultBoxOperationByOperation)
{
    RecordingCanvas canvas; // 7 units per character
    const BlankDrawing drawn = my_paint(canvas, kPicture, 300, 200, 4, 100, 40, 2060, 1);
    EXPECT_EQ(drawn.outcome, BlankDrawing::Drawn);
    EXPECT_TRUE(drawn.restoreWindow);
    EXPECT_DOUBLE_EQ(double(drawn.scale), 500.0 / 1056);
    EXPECT_TRUE(fakePlatform().messages.isEmpty());

    // Creases x = 156, 300, 397, 541; edges y = 60 and 206; flap creases 108
    // and 158; slots 2 wide; the flap 20 wide with its corners 54 in.
    QStringList expected{QStringLiteral("brush #ffffff"), QStringLiteral("fillRect 0 0 620 497"),
                         QStringLiteral("moveTo 0 0")};
    expected += pen(1, PenStyle::Solid);
    expected += directionMark(60, 60);
    expected += QStringLiteral("penWidth 3");
    for (const int y : {206, 60})
        expected += seg(60, y, 155, y) + seg(157, y, 299, y) + seg(301, y, 396, y) + seg(398, y, 541, y);
    expected += seg(60, 60, 60, 206);
    expected += pen(1, PenStyle::Dot);
    expected += seg(60, 108, 541, 108) + seg(60, 158, 541, 158);
    for (const int x : {156, 300, 397, 541})
        expected += seg(x, 108, x, 158);
    expected += pen(3, PenStyle::Solid);
    expected += slot(155, 206, 158, 157) + slot(299, 206, 158, 301) + slot(396, 206, 158, 398);
    expected += seg(541, 206, 541, 158);
    expected += slot(155, 60, 108, 157) + slot(299, 60, 108, 301) + slot(396, 60, 108, 398);
    expected += seg(541, 60, 541, 108);
    expected += seg(541, 108, 561, 114) + seg(541, 158, 561, 152) + QStringList{QStringLiteral("lineTo 561 114")};
    expected += pen(1, PenStyle::Solid);
    // Extension lines.
    for (const int y : {60, 108, 158, 206})
        expected += seg(40, y, 60, y);
    expected += seg(541, 60, 601, 60) + seg(541, 206, 601, 206) + seg(60, 206, 60, 246);
    for (const int x : {156, 300, 397, 541})
        expected += seg(x, 158, x, 246);
    expected += seg(60, 206, 60, 266) + seg(561, 152, 561, 266);
    // Dimension lines: three left, one right, five in the first row, one in the second.
    RecordingCanvas lines;
    drawDimensionLine(lines, 0, 45, 60, 45, 108);
    drawDimensionLine(lines, 0, 45, 108, 45, 158);
    drawDimensionLine(lines, 0, 45, 158, 45, 206);
    drawDimensionLine(lines, 0, 596, 60, 596, 206);
    for (const auto& [a, b] : {std::pair{60, 156}, {156, 300}, {300, 397}, {397, 541}, {541, 561}})
        drawDimensionLine(lines, 1, a, 241, b, 241);
    drawDimensionLine(lines, 1, 60, 261, 561, 261);
    expected += lines.operations();
    // The ten texts; their x follow from the 7-unit characters.
    expected += QStringList{text(90, 226, "202.0"),  text(210, 226, "304.0"), text(331, 226, "204.0"),
                            text(452, 226, "302.0"), text(544, 226, "40"),    text(5, 84, "102.0"),
                            text(5, 133, "104.0"),   text(5, 182, "102.0"),   text(555, 133, "308.0"),
                            text(289, 246, "1052.0")};
    EXPECT_EQ(canvas.operations(), expected);
}

TEST(MyPaint, SmallBoxAtOnePixelPerMillimetre)
{
    RecordingCanvas canvas;
    // Needs 2 * (100 + 60) + 20 = 340 of 500 wide and 110 of 377 high.
    const BlankDrawing drawn = my_paint(canvas, kPicture, 100, 60, 0, 50, 20, 2000, 1);
    EXPECT_EQ(drawn.scale, 1);
    const QStringList& ops = canvas.operations();
    // W = 0: creases at 120, 220, 280, 380; the slots collapse to single lines
    // and each flap is B/2 = 30 high.
    EXPECT_TRUE(containsRun(ops, seg(60, 170, 120, 170) + seg(120, 170, 220, 170) + seg(220, 170, 280, 170)
                                     + seg(280, 170, 380, 170)));
    EXPECT_TRUE(containsRun(ops, slot(120, 170, 140, 120) + slot(220, 170, 140, 220) + slot(280, 170, 140, 280)));
    EXPECT_TRUE(containsRun(ops, seg(60, 90, 380, 90) + seg(60, 140, 380, 140)));
    EXPECT_EQ(texts(ops), (QStringList{QStringLiteral("60.0"), QStringLiteral("100.0"), QStringLiteral("60.0"),
                                       QStringLiteral("100.0"), QStringLiteral("20"), QStringLiteral("30.0"),
                                       QStringLiteral("50.0"), QStringLiteral("30.0"), QStringLiteral("110.0"),
                                       QStringLiteral("340.0")}));
}

TEST(MyPaint, ZeroGlueFlapIsAWedgeHalfABoardWide)
{
    RecordingCanvas canvas;
    my_paint(canvas, kPicture, 300, 200, 4, 100, 0, 2060, 1);
    const QStringList& ops = canvas.operations();
    // k = 500/1016: the last crease at 559, the flap Round(w/2) = 1 wide.
    EXPECT_TRUE(containsRun(ops, seg(559, 110, 560, 110) + seg(559, 162, 560, 162)
                                     + QStringList{QStringLiteral("lineTo 560 110")}));
    const QStringList t = texts(ops);
    EXPECT_EQ(t[4], QStringLiteral("0"));
    EXPECT_EQ(t[9], QStringLiteral("1012.0"));
}

TEST(MyPaint, GlueFlapTextIsTheEnteredWidth)
{
    RecordingCanvas canvas;
    my_paint(canvas, kPicture, 300, 200, 4, 100, 30, 2060, 1);
    const QStringList t = texts(canvas.operations());
    EXPECT_EQ(t[4], QStringLiteral("30"));
    EXPECT_EQ(t[9], QStringLiteral("1042.0"));
}

TEST(MyPaint, TallBlankIsFittedTwice)
{
    RecordingCanvas canvas;
    // The width fit halves it (1000 into 500); its height, 200 + 300 = 500 after
    // that, still exceeds 377, so a second factor 377/500 follows.
    const BlankDrawing drawn = my_paint(canvas, kPicture, 100, 400, 0, 600, 0, 2000, 1);
    EXPECT_NEAR(double(drawn.scale), 0.5 * 377 / 500, 1e-12);
    const QStringList& ops = canvas.operations();
    // The bottom edge sits at 60 + 377, the last crease at 438.
    EXPECT_TRUE(containsRun(ops, seg(60, 437, 211, 437)));
    EXPECT_TRUE(containsRun(ops, seg(60, 60, 60, 437)));
    EXPECT_TRUE(containsRun(ops, seg(60, 135, 438, 135)));
    // The texts keep the millimetres.
    const QStringList t = texts(ops);
    EXPECT_EQ(t[0], QStringLiteral("400.0"));
    EXPECT_EQ(t[6], QStringLiteral("600.0"));
    EXPECT_EQ(t[9], QStringLiteral("1000.0"));
}

TEST(MyPaint, EveryBlankFitsThePicture)
{
    const struct {
        long double L, B, W, H, c;
    } blanks[] = {{300, 200, 4, 100, 40}, {100, 400, 0, 600, 0}, {10, 10, 0, 3000, 0}, {5000, 1, 8, 1, 500},
                  {1, 1, 0, 1, 0}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}};
    for (const auto& b : blanks) {
        RecordingCanvas canvas;
        const long double f = b.B + b.H + 2 * b.W + 1;
        ASSERT_EQ(my_paint(canvas, kPicture, b.L, b.B, b.W, b.H, b.c, f, 1).outcome, BlankDrawing::Drawn);
        // The blank inside its 60-pixel margins, the annotations inside the picture.
        // A line may end on the picture's right or bottom edge: its end point is not painted.
        const QRect extent = extentOf(canvas.operations());
        EXPECT_TRUE(QRect(0, 0, kPicture.width() + 1, kPicture.height() + 1).contains(extent))
            << double(b.L) << " x " << double(b.H) << ": " << extent.left() << " " << extent.top() << " "
            << extent.right() << " " << extent.bottom();
    }
}

TEST(MyPaint, LongBlankTextsKeepEveryDigit)
{
    RecordingCanvas canvas;
    my_paint(canvas, kPicture, 20000, 5000, 4, 3000, 40, 70000, 1);
    const QStringList t = texts(canvas.operations());
    EXPECT_EQ(t[1], QStringLiteral("20004.0"));
    EXPECT_EQ(t[8], QStringLiteral("8008.0"));
    EXPECT_EQ(t[9], QStringLiteral("50052.0"));
}

TEST(MyPaint, NoBlankAcrossTheFormatShowsMessage44AndDrawsNothing)
{
    RecordingCanvas canvas;
    const BlankDrawing drawn = my_paint(canvas, kPicture, 300, 200, 4, 100, 40, 300, 1);
    EXPECT_EQ(drawn.outcome, BlankDrawing::NoBlankFits);
    EXPECT_FALSE(drawn.restoreWindow);
    EXPECT_TRUE(canvas.operations().isEmpty());
    EXPECT_EQ(fakePlatform().messages, QStringList{msg(44)});
}

TEST(MyPaint, FormatsAbove65535AreTakenWhole)
{
    // A 16-bit copy of 65536 would be 0 and claim no blank fits.
    for (const long double f : {65535.0L, 65536.0L, 65800.0L, 2147483647.0L}) {
        RecordingCanvas canvas;
        EXPECT_EQ(my_paint(canvas, kPicture, 300, 200, 4, 100, 40, f, 1).outcome, BlankDrawing::Drawn) << double(f);
    }
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST(MyPaint, PictureWithoutRoomInsideItsMarginsStaysWhite)
{
    for (const QSize size : {QSize(120, 497), QSize(620, 120), QSize(0, 0), QSize(-5, 400)}) {
        RecordingCanvas canvas;
        const BlankDrawing drawn = my_paint(canvas, size, 300, 200, 4, 100, 40, 2060, 1);
        EXPECT_EQ(drawn.outcome, BlankDrawing::PictureTooSmall);
        EXPECT_FALSE(drawn.restoreWindow);
        EXPECT_EQ(canvas.operations(), (QStringList{QStringLiteral("brush #ffffff"),
                                                    QStringLiteral("fillRect 0 0 %1 %2").arg(size.width()).arg(size.height()),
                                                    QStringLiteral("moveTo 0 0")}));
    }
    RecordingCanvas canvas;
    EXPECT_EQ(my_paint(canvas, QSize(121, 121), 300, 200, 4, 100, 40, 2060, 1).outcome, BlankDrawing::Drawn);
}

TEST(MyPaint, OtherVariantsDrawTheBlankWithoutDimensions)
{
    RecordingCanvas full, bare;
    my_paint(full, kPicture, 300, 200, 4, 100, 40, 2060, 1);
    my_paint(bare, kPicture, 300, 200, 4, 100, 40, 2060, 0);
    EXPECT_TRUE(texts(bare.operations()).isEmpty());
    EXPECT_EQ(full.operations().mid(0, bare.operations().size()), bare.operations());
}

TEST(MyZag, SheetExample1000By700)
{
    RecordingCanvas canvas;
    EXPECT_TRUE(my_zag(canvas, kPicture, 1000, 700));
    QStringList expected{QStringLiteral("brush #ffffff"), QStringLiteral("fillRect 0 0 620 497"),
                         QStringLiteral("moveTo 0 0")};
    expected += pen(3, PenStyle::Solid);
    expected += QStringList{QStringLiteral("moveTo 50 50"), QStringLiteral("lineTo 570 50"),
                            QStringLiteral("lineTo 570 414"), QStringLiteral("lineTo 50 414"),
                            QStringLiteral("lineTo 50 50")};
    expected += pen(1, PenStyle::Solid);
    expected += directionMark(50, 50);
    expected += QStringList{text(285, 424, "1000"), text(580, 217, "700")};
    EXPECT_EQ(canvas.operations(), expected);
}

TEST(MyZag, ShortSheetAtOnePixelPerMillimetreAndOnlyTheLengthFitted)
{
    RecordingCanvas small;
    my_zag(small, kPicture, 300, 200);
    EXPECT_TRUE(containsRun(small.operations(), QStringList{QStringLiteral("moveTo 50 50"), QStringLiteral("lineTo 350 50"),
                                                            QStringLiteral("lineTo 350 250")}));
    EXPECT_EQ(texts(small.operations()), (QStringList{QStringLiteral("300"), QStringLiteral("200")}));
    EXPECT_TRUE(containsRun(small.operations(), {text(175, 260, "300"), text(360, 135, "200")}));

    // 600 wide at k = 0.52 runs to 50 + 1040, past the picture's bottom.
    RecordingCanvas tall;
    my_zag(tall, kPicture, 1000, 2000);
    EXPECT_TRUE(containsRun(tall.operations(), {QStringLiteral("lineTo 570 1090"), QStringLiteral("lineTo 50 1090")}));
}

TEST(MyZag, NarrowPictureStaysWhite)
{
    RecordingCanvas canvas;
    EXPECT_FALSE(my_zag(canvas, QSize(100, 497), 1000, 700));
    EXPECT_EQ(canvas.operations().size(), 3);
}
