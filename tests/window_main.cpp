// Test runner of the windows: a real QApplication on the offscreen platform,
// with the platform seam replaced so that no modal box or viewer opens.
#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "drawing/shipped_fonts.h"
#include "support/fake_platform.h"

int main(int argc, char** argv)
{
    // The offscreen platform with a screen larger than the main window; a
    // platform given in the environment (a real display) is taken as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", KVORLAN_OFFSCREEN);
    QApplication app(argc, argv);
    // The documents' font where the system has none, as the programs do.
    kvorlan::useShippedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kvorlan::test::FakePlatformEnvironment);
    const int status = RUN_ALL_TESTS();
#ifdef Q_OS_WIN
    // Under Wine the offscreen platform's process at times never ends once
    // the journal window's tests have run (the results are all out by then):
    // the runner ends itself with the tests' status.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
#endif
    return status;
}
