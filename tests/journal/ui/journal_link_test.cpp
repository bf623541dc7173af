// The journal at the calculator's windows, through the real widgets: a
// calculation saved with "В журнал", found in the journal window and opened
// again comes back exactly; with another board price in the price list the
// saved and the new totals stand side by side. With KVORLAN_SCREENSHOT_DIR
// set, the reopened quote is kept there as a PNG.
#include "journal/ui/journal_link.h"

#include "journal/quote_journal.h"
#include "journal/server_journal.h"
#include "support/test_server.h"

#include "costing/ui/main_window.h"
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/text_file.h"
#include "platform/ui/qt_platform.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/run_calc.h"
#include "support/sample_quotes.h"
#include "support/screenshots.h"
#include "support/small_disk.h"
#include "ui_journal_window.h"
#include "ui_main_window.h"
#include "ui_quote_comparison_dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace kvorlan {
namespace {

using test::fakePlatform;

QString journalPath() { return QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite")); }

// Every text the estimator sees in the main window and the packing window.
QStringList windowTexts(TForm1& main, TForm2& packing)
{
    QStringList texts;
    for (QLineEdit* e : main.findChildren<QLineEdit*>())
        if (e->window() == &main && !e->objectName().isEmpty())
            texts << e->objectName() + u'=' + e->text() + (e->isVisible() ? u'+' : u'-');
    for (QLabel* l : main.findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("Label")))
            texts << l->objectName() + u'=' + l->text() + (l->isVisible() ? u'+' : u'-');
    for (const auto* g : { main.ui()->RadioGroup1, main.ui()->RadioGroup2, main.ui()->RadioGroup3,
             main.ui()->RadioGroup4, main.ui()->RadioGroup5 })
        texts << g->objectName() + u'=' + QString::number(g->itemIndex());
    texts << QStringLiteral("kind=") + QString::number(main.ui()->ComboBox1->currentIndex());
    for (QLineEdit* e : packing.findChildren<QLineEdit*>())
        texts << QStringLiteral("packing.") + e->objectName() + u'=' + e->text();
    texts << QStringLiteral("packing=") + packing.palletCountText() + u'/' + packing.costPerPalletText() + u'/'
            + packing.costPerOrderText();
    texts.sort();
    return texts;
}

// The POSIX locks this process holds on the files, as /proc/locks lists them;
// -1 where the system has no such list.
int locksHeldOn(const QStringList& paths)
{
#ifdef Q_OS_WIN
    Q_UNUSED(paths);
    return -1;
#else
    QStringList files;
    for (const QString& path : paths) {
        struct stat st { };
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            files << QString::asprintf(
                "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QString pid = QString::number(::getpid());
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        if (f.size() > 5 && f[1] == u"POSIX" && f[4] == pid && files.contains(f[5]))
            ++held;
    }
    return held;
#endif
}

// The program's real save dialogs, everything else as the fake platform has it.
class RealDialogs : public QtPlatform {
public:
    void showMessage(const QString& text, MessageKind kind) override { fakePlatform().showMessage(text, kind); }
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool openDocument(const QString&) override { return true; }
    QString currentDirectory() override { return fakePlatform().currentDir; }
};

// Clicks the button and cancels the save dialog it opens, once the dialog
// has listed its folder with every file's icon and type.
bool openAndCancelSaveDialog(QAbstractButton* button)
{
    bool listed = false;
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && waited.elapsed() > 20000) { // never listed: give up rather than wait for ever
            poll.stop();
            dialog->reject();
            return;
        }
        auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
        if (!model)
            return;
        // The journal's files do not match the dialog's filter: list them
        // anyway, greyed, so that their icons and types are asked for too.
        model->setNameFilterDisables(true);
        if (model->rowCount(model->index(dialog->directory().absolutePath())) < 3)
            return;
        poll.stop();
        const QModelIndex dir = model->index(dialog->directory().absolutePath());
        for (int r = 0; r < model->rowCount(dir); ++r) {
            model->data(model->index(r, 0, dir), Qt::DecorationRole);
            model->data(model->index(r, 2, dir), Qt::DisplayRole); // the type column
        }
        dialog->grab();
        QTest::qWait(300); // the gatherer thread fetches what the view asked for
        dialog->grab();
        listed = true;
        dialog->reject();
    });
    poll.start();
    button->click();
    return listed;
}

