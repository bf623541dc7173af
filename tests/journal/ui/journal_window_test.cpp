// The journal window through its real widgets, on a real journal file.
// With KVORLAN_SCREENSHOT_DIR set, the window is kept there as a PNG.
#include "journal/ui/journal_window.h"

#include "journal/quote_journal.h"
#include "journal/server_journal.h"

#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/sample_quotes.h"
#include "support/screenshots.h"
#include "support/test_server.h"
#include "ui_journal_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

// The path is resolved from the fake platform's current directory on each call, so a test can
// write a journal, let it go out of scope and open the same file again.
QString journalPath() { return QDir(fakePlatform().currentDir).filePath(QStringLiteral("journal.sqlite")); }

// n sample quotes, a minute apart, the first one n minutes ago.
void fill(QuoteJournal& journal, int n, int first = 0)
{
    std::vector<Quote> quotes;
    // Quote i is created n - i minutes ago. With n = 120, quote 0 is 120 minutes old and quote 119
    // one minute old, so the highest index is the newest and comes first in a list sorted by date
    // descending.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60 * n);
    for (int i = 0; i < n; ++i) {
        quotes.push_back(test::sampleQuote(first + i));
        quotes.back().created = start.addSecs(60 * i);
    }
    QString error;
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this helper;
    // the calling test runs on.
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
}

// Reads the text through the table's own model, so row counts in the order shown, after filter and
// sort.
QString cell(const JournalWindow& w, int row, QuoteColumn column)
{
    const QAbstractItemModel* m = w.ui()->QuoteTable->model();
    return m->data(m->index(row, int(column))).toString();
}

