// Test runner of the pure logic. A QGuiApplication is needed for fonts and
// images on the offscreen platform; no widget exists here.
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "drawing/shipped_fonts.h"
#include "support/fake_platform.h"
#include "support/journal_writer.h"

int main(int argc, char** argv)
{
    // Started as the new program by the update's replacement script test
    // (from a folder without Qt's plugins): it leaves its mark and ends.
    if (const QString mark = qEnvironmentVariable("KVORLAN_TEST_STARTED_MARK"); !mark.isEmpty()) {
        QFile file(mark);
        return file.open(QIODevice::WriteOnly) && file.write("started") == 7 ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The documents' font where the system has none, as the programs do.
    kvorlan::useShippedFonts();
    if (const int status = kvorlan::test::runJournalWriterIfAsked(argc, argv); status >= 0)
        return status;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvorlan::test::FakePlatformEnvironment);
    return RUN_ALL_TESTS();
}
