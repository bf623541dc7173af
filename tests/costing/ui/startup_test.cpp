// Start-up and close of the main window with data.txt: everything typed in the
// main and packing windows comes back after a restart.
#include "costing/ui/main_window.h"
#include "packing/ui/packing_window.h"
#include "platform/text_file.h"
#include "settings/message_table.h"
#include "settings/network_date.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"
#include "ui_main_window.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest/QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

struct Session {
    TForm1 form1;
    TForm2 form2{form1};
    int updateChecks = 0;

    explicit Session(double date = 0)
    {
        TForm1::StartupServices services;
        services.checkForUpdate = [this] { ++updateChecks; };
        services.networkDate = [date] {
            return NetworkDateLookup { date, NetworkDateLookup::Failure::None, QString() };
        };
        form1.FormCreate(services);
        form2.FormCreate();
        form1.setOtherWindows(&form2, nullptr);
    }
    Ui::TForm1& ui() { return *form1.ui(); }
    QLineEdit* packingEdit(const char* name) { return form2.findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

QString dataFile() { return fakePlatform().currentDir + QStringLiteral("/data.txt"); }

} // namespace

TEST(Startup, WithoutAFileEverythingKeepsItsBuiltInValue)
{
    Session s(45292.0); // 1 January 2024
    EXPECT_EQ(s.updateChecks, 1);
    // The date comes from its own thread.
    for (int i = 0; i < 500 && s.ui().Label59->text() == u"current date"; ++i)
        QTest::qWait(10);
    EXPECT_EQ(s.ui().Label59->text(), shortDateText(QDate(2024, 1, 1)));
    EXPECT_EQ(s.ui().ComboBox2->count(), 1);
    EXPECT_EQ(s.ui().ComboBox2->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(s.ui().Label61->text(), QStringLiteral("Проверять обновления:"));
    EXPECT_EQ(s.ui().Edit1->text(), QStringLiteral("300"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
    // Closing writes the file, the update switch "Yes".
    s.form1.reject();
    const auto text = readTextLines(dataFile());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->join(u'\n').contains(QStringLiteral("\"updates\" : \"Yes\"")));
}

TEST(Startup, ARestartBringsEveryValueBack)
{
    {
        Session first;
        first.ui().Edit1->setText(QStringLiteral("410"));
        first.ui().Edit3->setText(QStringLiteral("\"quoted\" \\ back"));
        first.ui().Edit7->setText(QStringLiteral("41.5"));
        first.ui().Edit15->setText(QStringLiteral("4"));
        first.ui().Edit28->setText(QStringLiteral("1500"));
        first.ui().Edit18->setText(QStringLiteral("Москва, ул. Ленина"));
        first.ui().ComboBox1->setCurrentIndex(0);
        first.packingEdit("Edit1")->setText(QStringLiteral("650"));
        first.packingEdit("Edit9")->setText(QStringLiteral("48"));
        first.form1.reject();
    }
    Session second;
    EXPECT_EQ(second.ui().Edit1->text(), QStringLiteral("410"));
    EXPECT_EQ(second.ui().Edit3->text(), QStringLiteral("\"quoted\" \\ back"));
    EXPECT_EQ(second.ui().Edit15->text(), QStringLiteral("4"));
    EXPECT_EQ(second.ui().Edit28->text(), QStringLiteral("1500"));
    EXPECT_EQ(second.ui().ComboBox1->currentIndex(), 0);
    EXPECT_EQ(second.packingEdit("Edit1")->text(), QStringLiteral("650"));
    EXPECT_EQ(second.packingEdit("Edit9")->text(), QStringLiteral("48"));
    EXPECT_EQ(second.ui().Label61->text(), QStringLiteral("Проверять обновления:: Yes"));
    EXPECT_TRUE(second.ui().Label69->text().startsWith(QStringLiteral("Текущая версия программы: ")));
    // The layer choice ran last: with no price list the saved price stays.
    EXPECT_EQ(second.ui().Edit7->text(), QStringLiteral("41.5"));
    // The kind was set without its handler: the start layout is kept.
    EXPECT_FALSE(second.ui().Edit3->isHidden());
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

TEST(Startup, UpdateSwitchOffSkipsTheCheckAndThePriceListWins)
{
    {
        Session first;
        first.ui().Label61->setText(QStringLiteral("Проверять обновления:: No"));
        first.form1.reject();
    }
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"), {QStringLiteral("В Т21 77")}));
    Session second;
    EXPECT_EQ(second.updateChecks, 0);
    EXPECT_EQ(second.ui().Label61->text(), QStringLiteral("Проверять обновления:: No"));
    EXPECT_EQ(second.ui().Edit7->text(), QStringLiteral("77"));
}

TEST(Startup, ABrokenFileIsReportedAndTheLayerChoiceStillRuns)
{
    ASSERT_TRUE(writeTextLines(dataFile(), {QStringLiteral("{\"dimensions\": {\"length\": \"5\"")}));
    ASSERT_TRUE(writeTextLines(fakePlatform().currentDir + QStringLiteral("/prlist.txt"), {QStringLiteral("В Т21 77")}));
    Session s;
    EXPECT_TRUE(fakePlatform().messages.value(0).startsWith(QStringLiteral("Ошибка чтения файла данных!")));
    EXPECT_EQ(s.ui().Edit1->text(), QStringLiteral("300"));
    EXPECT_EQ(s.ui().Edit7->text(), QStringLiteral("77"));
}

TEST(Startup, AnUnreadableFileIsKeptAsBadWhenTheWindowCloses)
{
    const QByteArray broken = "{\"dimensions\": {\"length\": \"5\"\r\n";
    {
        QFile file(dataFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    {
        Session s;
        // Both windows say so: the main window for its part, the packing window for its own.
        ASSERT_EQ(fakePlatform().messages.size(), 2);
        for (const QString& m : fakePlatform().messages) {
            EXPECT_TRUE(m.startsWith(QStringLiteral("Ошибка чтения файла данных!"))) << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("data.txt.bad"))) << m.toStdString();
        }
        s.ui().Edit1->setText(QStringLiteral("420"));
        s.form1.reject();
    }
    QFile kept(dataFile() + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
    fakePlatform().messages.clear();
    Session next;
    EXPECT_EQ(next.ui().Edit1->text(), QStringLiteral("420"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

TEST(Startup, LeftoversOfKilledSavesGoOnlyTheirOwn)
{
    const QStringList leftovers = { QStringLiteral("data.txt.kvtmp-Ab3xZ9"), QStringLiteral("prlist.txt.hBXkAz"),
        QStringLiteral("ren.sh.kvtmp-000000") };
    const QStringList others
        = { QStringLiteral("data.txt.backup"), QStringLiteral("notes.txt.hBXkAz"), QStringLiteral("data.txt.bad") };
    for (const QString& name : leftovers + others) {
        QFile f(fakePlatform().currentDir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QFile ini(fakePlatform().programDir + QStringLiteral("/palletize.ini.kvtmp-q1w2e3"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Session s;
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(fakePlatform().currentDir + u'/' + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(fakePlatform().currentDir + u'/' + name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(fakePlatform().programDir + QStringLiteral("/palletize.ini.kvtmp-q1w2e3")));
}

TEST(Startup, TheChosenLanguageReturnsAtTheNextStart)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"),
                            fakePlatform().currentDir + QStringLiteral("/English.lng")));
    {
        Session first;
        ASSERT_EQ(first.ui().ComboBox2->count(), 2);
        first.ui().ComboBox2->setCurrentIndex(1);
        emit first.ui().ComboBox2->activated(1);
        ASSERT_NE(first.form1.windowTitle(), QStringLiteral("Расчет стоимости гофроящика"));
        first.form1.reject();
    }
    MessageTable::restoreBuiltIn();
    Session second;
    EXPECT_EQ(second.ui().ComboBox2->currentText(), QStringLiteral("English"));
    EXPECT_NE(second.form1.windowTitle(), QStringLiteral("Расчет стоимости гофроящика"));
    EXPECT_NE(msg(45), QStringLiteral("Укажите размер партии заказа!"));
    // The saved language is applied before the update value is appended.
    EXPECT_TRUE(second.ui().Label61->text().endsWith(QStringLiteral(": Yes")));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

// While the update check runs the window is up, says what it does, and takes
// nothing but "Отмена"; afterwards every control it took is back.
TEST(Startup, TheWindowIsUpAndHeldWhileTheUpdateCheckRuns)
{
    TForm1 form1;
    bool looked = false;
    TForm1::StartupServices services;
    services.checkForUpdate = [&] {
        looked = true;
        EXPECT_TRUE(form1.isVisible());
        auto* notice = form1.findChild<QLabel*>(QStringLiteral("StartupStatusLabel"));
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), QStringLiteral("Проверка обновлений…"));
        EXPECT_FALSE(form1.ui()->Edit1->isEnabled());
        EXPECT_FALSE(form1.ui()->Button1->isEnabled());
        EXPECT_FALSE(form1.ui()->PageControl1->isEnabled());
        QTest::keyClicks(form1.ui()->Edit1, QStringLiteral("9"));
        EXPECT_EQ(form1.ui()->Edit1->text(), QStringLiteral("300"));
        auto* cancel = form1.findChild<QPushButton*>(QStringLiteral("CancelDownloadButton"));
        ASSERT_TRUE(cancel);
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    };
    EXPECT_TRUE(form1.FormCreate(services));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(form1.ui()->Edit1->isEnabled());
    EXPECT_TRUE(form1.ui()->Button1->isEnabled());
    EXPECT_FALSE(form1.ui()->Button8->isEnabled()); // disabled before, still so
    EXPECT_TRUE(form1.findChild<QLabel*>(QStringLiteral("StartupStatusLabel"))->isHidden());
}

// The user closes the window while the check still runs: the program ends
// without reading or writing data.txt.
TEST(Startup, ClosingDuringTheUpdateCheckWritesNothing)
{
    SettingsData saved;
    saved.cost.length = QStringLiteral("555");
    const QByteArray before = settingsFileBytes(saved);
    {
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    TForm1 form1;
    TForm1::StartupServices services;
    services.checkForUpdate = [&] { form1.close(); };
    EXPECT_FALSE(form1.FormCreate(services));
    EXPECT_TRUE(form1.closedDuringStartup());
    EXPECT_FALSE(form1.isVisible());
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

// A time server that takes its time holds back neither the window nor the
// reading of data.txt; its date is shown when it comes.
TEST(Startup, TheDateDoesNotHoldBackTheWindow)
{
    auto answer = std::make_shared<QSemaphore>();
    auto lookupEnded = std::make_shared<std::atomic<bool>>(false);
    TForm1 form1;
    TForm1::StartupServices services;
    services.networkDate = [answer, lookupEnded] {
        answer->tryAcquire(1, 3000); // a server that would not answer for 3 s
        lookupEnded->store(true);
        return NetworkDateLookup { 45292.0, NetworkDateLookup::Failure::None, QString() };
    };
    EXPECT_TRUE(form1.FormCreate(services));
    EXPECT_FALSE(lookupEnded->load()) << "start-up waited for the time server";
    EXPECT_EQ(form1.ui()->Label59->text(), QStringLiteral("current date"));
    answer->release();
    for (int i = 0; i < 500 && form1.ui()->Label59->text() == u"current date"; ++i)
        QTest::qWait(10);
    EXPECT_EQ(form1.ui()->Label59->text(), shortDateText(QDate(2024, 1, 1)));
}
