/*
 * Checks the DXF that blankDxf makes from a blank's geometry: first its raw bytes, then what an
 * independent reader finds in it, and last how exportBlankDxf saves it under a name it asks for.
 * The read-back tests write a geometry with writeTemp, run the kReader script on the file through
 * readBack and compare the resulting JSON with figures worked out by hand. Where pythonWithEzdxf
 * finds no interpreter they are skipped, so such a run covers only the bytes and the export. Files
 * go into the fake platform's current directory, and the export test also depends on the save
 * names queued there and the messages it records.
 */
#include "drawing/blank_dxf.h"
#include "platform/text_file.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

// Reads a DXF file with ezdxf and prints what the tests check as JSON: the
// version, the audit's errors, the layers and linetypes, the entities per layer
// and type, the line lengths per layer, the box around the cut and crease
// lines, and the texts.
const char* const kReader = R"PY(
import json, math, sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
out = {"version": doc.dxfversion, "auditErrors": len(auditor.errors),
       "layers": {l.dxf.name: l.dxf.linetype for l in doc.layers},
       "linetypes": [lt.dxf.name for lt in doc.linetypes],
       "counts": {}, "lengths": {}, "texts": [], "byLayer": True}
box = [math.inf, math.inf, -math.inf, -math.inf]
for e in doc.modelspace():
    layer = e.dxf.layer
    counts = out["counts"].setdefault(layer, {})
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    if e.dxf.get("linetype", "BYLAYER").upper() != "BYLAYER":
        out["byLayer"] = False
    if e.dxftype() == "LINE":
        s, t = e.dxf.start, e.dxf.end
        out["lengths"][layer] = out["lengths"].get(layer, 0.0) + math.dist((s.x, s.y), (t.x, t.y))
        if layer in ("CUT", "CREASE"):
            box = [min(box[0], s.x, t.x), min(box[1], s.y, t.y), max(box[2], s.x, t.x), max(box[3], s.y, t.y)]
    elif e.dxftype() == "TEXT":
        p = e.dxf.align_point
        out["texts"].append({"text": e.dxf.text, "halign": e.dxf.halign, "valign": e.dxf.valign,
                             "x": p.x, "y": p.y, "height": e.dxf.height})
out["box"] = box
print(json.dumps(out))
)PY";

