#include "strength/ect_table.h"

#include "platform/platform.h"
#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = programDirFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Lines as a plant types them: Windows-1251, CR LF.
QByteArray plantFile(const QStringList& lines) { return encodeAnsi(lines.join(QStringLiteral("\r\n")) + "\r\n"); }

} // namespace

TEST(EctTable, BuiltInValuesAreTypicalGradeValuesForBothProfiles)
{
    const EctTable t = EctTable::defaults();
    const double expected[] = { 2.2, 3.0, 3.8, 4.6 };
    for (int profile = 0; profile < EctTable::Profiles; ++profile)
        for (int grade = 0; grade < EctTable::Grades; ++grade)
            EXPECT_DOUBLE_EQ(*t.at(profile, grade), expected[grade]) << profile << " " << grade;
    EXPECT_FALSE(t.at(2, 0));
    EXPECT_FALSE(t.at(0, 4));
    EXPECT_FALSE(t.at(-1, 0));
}

TEST(EctTable, MissingFileGivesTheBuiltInValuesSilently)
{
    EXPECT_EQ(ectTablePath(), QDir(kvorlan::test::fakePlatform().programDir).filePath("ectlist.txt"));
    const EctTableReading r = readEctTable();
    EXPECT_EQ(r.table, EctTable::defaults());
    EXPECT_FALSE(r.fromFile);
    EXPECT_FALSE(r.message);
}

TEST(EctTable, PlantValuesReplaceTheEntriesTheyName)
{
    const QString path = writeFile(QStringLiteral("ectlist.txt"),
        plantFile({
            QStringLiteral("; измерено в лаборатории завода"), QString(), QStringLiteral("В Т21 2.9"),
            QStringLiteral("  в\tт-22   3,6  "), // small letters, tab, hyphen, decimal comma
            QStringLiteral("C T24 6.05"), // Latin look-alikes
            QStringLiteral("# С Т23 1"),
            QStringLiteral("В Т21 9.9"), // repeated: the first line holds
        }));
    const EctTableReading r = readEctTable(path);
    ASSERT_FALSE(r.message) << r.message->toStdString();
    EXPECT_TRUE(r.fromFile);
    EctTable expected = EctTable::defaults();
    expected.ect[0][0] = 2.9;
    expected.ect[0][1] = 3.6;
    expected.ect[1][3] = 6.05;
    EXPECT_EQ(r.table, expected);
}

TEST(EctTable, FileWithABadLineIsNamedAndTheBuiltInValuesHold)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        { "В Т21", "не три поля «профиль марка ECT»" },
        { "В Т21 3.1 кН/м", "не три поля «профиль марка ECT»" },
        { "Е Т21 3.1", "профиль не В и не С" },
        { "В Т27 3.1", "марка не Т21, Т22, Т23 или Т24" },
        { "В Т23 abc", "ECT не число больше 0 и не больше 100 кН/м" },
        { "В Т23 0", "ECT не число больше 0 и не больше 100 кН/м" },
        { "В Т23 -3", "ECT не число больше 0 и не больше 100 кН/м" },
        { "В Т23 4100", "ECT не число больше 0 и не больше 100 кН/м" }, // N/m typed for kN/m
        { "В Т23 inf", "ECT не число больше 0 и не больше 100 кН/м" },
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const QString path
            = writeFile(QStringLiteral("ectlist.txt"), plantFile({ QStringLiteral("В Т21 2.9"), QString(), line }));
        const EctTableReading r = readEctTable(path);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.table, EctTable::defaults()); // the good first line is dropped too
        EXPECT_FALSE(r.fromFile);
        EXPECT_EQ(r.message,
            QStringLiteral("Файл \"%1\" не прочитан: в строке 3 «%2» %3. Взяты значения ECT по умолчанию.")
                .arg(path, line, QString::fromUtf8(c.reason)));
    }
}

TEST(EctTable, UnreadableFileIsNamedAndTheBuiltInValuesHold)
{
    const QString path = programDirFile(QStringLiteral("ectlist.txt"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder of that name cannot be read as a file
    const EctTableReading r = readEctTable(path);
    EXPECT_EQ(r.table, EctTable::defaults());
    ASSERT_TRUE(r.message);
    EXPECT_TRUE(r.message->contains(path)) << r.message->toStdString();
    EXPECT_TRUE(r.message->endsWith(QStringLiteral("Взяты значения ECT по умолчанию.")));
}

TEST(EctTable, LongBadLineIsShortenedInTheMessage)
{
    const QString line = QStringLiteral("В Т21 ") + QString(200, u'9');
    const EctTableReading r = parseEctTable(plantFile({ line }), QStringLiteral("ectlist.txt"));
    ASSERT_TRUE(r.message);
    EXPECT_TRUE(r.message->contains(line.left(60) + QStringLiteral("…»")));
    EXPECT_LT(r.message->size(), 200);
}

TEST(EctTable, WrittenTableReadsBackAndIsAPlantFile)
{
    EctTable t = EctTable::defaults();
    t.ect[0] = { 2.95, 3.1, 4.0, 5.125 };
    t.ect[1][2] = 0.1 + 0.2; // a figure with no short decimal form
    const QByteArray bytes = ectTableBytes(t);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(decodeAnsi(bytes).contains(QStringLiteral("В Т24 5.125\r\n")));
    const EctTableReading r = parseEctTable(bytes, QStringLiteral("ectlist.txt"));
    EXPECT_FALSE(r.message);
    EXPECT_EQ(r.table, t);
}

TEST(EctTable, TheExampleInTheDocsIsTheBuiltInTable)
{
    QFile file(QStringLiteral(KVORLAN_FIXTURES "/../../docs/ectlist.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ectTableBytes(EctTable::defaults()));
}
