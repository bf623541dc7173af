// The written documents read back with poppler's and qpdf's tools, as any
// viewer would read them.
#include "drawing/order_documents.h"
#include "drawing/picture_hooks.h"
#include "drawing/recording_canvas.h"
#include "settings/message_table.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

// Gives an empty string when the program is not on the search path; SetUp relies on that to skip
// the tests.
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

struct Run {
    // Stays -1 for a program that crashed, so a comparison with 0 fails as it would for an error
    // code.
    int exitCode = -1;
    QString out;
};
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// One word of pdftotext's bounding-box output. Coordinates are in points (1/72 inch), measured
// from the top left corner of the page.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> wordsOf(const QString& pdf)
{
    std::vector<Word> words;
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // The last argument "-" sends the result to standard output, which is what run() collects.
    auto it = re.globalMatch(run(tool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
    while (it.hasNext()) {
        const auto m = it.next();
        QString text = m.captured(5);
        // The output is XHTML, so a drawn ampersand comes back escaped and has to be turned back
        // before texts are compared.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// Every text the page's drawing places, found in the PDF word by word at its
// position (1/100 inch = 0.72 pt); returns what is missing.
QStringList missingTexts(const QStringList& ops, const std::vector<Word>& words)
{
    QStringList missing;
    for (const QString& op : ops) {
        if (!op.startsWith(u"textOut"))
            continue;
        // An operation reads "textOut x y text", so x is field 1 and y field 2. For example x 40
        // becomes 28.8 pt.
        const double x = op.section(u' ', 1, 1).toDouble() * 0.72;
        const double y = op.section(u' ', 2, 2).toDouble() * 0.72;
        // Everything from field 3 on is the text, its own blanks included. Leading blanks must
        // survive here because the slack below depends on them.
        const QString text = op.section(u' ', 3);
        // Blanks are dropped because pdftotext reports words only. A text of nothing but blanks
        // leaves no words and counts as found.
        const QStringList expected = text.split(u' ', Qt::SkipEmptyParts);
        if (expected.isEmpty())
            continue;
        // Leading blanks move the first word right by their width.
        const double slack = text.startsWith(u' ') ? 8 : 1.5;
        std::vector<Word> line;
        // Collects the words of the same height, within 1.5 pt, that start at or right of x. Texts
        // of a column further left are excluded; those further right stay in and are cut off by
        // the comparison.
        for (const Word& w : words)
            if (std::abs(w.yMin - y) < 1.5 && w.xMin > x - 1.5)
                line.push_back(w);
        // The order of words in the tool's output is not relied on: reading order is restored from
        // the positions.
        std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
        QStringList found;
        for (const Word& w : line)
            found.append(w.text);
        // The first word must start at x within the slack, and the words after it must match in
        // sequence. With too few words on the line mid() returns a shorter list, which differs
        // too.
        if (line.empty() || line.front().xMin > x + slack || found.mid(0, expected.size()) != expected)
            missing.append(op);
    }
    return missing;
}

// Holds a calculated box order with a die of 4 items. The tests save it as a PDF, then draw the
// same texts on a RecordingCanvas to learn which words to expect and where.
struct PdfDocuments : ::testing::Test {
    MainWindowTexts texts;
    PictureHooks hooks;
    void SetUp() override
    {
        if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty() || tool("qpdf").isEmpty()
            || tool("pdffonts").isEmpty())
            GTEST_SKIP() << "poppler-utils and qpdf are needed";
        texts.fields.type = int(ProductKind::Box);
        texts.fields.chartNumber = QStringLiteral("17");
        texts.fields.city = QStringLiteral("Самара");
        texts.fields.deliveryAddress = QStringLiteral("ул. Ленина, 1");
        texts.kindText = msg(2);
        texts.profileItem = QStringLiteral("В");
        texts.gradeItem = QStringLiteral("Т-23");
        texts.layersItem = QStringLiteral("Б80 Б80 Б80");
        texts.numitemsText = QStringLiteral("4");
        texts.fields.numitems = 4;
        // Comes after the inputs are set, because the calculation reads the fields. It also draws
        // the blank into hooks, whose picture goes into both documents.
        applyResults(texts, calculateCost(texts.fields, hooks));
    }
    // Passed to the chart as a function, not as a value: the chart calls it when it needs the
    // figures.
    static PackingFigures packing()
    {
        return {QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("4"), QStringLiteral("20"),
                QStringLiteral("3")};
    }

    // One A4 page, every font embedded, a file qpdf finds sound.
    static void expectSoundPage(const QString& pdf)
    {
        const QString info = run(tool("pdfinfo"), {pdf}).out;
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)"))) << info.toStdString();
        // The first two lines of pdffonts are the column heads and the rule under them, so mid(2)
        // leaves one line per font.
        const QStringList fonts = run(tool("pdffonts"), {pdf}).out.split(u'\n', Qt::SkipEmptyParts).mid(2);
        EXPECT_FALSE(fonts.isEmpty());
        // The two "yes" are the columns for embedded and for a Unicode map, with the subset column
        // between them free. Without the map the text could not be read back as characters.
        for (const QString& font : fonts)
            EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+\\w+\\s+yes\\s")))) << font.toStdString();
        EXPECT_EQ(run(tool("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
    }
};

} // namespace

TEST_F(PdfDocuments, OrderReportReadsBackAtItsPositions)
{
    const QString pdf = fakePlatform().currentDir + QStringLiteral("/Отчет.pdf");
    QString error;
    ASSERT_TRUE(SavePDF(pdf, texts, hooks.picture(), &error)) << error.toStdString();
    expectSoundPage(pdf);
    // The drawing function that fills the PDF runs again on a recorder, so the expected texts
    // follow the layout and no second list of them is kept here.
    RecordingCanvas page;
    drawOrderReport(page, texts, hooks.picture());
    const std::vector<Word> words = wordsOf(pdf);
    EXPECT_EQ(missingTexts(page.operations(), words), QStringList());
    for (const Word& w : words)
        EXPECT_LE(w.xMax, 595) << w.text.toStdString(); // nothing runs off the page
}

TEST_F(PdfDocuments, TechChartReadsBackAndItsLabelsStayInTheirCells)
{
    const QString pdf = fakePlatform().currentDir + QStringLiteral("/Техкарта.pdf");
    QString error;
    ASSERT_TRUE(SaveTechChart(pdf, texts, packing, QStringLiteral("15.12.2026"), hooks.picture(), &error));
    expectSoundPage(pdf);
    RecordingCanvas page;
    drawTechChart(page, texts, packing, QStringLiteral("15.12.2026"), hooks.picture());
    const std::vector<Word> words = wordsOf(pdf);
    EXPECT_EQ(missingTexts(page.operations(), words), QStringList());
    // Each label ends before its cell's divider, each value before the frame.
    // Column 1 holds rows 1 to 7 (y 100 to 310), column 2 rows 1 to 9 (to 370).
    const auto inTable = [](const Word& w, double x) { return w.yMin > 100 * 0.72 && w.yMin < (x < 400 ? 310 : 370) * 0.72; };
    // Dividers at 210 and 620 become 151.2 and 446.4 pt. A label cell is 170 wide, so for the
    // first one the words starting between 28.8 and 151.2 pt are taken as label words.
    for (const double divider : {210 * 0.72, 620 * 0.72})
        for (const Word& w : words) {
            if (inTable(w, divider) && w.xMin < divider && w.xMin > divider - 170 * 0.72)
            {
                EXPECT_LT(w.xMax, divider - 1) << w.text.toStdString();
            }
        }
    // Value cells are 130 wide and end at the frame, so words starting between 210 and 340, or 620
    // and 750, are checked. At least 1 pt must stay free before the line.
    for (const double frame : {340 * 0.72, 750 * 0.72})
        for (const Word& w : words) {
            if (inTable(w, frame) && w.xMin < frame && w.xMin > frame - 130 * 0.72)
            {
                EXPECT_LT(w.xMax, frame - 1) << w.text.toStdString();
            }
        }
}
