// Fonts shipped beside the programs are registered as the programs start.
#include "drawing/shipped_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

TEST(ShippedFonts, EveryTrueTypeFileOfTheFolderAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(useFontsIn(dir.filePath(QStringLiteral("fonts"))), 0); // no folder

    // The same real font is copied under .ttf and .txt, so the count of 1 shows that the ending
    // decides what is tried, while broken.ttf shows that a file which is no font is not counted.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_DOCUMENT_FONT), dir.filePath(QStringLiteral("face.ttf"))));
    QFile notAFont(dir.filePath(QStringLiteral("broken.ttf")));
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly));
    notAFont.write("not a font");
    notAFont.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_DOCUMENT_FONT), dir.filePath(QStringLiteral("face.txt"))));

    const QStringList before = QFontDatabase::families();
    // Three files lie in the folder, and one of them registers.
    EXPECT_EQ(useFontsIn(dir.path()), 1);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) << before.join(u',').toStdString();
}

} // namespace
} // namespace kvorlan
