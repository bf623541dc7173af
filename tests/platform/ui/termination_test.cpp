// The system's request to end the program reaching the window; POSIX only
// (on Windows the session's end closes the windows directly).
#include <QtGlobal>

#ifndef Q_OS_WIN
#include "platform/ui/termination.h"

#include <QDialog>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

TEST(TerminationRequest, ClosesTheWindowFromItsEventLoopInsteadOfKillingTheProcess)
{
    QDialog window;
    int closes = 0;
    onTerminationRequest(&window, [&] {
        ++closes;
        window.reject();
    });
    window.show();
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(closes, 0); // nothing of the window's runs inside the signal handler
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 5000));
    EXPECT_FALSE(window.isVisible());

    // Ctrl+C in the terminal is the same request; a later window takes over.
    QDialog next;
    int nextCloses = 0;
    onTerminationRequest(&next, [&] { ++nextCloses; });
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextCloses == 1; }, 5000));
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace kvorlan
#endif