// "В журнал" clicked, and the save waited for: the journal's check before
// its first write runs on a thread of its own and the save follows from the
// event loop.
void saveAndWait(TForm1& main, JournalLink& link)
{
    main.ui()->SaveQuoteButton->click();
    for (int i = 0; i < 2000 && link.saving(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(link.saving()) << "the save still waits for the journal's check";
}

class JournalLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        packing.setPalletizer(&palletizer);
        main.setOtherWindows(&packing, &palletizer);
        main.show();
        link.setCustomerPrompt([this](const CustomerNote& start) {
            offered = start;
            return answer;
        });
    }

    // A box with a text of its own in every field, its packing and pallet worked out.
    void enterABox()
    {
        Ui::TForm1& ui = *main.ui();
        ui.ComboBox1->setCurrentIndex(int(ProductKind::Box));
        main.ComboBox1Change();
        const std::pair<QLineEdit*, const char*> fields[] = { { ui.Edit1, "420" }, { ui.Edit2, "310" },
            { ui.Edit3, "250" }, { ui.Edit10, "20000" }, { ui.Edit9, "7000" }, { ui.Edit8, "1500" },
            { ui.Edit14, "0.02" }, { ui.Edit12, "100" }, { ui.Edit16, "3000" }, { ui.Edit17, "0.1" },
            { ui.Edit18, "ул. Заводская, д. 7" }, { ui.Edit20, "Тверь" }, { ui.Edit19, "ТК-305" },
            { ui.Edit7, "34.67" }, { ui.Edit21, "500" }, { ui.Edit30, "900" } };
        for (const auto& [edit, text] : fields)
            edit->setText(QString::fromUtf8(text));
        ui.Edit15->setText(QStringLiteral("4"));
        packing.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("25"));
        packing.Button1Click();
        palletizer.maskEdit(9)->setText(QStringLiteral("420"));
        palletizer.maskEdit(10)->setText(QStringLiteral("310"));
        palletizer.maskEdit(11)->setText(QStringLiteral("250"));
        palletizer.maskEdit(12)->setText(QStringLiteral("10"));
        palletizer.maskEdit(14)->setText(QStringLiteral("20000"));
        palletizer.Button2Click();
        palletizer.Button1Click();
        main.Button1Click();
    }

    // The journal window's newest quote, opened.
    void openNewest()
    {
        main.ui()->JournalButton->click();
        JournalWindow* w = link.journalWindow();
        ASSERT_TRUE(w && w->isVisible());
        QTableView* table = w->ui()->QuoteTable;
        table->selectionModel()->setCurrentIndex(
            table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->ui()->OpenButton->click();
    }

    TForm1 main;
    TForm2 packing { main };
    TSDIAppForm palletizer;
    QuoteJournal journal { journalPath() };
    JournalLink link { journal, main, packing, &palletizer };
    std::optional<CustomerNote> offered;
    std::optional<CustomerNote> answer
        = CustomerNote { QStringLiteral("ООО «Ромашка»"), QStringLiteral("перезвонить") };
};