// Types each character as a key press (QTest::keyClicks takes only ASCII).
void type(QWidget* widget, const QString& text)
{
    // The key code is unknown on purpose: the line edit inserts the text carried by the event.
    // Each character is a separate edit, so a search field filters once per character, not once
    // for the whole string.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void waitForList(JournalWindow& w)
{
    // A list that is already complete sends no further signal, and waiting for one would run into
    // the timeout, hence the check first. No events are processed between the check and the
    // creation of the spy.
    if (!w.listComplete()) {
        QSignalSpy loaded(&w, &JournalWindow::listLoaded);
        ASSERT_TRUE(loaded.wait(30000));
    }
}

// Replaces the selection with the given whole rows. The list must not be empty, because its first
// entry becomes the current row.
void selectRows(JournalWindow& w, const QList<int>& rows)
{
    QTableView* table = w.ui()->QuoteTable;
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(
            table->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection; a plain move of the current
    // cell could replace the rows just selected.
    table->selectionModel()->setCurrentIndex(table->model()->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

TEST(JournalWindow, ShowsTheNewestFirstFiltersAsYouTypeAndSortsByAnyColumn)
{
    QuoteJournal journal(journalPath());
    fill(journal, 120);
    JournalWindow w(journal);
    w.show();
    // 120 quotes fit into the first screen of 200, so the list has to be complete right after
    // show(), with no waiting.
    ASSERT_TRUE(w.listComplete());
    QTableView* table = w.ui()->QuoteTable;
    ASSERT_EQ(table->model()->rowCount(), 120);
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Расчетов: 120"));
    // fill() numbers the quotes from 0, so the newest of 120 is sample 119 and belongs in row 0.
    const Quote newest = test::sampleQuote(119);
    EXPECT_EQ(cell(w, 0, QuoteColumn::Customer), newest.customer);
    EXPECT_EQ(cell(w, 0, QuoteColumn::OrderTotal), newest.results.orderTotal.value_or(QString()));
    EXPECT_EQ(table->model()->headerData(int(QuoteColumn::OrderTotal), Qt::Horizontal).toString(),
        QStringLiteral("Сумма заказа"));

    // Typing narrows the list at every key.
    type(w.ui()->SearchEdit, QStringLiteral("ТК-11"));
    // Read straight after the last key: on a file journal the filter has to take effect within the
    // key event itself.
    const int found = table->model()->rowCount();
    EXPECT_EQ(found, 11); // ТК-11 and ТК-110 .. ТК-119
    for (int r = 0; r < found; ++r)
        EXPECT_TRUE(table->model()
                        ->data(table->model()->index(r, 1), Qt::ToolTipRole)
                        .toString()
                        .contains(QStringLiteral("ТК-11")));
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Найдено 11 из 120"));

    // A click on a header sorts by that column, a second click turns it round.
    w.ui()->SearchEdit->clear();
    QHeaderView* header = table->horizontalHeader();
    // The section's left edge in viewport coordinates, plus 5 pixels to land inside the header
    // cell. The click goes to the viewport because that is the widget of a header view that
    // receives mouse events.
    const int x = header->sectionViewportPosition(int(QuoteColumn::OrderTotal)) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    const auto totalAt = [&](int r) { return w.model().list().row(r).orderTotal; };
    // The direction of the first click is read from the header, not assumed; the checks below work
    // for either one.
    const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    // Compares each row with the one above it, so equal totals pass in both directions.
    for (int r = 1; r < 120; ++r)
        EXPECT_TRUE(ascending ? totalAt(r - 1) <= totalAt(r) : totalAt(r - 1) >= totalAt(r)) << r;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_NE(header->sortIndicatorOrder() == Qt::AscendingOrder, ascending);
    // After the turn the two ends are enough: what was the smallest total must now be at the other
    // end of the list.
    EXPECT_EQ(ascending ? totalAt(0) >= totalAt(119) : totalAt(0) <= totalAt(119), true);

    // The date range leaves out what lies before it.
    w.ui()->FromDate->setDate(QDate::currentDate().addDays(1));
    // The range starts tomorrow while the quotes are at most two hours old, so ticking the box
    // must empty the list, and clearing it must bring all 120 back.
    w.ui()->FromCheck->setChecked(true);
    EXPECT_EQ(table->model()->rowCount(), 0);
    w.ui()->FromCheck->setChecked(false);
    EXPECT_EQ(table->model()->rowCount(), 120);
}

TEST(JournalWindow, TheNewestAreOnScreenAtOnceAndTheRestFollows)
{
    QuoteJournal journal(journalPath());
    fill(journal, JournalWindow::FirstScreenRows + 250);
    JournalWindow w(journal);
    w.show();
    // 450 quotes are stored, but right after show() just the first 200 are in the model; the other
    // 250 arrive once events are processed in waitForList().
    EXPECT_EQ(w.ui()->QuoteTable->model()->rowCount(), JournalWindow::FirstScreenRows);
    // A filter typed before the whole list is in applies to it when it comes.
    w.ui()->SearchEdit->setText(QStringLiteral("тк-1"));
    waitForList(w);
    // totalCount() covers the whole journal whatever the filter, while the table's row count below
    // is what passed the filter. The lower-case search text also shows that case is ignored.
    EXPECT_EQ(w.model().list().totalCount(), JournalWindow::FirstScreenRows + 250);
    // ТК-1, ТК-10..19, ТК-100..199, ТК-1000.. : 1 + 10 + 100 = 111 of 450
    EXPECT_EQ(w.ui()->QuoteTable->model()->rowCount(), 111);
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Найдено 111 из 450"));
}

TEST(JournalWindow, RemovedQuotesComeBackWhileTheWindowIsOpen)
{
    QuoteJournal journal(journalPath());
    fill(journal, 10);
    JournalWindow w(journal);
    w.show();
    selectRows(w, { 1, 2 });
    // The ids are taken before the removal, since rows are renumbered afterwards. Row 0 holds
    // sample 9, so rows 1 and 2 are samples 8 and 7.
    const qint64 a = w.model().idAt(1), b = w.model().idAt(2);
    // One answer is used up per question: the first click on the delete button gets No, the second
    // Yes.
    fakePlatform().answers = { false, true };
    w.ui()->DeleteButton->click(); // the user says No
    EXPECT_EQ(w.model().rowCount(), 10);
    w.ui()->DeleteButton->click();
    // Both clicks must have asked, the refused one included, so the question that was accepted is
    // at index 1.
    ASSERT_EQ(fakePlatform().questions.size(), 2);
    EXPECT_EQ(fakePlatform().questions[1], QStringLiteral("Удалить из журнала 2 расчета?"));
    EXPECT_EQ(w.model().rowCount(), 8);
    EXPECT_EQ(w.ui()->StatusLabel->text(), QStringLiteral("Удалено 2 расчета. Пока окно открыто, их можно вернуть."));
    QString error;
    // The removal reaches the journal at once and is not put off until the window closes: the
    // quote can no longer be loaded.
    EXPECT_FALSE(journal.load(a, &error));
    EXPECT_TRUE(w.ui()->UndoButton->isEnabled());

    w.ui()->UndoButton->click();
    EXPECT_EQ(w.ui()->StatusLabel->text(), QStringLiteral("Возвращено 2 расчета"));
    EXPECT_EQ(w.model().rowCount(), 10);
    // Undo has to restore the quotes under their old ids and in their old places, not add them as
    // new entries.
    EXPECT_EQ(w.model().idAt(1), a);
    EXPECT_EQ(w.model().idAt(2), b);
    EXPECT_TRUE(journal.load(a, &error)) << error.toStdString();
    EXPECT_FALSE(w.ui()->UndoButton->isEnabled());

    // Once the window is closed a removal is final.
    selectRows(w, { 0 });
    fakePlatform().answers = { true };
    w.ui()->DeleteButton->click();
    EXPECT_EQ(fakePlatform().questions.back(), QStringLiteral("Удалить из журнала 1 расчет?"));
    EXPECT_EQ(w.ui()->StatusLabel->text(), QStringLiteral("Удален 1 расчет. Пока окно открыто, его можно вернуть."));
    EXPECT_TRUE(w.ui()->UndoButton->isEnabled());
    w.close();
    // The same window object is shown again, so it is close() that must drop what undo could bring
    // back, not the destructor. Nine rows remain of ten.
    w.show();
    EXPECT_FALSE(w.ui()->UndoButton->isEnabled());
    EXPECT_EQ(w.model().rowCount(), 9);
}

TEST(JournalWindow, OpenHandsTheWholeQuoteOverAndDuplicateAsksForTheCustomer)
{
    QuoteJournal journal(journalPath());
    fill(journal, 3);
    JournalWindow w(journal);
    w.show();
    // Three quotes sorted newest first put the oldest, sample 0, in row 2.
    selectRows(w, { 2 });
    QSignalSpy opened(&w, &JournalWindow::openRequested);
    w.ui()->OpenButton->click();
    ASSERT_EQ(opened.size(), 1);
    // The first index is the emission, the second the signal's argument; the argument carries the
    // complete quote, not just its id.
    const Quote quote = opened[0][0].value<Quote>();
    const Quote oldest = test::sampleQuote(0);
    EXPECT_EQ(quote.customer, oldest.customer);
    EXPECT_EQ(quote.inputs.chartNumber, oldest.inputs.chartNumber);
    EXPECT_EQ(quote.results.orderTotal, oldest.results.orderTotal);

    // Stays empty unless the prompt is called, which tells a prompt that was skipped from one that
    // was given an empty customer.
    std::optional<CustomerNote> asked;
    // Takes the place of the customer dialog: it records what the window offers as a starting
    // value and returns the customer and note for the copy.
    w.setCustomerPrompt([&](const CustomerNote& start) {
        asked = start;
        return CustomerNote { QStringLiteral("АО «Другой»"), QStringLiteral("та же коробка") };
    });
    w.ui()->DuplicateButton->click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->customer, oldest.customer);
    ASSERT_EQ(w.model().rowCount(), 4);
    // The copy has to appear in row 0, as the newest quote. Had it kept the creation time of the
    // oldest one, it would sort at the bottom.
    EXPECT_EQ(cell(w, 0, QuoteColumn::Customer), QStringLiteral("АО «Другой»"));
    QString error;
    const std::optional<Quote> copy = journal.load(w.model().idAt(0), &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_EQ(copy->note, QStringLiteral("та же коробка"));
    // Customer and note of the copy were changed, so the documents can match just because
    // quoteDocument() leaves those two out; all it does contain must have been copied unchanged.
    EXPECT_EQ(QString::fromUtf8(quoteDocument(*copy)), QString::fromUtf8(quoteDocument(quote)));
    // The note keeps to one line, the number with its sign.
    QLabel* status = w.ui()->StatusLabel;
    EXPECT_EQ(status->text(), QStringLiteral("Копия сохранена под №\u00a0%1").arg(copy->id));
    // A changed text marks the layout for a later update. Activating it now gives the label its
    // new size before the height is measured.
    w.layout()->activate();
    EXPECT_LT(status->height(), 2 * status->fontMetrics().lineSpacing()) << status->width();
}

// Each time the window opens, typing goes to the search.
TEST(JournalWindow, TheSearchHasTheFocusEveryTimeTheWindowOpens)
{
    QuoteJournal journal(journalPath());
    fill(journal, 3);
    JournalWindow w(journal);
    for (int round = 0; round < 3; ++round) {
        w.show();
        // focusWidget() names the child that has, or would get, the focus in this window, so the
        // check does not depend on the desktop activating the window.
        EXPECT_EQ(w.focusWidget(), w.ui()->SearchEdit) << round;
        // Moves the focus away before closing; otherwise the next round would pass simply because
        // the search field had kept it.
        w.ui()->QuoteTable->setFocus();
        w.close();
    }
}

TEST(JournalWindow, ExportsTheListOrTheSelectionOffTheWindowsThread)
{
    QuoteJournal journal(journalPath());
    fill(journal, 30);
    JournalWindow w(journal);
    w.show();
    // The name has no extension. The window has to add .csv or .xlsx itself, as the files opened
    // below show.
    const QString path = QDir(fakePlatform().currentDir).filePath(QStringLiteral("выгрузка"));
    fakePlatform().saveNames = { path, path };
    // One spy serves all three exports, so the results are found at indexes 0, 1 and 2 in the
    // order of the clicks.
    QSignalSpy finished(&w, &JournalWindow::exportFinished);
    w.ui()->CsvButton->click();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(fakePlatform().saveDefaults, QStringList { QStringLiteral("Журнал.csv") });
    QFile csv(path + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // One header line and 30 quotes, each ended by CRLF, the last one too, make 31.
    EXPECT_EQ(csv.readAll().count("\r\n"), 31);

    selectRows(w, { 3, 4 });
    w.ui()->SelectedOnlyCheck->setChecked(true);
    w.ui()->XlsxButton->click();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished[1][0].toBool());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".xlsx")));
    EXPECT_TRUE(w.ui()->StatusLabel->text().startsWith(QStringLiteral("Выгружено расчетов: 2")))
        << w.ui()->StatusLabel->text().toStdString();
    QFile before(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The bytes of the good export are kept to compare with the file after the failed one.
    const QByteArray old = before.readAll();

    // The disk is full: an error names the file, and the last export stays.
    fakePlatform().messages.clear();
    // Emptied so that index 0 below is the message from the failed export.
    fakePlatform().messageKinds.clear();
    fakePlatform().saveNames = { path };
    {
        // Writes fail with ENOSPC while this object lives. The wait must stay inside the block:
        // the export runs on another thread, and leaving early could lift the fault before the
        // file is written.
        InjectedWriteFault full(WriteStep::Write, ENOSPC);
        w.ui()->XlsxButton->click();
        ASSERT_TRUE(finished.wait(30000));
    }
    EXPECT_FALSE(finished[2][0].toBool());
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(QDir::toNativeSeparators(path + QStringLiteral(".xlsx"))))
        << fakePlatform().messages[0].toStdString();
    EXPECT_EQ(fakePlatform().messageKinds[0], MessageKind::Error);
    QFile after(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The same bytes as before: a failed export to an existing name must leave the earlier file
    // whole, not cut short or half written.
    EXPECT_EQ(after.readAll(), old);
    EXPECT_TRUE(w.ui()->XlsxButton->isEnabled());
}

TEST(JournalWindow, AJournalThatCannotBeWrittenCanStillBeBrowsed)
{
    {
        // The inner block closes the journal before the file is altered through a second
        // connection.
        QuoteJournal journal(journalPath());
        fill(journal, 5);
    }
    {
        // A connection name of its own keeps this one apart from the default connection and any
        // other in the process. The block ends before removeDatabase(), which expects that no
        // QSqlDatabase object or query still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(journalPath());
        ASSERT_TRUE(db.open());
        // With this user_version in the file the journal must open as ReadOnly, which the check on
        // access() below confirms before the window is tried.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 7"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QuoteJournal journal(journalPath());
    ASSERT_EQ(journal.access(), QuoteJournal::Access::ReadOnly);
    JournalWindow w(journal);
    w.show();
    EXPECT_EQ(w.model().rowCount(), 5);
    selectRows(w, { 0 });
    EXPECT_TRUE(w.ui()->OpenButton->isEnabled());
    EXPECT_FALSE(w.ui()->DeleteButton->isEnabled());
    EXPECT_FALSE(w.ui()->DuplicateButton->isEnabled());
    // The journal's own message explains the state in two places: the tooltip of the disabled
    // button and the status line.
    EXPECT_EQ(w.ui()->DeleteButton->toolTip(), journal.message());
    EXPECT_EQ(w.ui()->StatusLabel->text(), journal.message());
    EXPECT_TRUE(w.ui()->CsvButton->isEnabled());
}

TEST(JournalWindow, Screenshot)
{
    QuoteJournal journal(journalPath());
    fill(journal, 400);
    JournalWindow w(journal);
    w.resize(1100, 560);
    w.show();
    waitForList(w);
    type(w.ui()->SearchEdit, QStringLiteral("ромашка"));
    w.ui()->QuoteTable->sortByColumn(int(QuoteColumn::OrderTotal), Qt::DescendingOrder);
    selectRows(w, { 2 });
    // The two bounds show that the filter found something and still left something out; the
    // selected row 2 needs at least three matches.
    EXPECT_GT(w.model().rowCount(), 10);
    EXPECT_LT(w.model().rowCount(), 400);
    test::keepScreenshot(w.grab(), "journal_window.png");
}

// The order matters: quotes are dealt out by index modulo 3, and the tests look up the expected
// names by the same index.
QStringList threeEstimators()
{
    return { QStringLiteral("Иванова Е."), QStringLiteral("Петров А."), QStringLiteral("Смирнова О.") };
}

// count sample quotes, a minute apart up to now, saved by the three
// estimators in turn.
std::vector<Quote> quotesTakenInTurn(int count)
{
    const QStringList estimators = threeEstimators();
    std::vector<Quote> quotes;
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60 * count);
    for (int i = 0; i < count; ++i) {
        quotes.push_back(test::sampleQuote(i));
        quotes.back().created = start.addSecs(60 * i);
        // 90 quotes give each estimator exactly 30. The newest, number 89, falls to index 89 % 3 =
        // 2, the third name.
        quotes.back().estimator = estimators[i % 3];
    }
    return quotes;
}

// Several estimators on one server: each quote shows who saved it, and the
// estimator field keeps one estimator's quotes.
TEST(JournalWindow, OnAServerEachQuoteShowsItsEstimatorWhoCanBeFilteredOn)
{
    // Declared before the journal and the window so that it is destroyed after them, while neither
    // uses the database any more.
    test::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ServerJournal journal(db.address());
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    const QStringList estimators = threeEstimators();
    std::vector<Quote> quotes = quotesTakenInTurn(90);
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    JournalWindow w(journal);
    w.resize(1100, 560);
    w.show();
    waitForList(w);
    QTableView* table = w.ui()->QuoteTable;
    ASSERT_EQ(table->model()->rowCount(), 90);
    EXPECT_EQ(
        table->model()->headerData(int(QuoteColumn::Estimator), Qt::Horizontal).toString(), QStringLiteral("Сметчик"));
    EXPECT_EQ(cell(w, 0, QuoteColumn::Estimator), estimators[89 % 3]);

    // The estimator field is looked up by its object name, so renaming the widget would break this
    // lookup at run time, not at compile time.
    auto* estimator = w.findChild<QLineEdit*>(QStringLiteral("EstimatorEdit"));
    ASSERT_NE(estimator, nullptr);
    type(estimator, QStringLiteral("петров"));
    waitForList(w); // the server searches
    ASSERT_EQ(table->model()->rowCount(), 30);
    for (int r = 0; r < 30; ++r)
        EXPECT_EQ(cell(w, r, QuoteColumn::Estimator), estimators[1]) << r;
    estimator->clear();
    waitForList(w);
    EXPECT_EQ(table->model()->rowCount(), 90);
    selectRows(w, { 1 });
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Расчетов: 90"));
    QCoreApplication::processEvents(); // the count's label takes its new width
    test::keepScreenshot(w.grab(), "journal_window_postgresql.png");
}

// The quotes of the server's journal as the in-memory list shows them.
QList<qint64> listedIds(JournalStore& journal, const QuoteFilter& filter, QuoteColumn column, Qt::SortOrder order)
{
    QString error;
    auto rows = JournalStore::readAllRows(journal.source(), &error);
    // Not an ASSERT, as the function returns a value. After a failed read the list is built from
    // no rows, so the caller compares with an empty result instead of dereferencing nothing.
    EXPECT_TRUE(rows) << error.toStdString();
    QuoteList list(rows ? std::move(*rows) : std::vector<QuoteListRow> {});
    // Filter and sort are done here in memory over all rows, which gives the reference that the
    // server's own search is compared with.
    list.setFilter(filter);
    list.setSort(column, order);
    QList<qint64> ids;
    for (qsizetype i = 0; i < list.size(); ++i)
        ids << list.row(i).id;
    return ids;
}

// Covers just the rows the model has loaded so far; for a complete comparison on a server call
// scrollToTheEnd() first.
QList<qint64> shownIds(JournalWindow& w)
{
    QList<qint64> ids;
    for (int r = 0; r < w.model().rowCount(); ++r)
        ids << w.model().idAt(r);
    return ids;
}

// Scrolls to the end until the server has handed every page over.
void scrollToTheEnd(JournalWindow& w)
{
    QTableView* table = w.ui()->QuoteTable;
    // Each round brings in at most the next page. The cap of 50 rounds ends the loop if the model
    // keeps reporting more rows without getting them.
    for (int round = 0; round < 50 && w.model().list().hasMore(); ++round) {
        // Created before the scroll, so it is in place for any signal the scroll sets off.
        QSignalSpy loaded(&w, &JournalWindow::listLoaded);
        table->scrollToBottom();
        QCoreApplication::processEvents();
        // The page may already have arrived during processEvents(). Waiting is right just while a
        // request is still running, since wait() looks for a new signal and not one already
        // recorded.
        if (w.model().fetching()) {
            ASSERT_TRUE(loaded.wait(10000));
        }
    }
}

// On a server the window asks the server: a first page at once, the rest as
// the list is scrolled, in the order of the column clicked, and what it
// finds is what the in-memory list would find.
TEST(JournalWindow, OnAServerTheSearchRunsThereAPageAtATime)
{
    test::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ServerJournal journal(db.address());
    ASSERT_TRUE(journal.canSave()) << journal.message().toStdString();
    // Two full pages and a part of a third, so scrolling has to fetch more than once and end on a
    // page that is not full.
    constexpr int Total = 2 * JournalWindow::PageRows + 100;
    std::vector<Quote> quotes = quotesTakenInTurn(Total);
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();

    JournalWindow w(journal);
    w.resize(1100, 560);
    w.show();
    waitForList(w);
    QTableView* table = w.ui()->QuoteTable;
    EXPECT_EQ(table->model()->rowCount(), JournalWindow::PageRows); // not the whole journal
    // The label gives the count of the whole journal although just one page of it is loaded.
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Расчетов: %1").arg(Total));
    scrollToTheEnd(w);
    EXPECT_EQ(shownIds(w), listedIds(journal, {}, QuoteColumn::Date, Qt::DescendingOrder));

    auto* estimator = w.findChild<QLineEdit*>(QStringLiteral("EstimatorEdit"));
    // Search text and estimator; an empty string leaves that field out of the filter. The expected
    // rows are computed by listedIds() and not written down here, so the cases do not depend on
    // counts in the sample data.
    const std::tuple<const char*, const char*> filters[] = {
        { "ромашка", "" },
        { "ЁЛКИНО срочно", "" },
        { "300x", "" },
        { "тк-1", "петров" },
        { "нет такого", "" },
    };
    for (const auto& [text, name] : filters) {
        w.ui()->SearchEdit->clear();
        estimator->clear();
        type(w.ui()->SearchEdit, QString::fromUtf8(text));
        type(estimator, QString::fromUtf8(name));
        // Every key above starts a search of its own; this waits until the list for the final text
        // is in.
        waitForList(w);
        scrollToTheEnd(w);
        QuoteFilter filter;
        filter.text = QString::fromUtf8(text);
        filter.estimator = QString::fromUtf8(name);
        const QList<qint64> expected = listedIds(journal, filter, QuoteColumn::Date, Qt::DescendingOrder);
        EXPECT_EQ(shownIds(w), expected) << text << " / " << name;
        // The label has two forms: the plain total when the filter leaves nothing out, otherwise
        // the number found out of the total.
        const QString count = expected.size() == Total
            ? QStringLiteral("Расчетов: %1").arg(Total)
            : QStringLiteral("Найдено %1 из %2").arg(expected.size()).arg(Total);
        EXPECT_EQ(w.ui()->CountLabel->text(), count) << text;
    }

    // A column's header orders the server's answer, both ways.
    w.ui()->SearchEdit->clear();
    estimator->clear();
    waitForList(w);
    QHeaderView* header = table->horizontalHeader();
    for (QuoteColumn column : { QuoteColumn::Customer, QuoteColumn::Size, QuoteColumn::Estimator }) {
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(int(column)) + 5, header->height() / 2));
            waitForList(w);
            // Makes sure the click hit the intended column before its order is compared.
            ASSERT_EQ(header->sortIndicatorSection(), int(column));
            const QList<qint64> expected = listedIds(journal, {}, column, header->sortIndicatorOrder());
            // A new order starts again from the first page, so just that part of the expected ids
            // is compared. Many quotes share an estimator, so the server must also order equal
            // values as the in-memory list does.
            EXPECT_EQ(shownIds(w), expected.mid(0, JournalWindow::PageRows)) << int(column) << " " << click;
        }
    }
    scrollToTheEnd(w);
    // The last column clicked was the estimator, and its order must hold across page borders too.
    EXPECT_EQ(shownIds(w), listedIds(journal, {}, QuoteColumn::Estimator, header->sortIndicatorOrder()));
}

