// The main window under faults: closing on a full disk, and the update's
// download with its cancel button beside the progress bar.
#include "costing/ui/main_window.h"
#include "settings/program_update.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"
#include "support/local_http_server.h"
#include "support/small_disk.h"
#include "support/test_crypto.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MainWindowFaults, ClosingOnAFullDiskSaysSoAndKeepsTheOldSettings)
{
    test::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString saved = fakePlatform().currentDir;
    fakePlatform().currentDir = disk.path();
    SettingsData old;
    old.cost.length = QStringLiteral("555");
    const QByteArray oldBytes = settingsFileBytes(old);
    {
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldBytes);
    }
    disk.fill();
    {
        TForm1 form;
        form.FormCreate({});
        ASSERT_EQ(form.ui()->Edit1->text(), QStringLiteral("555"));
        form.ui()->Edit1->setText(QStringLiteral("600"));
        form.reject();
    }
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    const QString message = fakePlatform().messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не могу сохранить данные\n"))) << message.toStdString();
    EXPECT_TRUE(message.contains(settingsFilePath())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("нет свободного места"))) << message.toStdString();
    EXPECT_EQ(fileBytes(settingsFilePath()), oldBytes);
    EXPECT_EQ(disk.files(), QStringList { QStringLiteral("data.txt") });
    fakePlatform().currentDir = saved;
}

// A plain local service publishing a signed release under the program's name,
// served one byte every 20 ms: the download runs long enough to be cancelled.
struct SlowService {
    test::SigningKey publisher;
    test::LocalHttpServer api;
    UpdateSource source;

    SlowService()
    {
        const QString program = programDirFile(QStringLiteral("kvorlan"));
        QFile f(program);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10240, 'p'));
        f.close();
        const QByteArray release = publisher.signRelease(QByteArray(3000, 'n'));
        api.serve("/v1/disk/public/resources/download",
            { 200,
                R"({"href":")" + api.base().toLatin1()
                    + "/dl/file?filename=kvorlan&fsize=" + QByteArray::number(release.size()) + R"(&hid=1"})",
                {} });
        api.serve("/dl/file", { 200, release, {}, false, 20 });
        source.service = api.base();
        source.publicLink = QStringLiteral("https://pub.invalid/d/x");
        source.publisherKey = publisher.publicKey();
        source.programPath = program;
    }
};

TEST(MainWindowFaults, TheDownloadCanBeCancelledBesideItsProgressBar)
{
    SlowService service;
    fakePlatform().answers = { true };
    TForm1 form;
    ASSERT_FALSE(form.isVisible()); // the check runs before the window is first shown
    auto* cancel = form.findChild<QPushButton*>(QStringLiteral("CancelDownloadButton"));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->isHidden());

    bool looked = false;
    QTimer::singleShot(300, &form, [&] {
        looked = true;
        // The window is up with the bar, and the button sits at the bar's right end.
        EXPECT_TRUE(form.isVisible());
        const QRect bar = form.ui()->ProgressBar1->geometry();
        EXPECT_TRUE(form.ui()->ProgressBar1->isVisible());
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
        EXPECT_GT(cancel->geometry().left(), bar.right());
        EXPECT_LT(cancel->geometry().left() - bar.right(), 12);
        EXPECT_LE(cancel->geometry().right(), form.width());
        EXPECT_LE(std::abs(cancel->geometry().center().y() - bar.center().y()), 2);
        EXPECT_EQ(
            QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor, Qt::BusyCursor);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_EQ(checkForUpdate(service.source, form.updateHooks()), UpdateOutcome::Cancelled);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    // Start-up goes on from where it was: window hidden, bar and button gone,
    // the bar at its full width again, nothing downloaded.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.ui()->ProgressBar1->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_EQ(form.ui()->ProgressBar1->width(), 835);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(QDir(fakePlatform().programDir).entryList(QDir::Files), QStringList { QStringLiteral("kvorlan") });
}

// Closing the window during the start-up download cancels it and ends the
// program without writing data.txt over the user's file.
TEST(MainWindowFaults, ClosingDuringTheStartUpDownloadCancelsItAndWritesNothing)
{
    SlowService service;
    SettingsData saved;
    saved.cost.length = QStringLiteral("555");
    const QByteArray before = settingsFileBytes(saved);
    {
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    fakePlatform().answers = { true };
    TForm1 form;
    UpdateOutcome outcome = UpdateOutcome::NoUpdate;
    TForm1::StartupServices services;
    services.checkForUpdate = [&] { outcome = checkForUpdate(service.source, form.updateHooks()); };
    bool closed = false;
    QTimer::singleShot(300, &form, [&] {
        // The download runs; typing goes nowhere, the window is closed.
        EXPECT_TRUE(form.ui()->ProgressBar1->isVisible());
        QTest::keyClicks(form.ui()->Edit1, QStringLiteral("9"));
        EXPECT_EQ(form.ui()->Edit1->text(), QStringLiteral("300"));
        closed = form.close();
    });
    EXPECT_FALSE(form.FormCreate(services));
    EXPECT_TRUE(closed);
    EXPECT_EQ(outcome, UpdateOutcome::Cancelled);
    EXPECT_EQ(fileBytes(settingsFilePath()), before);
    EXPECT_EQ(QDir(fakePlatform().programDir).entryList(QDir::Files), QStringList { QStringLiteral("kvorlan") });
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

} // namespace
} // namespace kvorlan