TEST_F(JournalLinkTest, ASavedQuoteOpensAgainExactlyAsItWas)
{
    EXPECT_FALSE(main.ui()->SaveQuoteButton->isEnabled()); // nothing calculated yet
    enterABox();
    ASSERT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    const QStringList before = windowTexts(main, packing);
    ASSERT_TRUE(main.ui()->SaveQuoteButton->isEnabled());

    saveAndWait(main, link);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->customer, QString());
    EXPECT_FALSE(main.ui()->SaveQuoteButton->isEnabled()); // saved once
    EXPECT_TRUE(main.ui()->JournalStatusLabel->isVisible());
    EXPECT_EQ(main.ui()->JournalStatusLabel->text(), QStringLiteral("Сохранено в журнал под № 1: ООО «Ромашка»"));
    test::keepScreenshot(main.grab(), "main_window_journal_buttons.png");
    QString error;
    const std::optional<Quote> saved = journal.load(1, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->note, QStringLiteral("перезвонить"));
    EXPECT_EQ(saved->inputs.chartNumber, QStringLiteral("ТК-305"));
    EXPECT_EQ(saved->inputs.numitems, 4);
    ASSERT_TRUE(saved->packing);
    EXPECT_EQ(saved->packing->inputs.batch, QStringLiteral("25"));
    ASSERT_TRUE(saved->pallet);
    EXPECT_GT(saved->pallet->plan.totalPacks, 0);

    // The next quote offers the last customer again.
    main.Button1Click();
    answer.reset();
    saveAndWait(main, link);
    EXPECT_EQ(offered->customer, QStringLiteral("ООО «Ромашка»"));
    EXPECT_TRUE(main.ui()->SaveQuoteButton->isEnabled()); // cancelled: not saved

    // Another order in every window, then the saved one back.
    main.Button6Click();
    main.ui()->ComboBox1->setCurrentIndex(int(ProductKind::Sheet));
    main.ComboBox1Change();
    main.ui()->Edit1->setText(QStringLiteral("1000"));
    main.ui()->Edit10->setText(QStringLiteral("5"));
    packing.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("999"));
    main.Button1Click();
    packing.Button1Click();
    ASSERT_NE(windowTexts(main, packing), before);

    openNewest();
    EXPECT_EQ(windowTexts(main, packing), before);
    EXPECT_FALSE(link.comparison() && link.comparison()->isVisible());
    EXPECT_TRUE(main.ui()->JournalStatusLabel->text().endsWith(QStringLiteral("итоги те же")))
        << main.ui()->JournalStatusLabel->text().toStdString();
    EXPECT_TRUE(main.ui()->SaveQuoteButton->isEnabled()); // the reopened quote may be saved anew
}

TEST_F(JournalLinkTest, WithTodaysPriceTheSavedAndTheNewTotalsStandSideBySide)
{
    enterABox();
    saveAndWait(main, link);
    const QString oldTotal = main.ui()->Label47->text();
    ASSERT_TRUE(writeTextLines(QDir(fakePlatform().currentDir).filePath(QStringLiteral("prlist.txt")),
        { QStringLiteral("В Т21 41.20"), QStringLiteral("С Т21 44.00") }));
    openNewest();
    EXPECT_EQ(main.ui()->Edit7->text(), QStringLiteral("41.20"));
    const QString newTotal = main.ui()->Label47->text();
    EXPECT_NE(newTotal, oldTotal);

    QuoteComparisonDialog* comparison = link.comparison();
    ASSERT_TRUE(comparison && comparison->isVisible());
    QTableWidget* table = comparison->ui()->ComparisonTable;
    const auto row = [table](int r) {
        return QStringList { table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text() };
    };
    EXPECT_EQ(row(0),
        (QStringList {
            QStringLiteral("Стоимость 1 м2 гофрокартона"), QStringLiteral("34.67"), QStringLiteral("41.20") }));
    // What changed comes first, the order total last of those.
    int changed = 1;
    while (changed < table->rowCount() && table->item(changed, 2)->font().bold())
        ++changed;
    EXPECT_EQ(row(changed - 1), (QStringList { QStringLiteral("Итого стоимость заказа"), oldTotal, newTotal }));
    EXPECT_LT(changed, table->rowCount()); // the trim, for one, stays
    EXPECT_EQ(row(changed)[1], row(changed)[2]);
    EXPECT_TRUE(comparison->ui()->ComparisonLabel->text().contains(QStringLiteral("цены изменились")));

    const QString dir = qEnvironmentVariable("KVORLAN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QPixmap left = main.grab();
        const QPixmap right = comparison->grab();
        QPixmap both(left.width() + right.width() + 10, std::max(left.height(), right.height()));
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(left.width() + 10, 0, right);
        p.end();
        EXPECT_TRUE(both.save(QDir(dir).filePath(QStringLiteral("journal_reopened_prices_changed.png"))));
    }
}