// A python 3 with ezdxf, or empty when there is none.
QString pythonWithEzdxf()
{
    // The static makes the search run once per test process, and a failed search is remembered
    // too. A candidate counts only if it starts, ends within 30 seconds and imports ezdxf with
    // exit code 0; a missing interpreter makes waitForFinished return false, and the next one is
    // tried.
    static const QString found = [] {
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// Hands the script over with -c, which makes the path sys.argv[1]. A failed run is recorded but
// does not stop the test: output that isn't JSON parses to an empty object, and the callers'
// checks then fail on missing values.
QJsonObject readBack(const QString& python, const QString& path)
{
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns the path even when saving failed. The expectation has then already recorded the error
// text, and the reader fails after it.
QString writeTemp(const BlankGeometry& g, const char* name)
{
    const QString path = fakePlatform().currentDir + u'/' + QLatin1String(name);
    QString error;
    EXPECT_TRUE(saveBlankDxf(path, g, &error)) << error.toStdString();
    return path;
}

// In radians, for std::sin and std::tan. It is the angle between the glue flap's sloping edges and
// its crease: an edge reaching 42 across is 42 / sin 75° long and climbs 42 / tan 75°, about
// 11.25.
const double kDeg75 = 75 * std::numbers::pi / 180;

} // namespace

TEST(BlankDxf, PlainAsciiR12WithCrLf)
{
    const QByteArray dxf = blankDxf(*boxBlankGeometry(300, 200, 4, 100, 40));
    EXPECT_TRUE(dxf.startsWith("999\r\n")) << dxf.left(60).constData();
    EXPECT_TRUE(dxf.endsWith("  0\r\nEOF\r\n"));
    EXPECT_TRUE(dxf.contains("$ACADVER\r\n  1\r\nAC1009\r\n"));
    // Bytes of 0x80 and above fail whether char is signed (below 0x20) or unsigned (above 0x7e).
    // Tabs are refused as well. The assertion stops at the first bad byte instead of reporting
    // each one.
    for (const char ch : dxf)
        ASSERT_TRUE((ch >= 0x20 && ch < 0x7f) || ch == '\r' || ch == '\n') << int(ch);
    // The two counts work together: this one shows that no LF lacks its CR, the next that no CR
    // stands alone.
    EXPECT_EQ(dxf.count("\r\n"), dxf.count('\n'));
    EXPECT_EQ(dxf.count('\r'), dxf.count('\n'));

    // Long blanks keep plain decimals: an exponent or "-0" would misplace lines.
    const QByteArray big = blankDxf(*boxBlankGeometry(123456789, 200, 4, 100, 40));
    // A digit is required on both sides of the e, so names such as CREASE or LINE don't match,
    // while 2.46914e+08 would.
    EXPECT_FALSE(QString::fromLatin1(big).contains(QRegularExpression(QStringLiteral(R"(\d[eE][-+]?\d)"))));
    // 246913578 + 400 + 16 + 40 = 246914034, nine digits that a format limited to six significant
    // ones would turn into an exponent.
    EXPECT_TRUE(big.contains("\r\n246914034.0\r\n")); // 2L + 2B + 4W + c
    EXPECT_FALSE(big.contains("-0.0\r\n"));
}

TEST(BlankDxf, DefaultBoxReadBackByACadReader)
{
    const QString python = pythonWithEzdxf();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with ezdxf is not installed";
    const auto g = boxBlankGeometry(300, 200, 4, 100, 40);
    ASSERT_TRUE(g);
    const QJsonObject r = readBack(python, writeTemp(*g, "box.dxf"));

    EXPECT_EQ(r[QStringLiteral("version")].toString(), QStringLiteral("AC1009"));
    // The default of -1 keeps a missing key from passing as zero errors.
    EXPECT_EQ(r[QStringLiteral("auditErrors")].toInt(-1), 0);
    const QJsonObject layers = r[QStringLiteral("layers")].toObject();
    EXPECT_EQ(layers[QStringLiteral("CUT")].toString(), QStringLiteral("CONTINUOUS"));
    EXPECT_EQ(layers[QStringLiteral("CREASE")].toString(), QStringLiteral("DASHED"));
    EXPECT_EQ(layers[QStringLiteral("ANNOTATION")].toString(), QStringLiteral("CONTINUOUS"));
    EXPECT_TRUE(r[QStringLiteral("linetypes")].toArray().contains(QStringLiteral("DASHED")));

    // Every entity on its layer, drawn in the layer's linetype.
    const QJsonObject counts = r[QStringLiteral("counts")].toObject();
    // The script adds a layer to counts only when it meets an entity on it, and keys() is sorted,
    // so this also shows that nothing landed on any other layer.
    EXPECT_EQ(counts.keys(), (QStringList{QStringLiteral("ANNOTATION"), QStringLiteral("CREASE"), QStringLiteral("CUT")}));
    // Comparing the whole object rather than one number also rules out other entity types on the
    // layer.
    EXPECT_EQ(counts[QStringLiteral("CUT")].toObject(), (QJsonObject{{QStringLiteral("LINE"), int(g->cuts.size())}}));
    EXPECT_EQ(counts[QStringLiteral("CREASE")].toObject(), (QJsonObject{{QStringLiteral("LINE"), int(g->creases.size())}}));
    EXPECT_EQ(counts[QStringLiteral("ANNOTATION")].toObject(),
              (QJsonObject{{QStringLiteral("LINE"), 4 + int(g->dimensions.size())}, {QStringLiteral("TEXT"), 10}}));
    EXPECT_TRUE(r[QStringLiteral("byLayer")].toBool());

    // By hand: the edges between the slots, the left edge, six slots 102 deep
    // and 4 wide, the last flaps' ends, the glue flap's sloping edges 42 long
    // across and its free edge; the creases: two rows of 1014 less three slots,
    // four creases of 104 between the flaps' creases.
    const double cut = 2 * (1014 - 3 * 4) + 308 + 6 * (2 * 102 + 4) + 2 * 102 + 2 * 42 / std::sin(kDeg75)
                       + (104 - 2 * 42 / std::tan(kDeg75));
    const QJsonObject lengths = r[QStringLiteral("lengths")].toObject();
    // 2004 + 308 + 1248 + 204 + 86.96 + 81.49, about 3932.46.
    EXPECT_NEAR(lengths[QStringLiteral("CUT")].toDouble(), cut, 0.01);
    // 2 * (1014 - 12) + 4 * 104 = 2004 + 416.
    EXPECT_NEAR(lengths[QStringLiteral("CREASE")].toDouble(), 2420, 0.01);

    // 2L + 2B + 4W + c by B + H + 2W, from the origin.
    const QJsonArray box = r[QStringLiteral("box")].toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[0].toDouble(), 0, 0.01);
    EXPECT_NEAR(box[1].toDouble(), 0, 0.01);
    // 600 + 400 + 16 + 40. The script takes only CUT and CREASE lines into the box, so dimensions
    // outside the blank don't widen it.
    EXPECT_NEAR(box[2].toDouble(), 1056, 0.01);
    EXPECT_NEAR(box[3].toDouble(), 308, 0.01);

    // The ten dimensions, y upward: the panels' texts 20 below the blank, its
    // height 30 right of it.
    const QJsonArray texts = r[QStringLiteral("texts")].toArray();
    ASSERT_EQ(texts.size(), 10);
    QStringList strings;
    for (const auto& t : texts)
        strings.append(t.toObject()[QStringLiteral("text")].toString());
    // The order counts, since texts are picked by index below. The first five add up to the last
    // (202 + 304 + 204 + 302 + 40 = 1052), the next three to the ninth (102 + 104 + 102 = 308).
    EXPECT_EQ(strings, (QStringList{QStringLiteral("202.0"), QStringLiteral("304.0"), QStringLiteral("204.0"),
                                    QStringLiteral("302.0"), QStringLiteral("40"), QStringLiteral("102.0"),
                                    QStringLiteral("104.0"), QStringLiteral("102.0"), QStringLiteral("308.0"),
                                    QStringLiteral("1052.0")}));
    const QJsonObject first = texts[0].toObject();
    // In a DXF TEXT, halign 1 is centred and valign 3 is top, so the text hangs from its point: x
    // 101 is the middle of the first 202.
    EXPECT_EQ(first[QStringLiteral("halign")].toInt(), 1);
    EXPECT_EQ(first[QStringLiteral("valign")].toInt(), 3);
    EXPECT_NEAR(first[QStringLiteral("x")].toDouble(), 101, 1e-6);
    EXPECT_NEAR(first[QStringLiteral("y")].toDouble(), -20, 1e-6);
    EXPECT_NEAR(first[QStringLiteral("height")].toDouble(), kBlankTextHeight, 1e-6);
    const QJsonObject height = texts[8].toObject();
    // Right-aligned, so the text ends at x 1056 + 30 = 1086, halfway up the blank at 308 / 2 =
    // 154.
    EXPECT_EQ(height[QStringLiteral("halign")].toInt(), 2);
    EXPECT_NEAR(height[QStringLiteral("x")].toDouble(), 1086, 1e-6);
    EXPECT_NEAR(height[QStringLiteral("y")].toDouble(), 154, 1e-6);
}

TEST(BlankDxf, SheetReadBackByACadReader)
{
    const QString python = pythonWithEzdxf();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with ezdxf is not installed";
    const QJsonObject r = readBack(python, writeTemp(*sheetGeometry(1000, 700), "sheet.dxf"));
    EXPECT_EQ(r[QStringLiteral("auditErrors")].toInt(-1), 0);
    const QJsonObject counts = r[QStringLiteral("counts")].toObject();
    EXPECT_EQ(counts[QStringLiteral("CUT")].toObject(), (QJsonObject{{QStringLiteral("LINE"), 4}}));
    // Tests for entities, not for the layer's definition: counts has no entry for a layer that is
    // defined but empty.
    EXPECT_FALSE(counts.contains(QStringLiteral("CREASE")));
    EXPECT_NEAR(r[QStringLiteral("lengths")].toObject()[QStringLiteral("CUT")].toDouble(), 3400, 0.01);
    const QJsonArray box = r[QStringLiteral("box")].toArray();
    // Exact comparison works here because the sheet's corners are whole numbers.
    EXPECT_EQ(box, (QJsonArray{0.0, 0.0, 1000.0, 700.0}));
}

TEST(BlankDxf, ButtonAsksForTheNameAndReportsAFailedWrite)
{
    auto& fake = fakePlatform();
    const auto g = *boxBlankGeometry(300, 200, 4, 100, 40);
    const QString path = fake.currentDir + QStringLiteral("/Развертка.dxf");

    // Cancelled: nothing written.
    EXPECT_FALSE(exportBlankDxf(g));
    // Checked before any further export, while the list can hold just the name offered by the
    // cancelled one.
    EXPECT_EQ(fake.saveDefaults, QStringList{QStringLiteral("Развертка.dxf")});
    EXPECT_FALSE(QFile::exists(path));

    // Queues the answer to the next request for a name. The cancelled case has to come first,
    // while no name is queued.
    fake.saveNames.push_back(path);
    EXPECT_TRUE(exportBlankDxf(g));
    // The saved file must be blankDxf's bytes unchanged, so a text-mode write that altered the
    // CRLF pairs would fail here.
    EXPECT_EQ(readFileBytes(path), blankDxf(g));
    EXPECT_TRUE(fake.openedDocuments.isEmpty());
    // Also needed for the next step: the single message counted there must come from the failed
    // write.
    EXPECT_TRUE(fake.messages.isEmpty());

    // A folder that does not exist: the reason is shown, nothing is written.
    const QString missing = fake.currentDir + QStringLiteral("/нет/Развертка.dxf");
    fake.saveNames.push_back(missing);
    EXPECT_FALSE(exportBlankDxf(g));
    // An assertion, because messages[0] is read next.
    ASSERT_EQ(fake.messages.size(), 1);
    // Only the start is compared, which leaves the rest of the message free to vary.
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("Не удалось записать файл"))) << fake.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}