// A search typed on while the server still answers the one before: that
// answer, when it comes, is dropped, and only the newest is ever shown.
TEST(JournalWindow, OnAServerTheNewestSearchWins)
{
    test::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ServerJournal journal(db.address());
    std::vector<Quote> quotes;
    for (int i = 0; i < 60; ++i) {
        quotes.push_back(test::sampleQuote(i));
        // The sizes differ so that the row count tells whose answer is shown: 20 for the older
        // search, 40 for the newer, 60 for no filter.
        quotes.back().customer = i < 20 ? QStringLiteral("Старый заказчик") : QStringLiteral("Новый заказчик");
    }
    QString error;
    ASSERT_TRUE(journal.insert(quotes, &error)) << error.toStdString();
    JournalWindow w(journal);
    w.show();
    waitForList(w);
    QList<int> shownCounts;
    // Records the row count at each model reset, so an outdated answer is noticed even if the
    // right one replaces it a moment later.
    QObject::connect(&w.model(), &QAbstractItemModel::modelReset, &w, [&] { shownCounts << w.model().rowCount(); });
    w.ui()->SearchEdit->setText(QStringLiteral("старый"));
    // The reader takes the first search up and answers it before the next is typed.
    QThread::msleep(300);
    w.ui()->SearchEdit->setText(QStringLiteral("новый"));
    waitForList(w);
    // Gives anything still queued, such as the older answer, a last chance to reach the model
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.model().rowCount(), 40);
    EXPECT_FALSE(shownCounts.contains(20)) << "the older search's answer was shown";
    EXPECT_EQ(w.ui()->CountLabel->text(), QStringLiteral("Найдено 40 из 60"));
}

} // namespace
} // namespace kvorlan