TEST_F(JournalLinkTest, EnglishReachesTheJournalsButtonsAndWindows)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"),
        fakePlatform().currentDir + QStringLiteral("/English.lng")));
    main.ui()->JournalButton->click(); // a window made before the language
    main.listLanguages();
    main.applyLanguageAtStart(main.ui()->ComboBox2->findText(QStringLiteral("English")));
    EXPECT_EQ(main.ui()->SaveQuoteButton->text(), QStringLiteral("To journal"));
    EXPECT_EQ(main.ui()->JournalButton->text(), QStringLiteral("Journal"));
    JournalWindow* w = link.journalWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quote journal"));
    EXPECT_EQ(w->ui()->OpenButton->text(), QStringLiteral("Open"));
    EXPECT_EQ(w->ui()->SearchLabel->text(), QStringLiteral("Search:"));
    EXPECT_EQ(w->ui()->XlsxButton->text(), QStringLiteral("Export XLSX..."));
}

TEST(JournalLink, WithoutAUsableJournalTheCalculatorGoesOnAndSaysWhy)
{
    const QString path = journalPath();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is a price list, not a journal\r\n").repeated(40));
    }
    TForm1 main;
    TForm2 packing(main);
    QuoteJournal journal(path);
    JournalLink link(journal, main, packing, nullptr);
    link.setCustomerPrompt([](const CustomerNote&) { return CustomerNote {}; });
    main.ui()->ComboBox1->setCurrentIndex(int(ProductKind::Box));
    main.Button1Click();
    EXPECT_EQ(main.ui()->Label47->text(), QStringLiteral("178 640.00"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()); // the journal is not looked at before its first use
    saveAndWait(main, link);
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(main.ui()->SaveQuoteButton->isEnabled());
    EXPECT_FALSE(main.ui()->JournalButton->isEnabled());
    EXPECT_EQ(main.ui()->SaveQuoteButton->toolTip(), journal.message());
    EXPECT_EQ(main.ui()->JournalButton->toolTip(), journal.message());
}

// A server that does not answer in time: the main window's note says so, no
// box stops the estimator, the calculation stays to be saved again, and the
// next save goes through once the server answers.
TEST(JournalLink, ASaveTheServerDidNotTakeStaysToBeSavedAgain)
{
    test::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    TForm1 main;
    TForm2 packing(main);
    ServerJournal journal(db.address());
    JournalLink link(journal, main, packing, nullptr);
    link.setCustomerPrompt([](const CustomerNote&) { return CustomerNote { QStringLiteral("ООО «Ромашка»"), {} }; });
    main.ui()->ComboBox1->setCurrentIndex(int(ProductKind::Box));
    main.Button1Click();
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    const QUrl url(db.address());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("link-holder"));
        other.setHostName(url.host());
        other.setPort(url.port());
        other.setDatabaseName(db.name());
        other.setUserName(QStringLiteral("kvorlan"));
        other.setPassword(test::testServerPassword());
        ASSERT_TRUE(other.open());
        {
            QSqlQuery hold(other);
            ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
            ASSERT_TRUE(hold.exec(QStringLiteral("LOCK TABLE journal_revision IN ACCESS EXCLUSIVE MODE")));
            saveAndWait(main, link);
            EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
            // What to do comes first, so it shows however narrow the window; the reason follows.
            EXPECT_TRUE(main.ui()->JournalStatusLabel->text().startsWith(QStringLiteral("Расчет остался в окне")))
                << main.ui()->JournalStatusLabel->text().toStdString();
            const QString whole = main.ui()->JournalStatusLabel->toolTip().isEmpty()
                ? main.ui()->JournalStatusLabel->text()
                : main.ui()->JournalStatusLabel->toolTip();
            EXPECT_TRUE(whole.contains(QStringLiteral("сервер не ответил вовремя"))) << whole.toStdString();
            EXPECT_TRUE(main.ui()->SaveQuoteButton->isEnabled());
            ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("link-holder"));
    saveAndWait(main, link);
    EXPECT_TRUE(main.ui()->JournalStatusLabel->text().startsWith(QStringLiteral("Сохранено в журнал под №")))
        << main.ui()->JournalStatusLabel->text().toStdString();
    EXPECT_EQ(
        db.column(QStringLiteral("SELECT customer FROM quotes")), QStringList { QStringLiteral("ООО «Ромашка»") });
}

TEST_F(JournalLinkTest, TheJournalIsOpenedWhenFirstUsed)
{
    const QString path = journalPath();
    const QStringList files { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") };
    enterABox();
    main.Button1Click();
    for (const QString& f : files)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_FALSE(journal.isOpen());
    EXPECT_TRUE(main.ui()->SaveQuoteButton->isEnabled());
    EXPECT_TRUE(main.ui()->JournalButton->isEnabled());
    saveAndWait(main, link);
    EXPECT_TRUE(journal.isOpen());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

// The file's check before the first write runs on a thread of its own: the
// click returns at once, the window says what it waits for and takes no
// second save; the quote is saved when the check ends, or when the link goes
// before that.
TEST_F(JournalLinkTest, TheFirstSaveWaitsForTheCheckOffTheWindowsThread)
{
    enterABox();
    main.ui()->SaveQuoteButton->click();
    ASSERT_TRUE(link.saving());
    EXPECT_EQ(main.ui()->JournalStatusLabel->text(), QStringLiteral("Журнал проверяется перед первой записью…"));
    EXPECT_FALSE(main.ui()->SaveQuoteButton->isEnabled());
    link.saveLastCalculation(); // asked again while one waits: ignored
    for (int i = 0; i < 2000 && link.saving(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(link.saving());
    EXPECT_TRUE(main.ui()->JournalStatusLabel->text().startsWith(QStringLiteral("Сохранено в журнал под № 1")))
        << main.ui()->JournalStatusLabel->text().toStdString();
    // Later saves of the run need no check and are made at once.
    main.Button1Click();
    ASSERT_TRUE(main.ui()->SaveQuoteButton->isEnabled());
    main.ui()->SaveQuoteButton->click();
    EXPECT_FALSE(link.saving());
    EXPECT_TRUE(main.ui()->JournalStatusLabel->text().startsWith(QStringLiteral("Сохранено в журнал под № 2")));

    // The next run's link goes (the program ends) while the check still runs.
    {
        QuoteJournal next(journalPath());
        JournalLink nextLink(next, main, packing, nullptr);
        nextLink.setCustomerPrompt([](const CustomerNote&) {
            return CustomerNote { QStringLiteral("АО «Поздний»"), {} };
        });
        main.Button1Click();
        main.ui()->SaveQuoteButton->click();
        ASSERT_TRUE(nextLink.saving());
    }
    QuoteJournal after(journalPath());
    QString error;
    const auto rows = QuoteJournal::readAllRows(after.source(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(rows->front().text(QuoteText::Customer), QStringLiteral("АО «Поздний»"));
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
}

TEST(JournalLink, APlainStartOnAFullDiskShowsNoBox)
{
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    disk.fill();
    TForm1 main;
    TForm2 packing(main);
    QuoteJournal journal(disk.filePath(QStringLiteral("journal.sqlite")));
    JournalLink link(journal, main, packing, nullptr);
    main.show();
    main.Button1Click();
    EXPECT_TRUE(fakePlatform().messages.isEmpty()) << fakePlatform().messages.join(u'\n').toStdString();
    EXPECT_TRUE(disk.files().isEmpty()) << disk.files().join(u' ').toStdString();
}

TEST_F(JournalLinkTest, AnEmptyJournalFileMadeANewJournalIsSaidInTheNote)
{
    QFile empty(journalPath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    enterABox();
    saveAndWait(main, link);
    const QString note = main.ui()->JournalStatusLabel->toolTip().isEmpty() ? main.ui()->JournalStatusLabel->text()
                                                                            : main.ui()->JournalStatusLabel->toolTip();
    EXPECT_TRUE(note.contains(QStringLiteral("0 байт"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("под № 1"))) << note.toStdString();
}

TEST_F(JournalLinkTest, ADamagedJournalOffersARecoveredCopy)
{
    // A journal of 60 quotes, damaged in the middle before this run uses it.
    const QString path = journalPath();
    {
        QuoteJournal before(path);
        std::vector<Quote> quotes;
        for (int i = 0; i < 60; ++i)
            quotes.push_back(test::sampleQuote(i));
        QString error;
        ASSERT_TRUE(before.insert(quotes, &error)) << error.toStdString();
    }
    QString error;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        ASSERT_GT(b.size(), 8 * 4096);
        for (qsizetype i = b.size() / 2; i < b.size() / 2 + 4096; ++i)
            b[i] = char(i * 13);
        f.seek(0);
        f.write(b);
    }
    enterABox();
    saveAndWait(main, link);
    ASSERT_FALSE(fakePlatform().messages.isEmpty());
    EXPECT_TRUE(fakePlatform().messages.last().contains(QStringLiteral("повреждён")))
        << fakePlatform().messages.last().toStdString();
    EXPECT_FALSE(main.ui()->SaveQuoteButton->isEnabled());

    main.ui()->JournalButton->click();
    JournalWindow* w = link.journalWindow();
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_TRUE(w->recoverButton()->isVisible());
    const QString copy = QDir(fakePlatform().currentDir).filePath(QStringLiteral("копия.sqlite"));
    fakePlatform().saveNames.push_back(copy);
    QSignalSpy finished(w, &JournalWindow::recoveryFinished);
    w->recoverButton()->click();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(fakePlatform().messages.last().contains(QStringLiteral("восстановлено расчетов:")))
        << fakePlatform().messages.last().toStdString();
    QuoteJournal recovered(copy);
    const auto rows = QuoteJournal::readAllRows(recovered.source(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    // The page in the middle holds about a quarter of the quotes' list rows
    // (each row carries its identity); the rest come back.
    EXPECT_GT(rows->size(), 20u);
    EXPECT_LT(rows->size(), 60u);
}

// The journal window's loader reads on a connection of its own for a moment
// after a save, holding a lock of its own meanwhile: the count is taken once
// such readers have ended. Locks dropped for good never come back.
bool locksSettleAt(const QStringList& files, int held)
{
    return QTest::qWaitFor([&] { return locksHeldOn(files) == held; }, 5000);
}

// Qt's file dialog used to read every file it listed to tell its type, and
// closing that descriptor dropped SQLite's POSIX locks on the journal: a
// second process then took the write-ahead log away, and a quote saved by
// this window vanished.
TEST_F(JournalLinkTest, SaveDialogsInTheJournalsFolderKeepItsLocks)
{
    RealDialogs dialogs;
    setPlatform(&dialogs);
    const auto restore = qScopeGuard([] { setPlatform(&fakePlatform()); });
    enterABox();
    saveAndWait(main, link);
    const QString path = journalPath();
    const QStringList files { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") };
    const int held = locksHeldOn(files);
    ASSERT_GT(held, 0);
    main.ui()->JournalButton->click();
    ASSERT_TRUE(link.journalWindow());
    struct Dialog {
        const char* what;
        QAbstractButton* button;
    };
    const Dialog buttons[] = { { "Отчет", main.ui()->Button4 }, { "Технологическая карта", main.ui()->Button5 },
        { "DXF", main.ui()->Button8 }, { "journal export", link.journalWindow()->ui()->XlsxButton } };
    for (const Dialog& d : buttons) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.button->isEnabled(); }, 10000)) << d.what;
        EXPECT_TRUE(openAndCancelSaveDialog(d.button)) << d.what;
        EXPECT_TRUE(locksSettleAt(files, held)) << "after the dialog of " << d.what << ": " << locksHeldOn(files);
        std::cout << d.what << ": locks on the journal before " << held << ", after " << locksHeldOn(files)
                  << std::endl;
    }

    // Another process saves and ends; then this window saves again.
    const test::CalcRun other
        = test::runCalc({ QStringLiteral("cost"), QStringLiteral("type=2"), QStringLiteral("--journal"),
                            QStringLiteral("--customer"), QStringLiteral("другой процесс") },
            fakePlatform().currentDir);
    ASSERT_EQ(other.exitCode, 0) << other.standardError.constData();
    const qint64 otherId = other.json[QStringLiteral("journalId")].toInteger();
    main.Button1Click();
    saveAndWait(main, link);
    EXPECT_TRUE(locksSettleAt(files, held)) << locksHeldOn(files);

    QString error;
    const auto rows = QuoteJournal::readAllRows(journal.source(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    QSet<qint64> ids;
    for (const QuoteListRow& row : *rows)
        ids.insert(row.id);
    EXPECT_EQ(ids, (QSet<qint64> { 1, 2, 3 }));
    EXPECT_EQ(otherId, 2);
    const std::optional<Quote> theOther = journal.load(otherId, &error);
    ASSERT_TRUE(theOther) << error.toStdString();
    EXPECT_EQ(theOther->customer, QStringLiteral("другой процесс"));
}

} // namespace
} // namespace kvorlan
