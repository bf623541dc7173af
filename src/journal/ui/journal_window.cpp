/*
 * Shows the journal as a sortable, filterable list and runs the actions on its quotes. A store
 * that does not search itself gives its newest rows at once, and a worker thread then reads the
 * whole list, which the model filters in memory. A store that searches itself is asked page by
 * page, again for each new filter or sort order. Workers get a copy of the journal's source, never
 * touch widgets, and hand results back as queued calls; generation numbers tell late answers from
 * current ones. Deleted quotes stay in memory for undo until the window is hidden.
 */
#include "journal/ui/journal_window.h"

#include "costing/board_choices.h"
#include "platform/platform.h"
#include "settings/counted_text.h"
#include "settings/installation_settings.h"
#include "settings/message_table.h"
#include "ui_journal_window.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QThread>

namespace kvorlan {
namespace {

// Groups digits the Russian way whatever the system's locale: 100000 reads as 100 000.
QString count(qsizetype n) { return QLocale(QLocale::Russian).toString(qint64(n)); }

} // namespace

JournalWindow::JournalWindow(JournalStore& journal, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::JournalWindow>())
    , journal_(journal)
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Must come before the selection signals are connected below: setting a model gives the view a
    // new selection model, and connections to the old one would be lost.
    ui_->QuoteTable->setModel(&model_);
    QHeaderView* header = ui_->QuoteTable->horizontalHeader();
    header->setSortIndicator(int(QuoteColumn::Date), Qt::DescendingOrder);
    header->setStretchLastSection(false);
    // Wide enough for their usual texts in the table's font.
    const QFontMetrics metrics = ui_->QuoteTable->fontMetrics();
    const char* const widest[QuoteColumnCount] = { "00.00.0000 00:00", "ООО «Заказчик»", "Гофроящик",
        "0000 × 0000 × 0000", "125 гр, 100 м", "1000000", "0 000.00", "0000 000.00", "Петрова Е." };
    for (int c = 0; c < QuoteColumnCount; ++c)
        ui_->QuoteTable->setColumnWidth(c, metrics.horizontalAdvance(QString::fromUtf8(widest[c])) + 32);
    header->setSectionResizeMode(int(QuoteColumn::Customer), QHeaderView::Stretch);
    // Rows of one height: the view never measures 100 000 of them.
    ui_->QuoteTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->QuoteTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ui_->CancelExportButton->hide();
    recoverButton_ = new QPushButton(msg(MsgJournalSaveRecoveredCopy), this);
    recoverButton_->setObjectName(QStringLiteral("RecoverButton"));
    // Keeps Enter in one of the dialog's fields from pressing this button.
    recoverButton_->setAutoDefault(false);
    recoverButton_->hide();
    ui_->ButtonRow->insertWidget(ui_->ButtonRow->indexOf(ui_->CloseButton), recoverButton_);
    connect(recoverButton_, &QPushButton::clicked, this, &JournalWindow::saveRecoveredCopy);
    // A note takes the room between the count and the buttons, and keeps to
    // one line while it fits there.
    ui_->StatusRow->setStretchFactor(ui_->StatusLabel, 1);
    ui_->StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The dates are only starting values: currentFilter() uses each of them only while its box is
    // ticked.
    ui_->FromDate->setDate(QDate::currentDate().addMonths(-1));
    ui_->ToDate->setDate(QDate::currentDate());

    prompt_ = [this](const CustomerNote& start) {
        return QuotePromptDialog::ask(start, journal_.recentCustomers(200), this);
    };

    // Who saved the quotes: a filter beside the search.
    auto* estimatorLabel = new QLabel(msg(MsgJournalEstimatorFilter), this);
    estimatorLabel->setObjectName(QStringLiteral("EstimatorLabel"));
    // Has to exist before any filter signal is connected, since every applyFilter() may read it
    // through currentFilter().
    estimatorEdit_ = new QLineEdit(this);
    estimatorEdit_->setObjectName(QStringLiteral("EstimatorEdit"));
    estimatorEdit_->setClearButtonEnabled(true);
    estimatorEdit_->setMaximumWidth(
        metrics.horizontalAdvance(QString::fromUtf8(widest[int(QuoteColumn::Estimator)])) + 48);
    const int after = ui_->SearchRow->indexOf(ui_->SearchEdit) + 1;
    ui_->SearchRow->insertWidget(after, estimatorLabel);
    ui_->SearchRow->insertWidget(after + 1, estimatorEdit_);
    connect(estimatorEdit_, &QLineEdit::textChanged, this, &JournalWindow::applyFilter);
    connect(ui_->SearchEdit, &QLineEdit::textChanged, this, &JournalWindow::applyFilter);
    for (QCheckBox* check : { ui_->FromCheck, ui_->ToCheck })
        connect(check, &QCheckBox::toggled, this, [this] {
            ui_->FromDate->setEnabled(ui_->FromCheck->isChecked());
            ui_->ToDate->setEnabled(ui_->ToCheck->isChecked());
            applyFilter();
        });
    for (QDateEdit* date : { ui_->FromDate, ui_->ToDate })
        connect(date, &QDateEdit::dateChanged, this, &JournalWindow::applyFilter);
    connect(ui_->QuoteTable, &QTableView::doubleClicked, this, &JournalWindow::openCurrent);
    connect(
        ui_->QuoteTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalWindow::updateActions);
    connect(
        ui_->QuoteTable->selectionModel(), &QItemSelectionModel::currentChanged, this, &JournalWindow::updateActions);
    // A reset clears the selection without a selectionChanged signal, so the buttons would
    // otherwise keep the state of the old list.
    connect(&model_, &QAbstractItemModel::modelReset, this, &JournalWindow::updateActions);
    connect(&model_, &QuoteListModel::moreRequested, this, &JournalWindow::requestMorePages);
    connect(&model_, &QuoteListModel::sortRequested, this, &JournalWindow::queryStore);
    connect(ui_->OpenButton, &QPushButton::clicked, this, &JournalWindow::openCurrent);
    connect(ui_->DuplicateButton, &QPushButton::clicked, this, &JournalWindow::duplicateCurrent);
    connect(ui_->OfferButton, &QPushButton::clicked, this, &JournalWindow::offerCurrent);
    connect(ui_->DeleteButton, &QPushButton::clicked, this, &JournalWindow::deleteSelected);
    connect(ui_->UndoButton, &QPushButton::clicked, this, &JournalWindow::undoDelete);
    connect(ui_->XlsxButton, &QPushButton::clicked, this, [this] { exportList(ExportFormat::Xlsx); });
    connect(ui_->CsvButton, &QPushButton::clicked, this, [this] { exportList(ExportFormat::Csv); });
    connect(ui_->CancelExportButton, &QPushButton::clicked, this, &JournalWindow::cancelExport);
    connect(ui_->CloseButton, &QPushButton::clicked, this, &QDialog::close);
    auto* deleteKey = new QShortcut(QKeySequence::Delete, ui_->QuoteTable);
    connect(deleteKey, &QShortcut::activated, this, &JournalWindow::deleteSelected);
    updateActions();
}

// Ends the background work before the members it uses are destroyed. Each worker is told to stop
// first and waited for after, because destroying a QThread that still runs aborts the program.
// Calls the workers had already queued to this window are discarded with it.
JournalWindow::~JournalWindow()
{
    // The reader's callback captures this window, so the reader goes first.
    pages_.reset();
    cancelExport();
    if (exporter_)
        exporter_->wait();
    if (recoveryCancel_)
        recoveryCancel_->store(true);
    if (recoverer_)
        recoverer_->wait();
    stopLoader();
}

// ---- reading the list -------------------------------------------------------

void JournalWindow::reload()
{
    // An earlier loader must not run on beside the new reading. The rows kept for it are dropped
    // as well, since the journal is now read afresh and already holds them.
    stopLoader();
    addedWhileLoading_.clear();
    // Noted before the model is replaced, because the reset loses the selection; select() finds
    // the same quotes again by id.
    const QList<qint64> selected = selectedIds();
    const qint64 current = currentId();
    if (!journal_.canRead()) {
        model_.setList(QuoteList());
        complete_ = true;
        showStatus(journal_.message());
        updateCount();
        return;
    }
    if (journal_.searchesItself()) {
        if (!journal_.message().isEmpty())
            showStatus(journal_.message());
        dataVersion_ = journal_.dataVersion();
        queryStore();
        return;
    }
    QString error;
    std::vector<QuoteListRow> newest = journal_.newestRows(FirstScreenRows, &error);
    if (!error.isEmpty())
        showStatus(error);
    else if (!journal_.message().isEmpty())
        showStatus(journal_.message());
    dataVersion_ = journal_.dataVersion();
    // Fewer rows than asked for means the journal has no more, so no loader is needed. A failed
    // reading also counts as complete: the error stays in the status line and no loader is
    // started.
    complete_ = !error.isEmpty() || newest.size() < size_t(FirstScreenRows);
    model_.setList(QuoteList(std::move(newest)));
    select(selected, current);
    if (!complete_)
        startLoader();
    updateCount();
}

// Reads the whole journal in a worker through the static readAllRows() and a copy of the source,
// because a Qt SQL connection may be used only in the thread that opened it. The list is built in
// the worker too, which leaves the window only the exchange of the finished list.
void JournalWindow::startLoader()
{
    // Shared with the worker, which keeps its own flag alive even after loaderCancel_ points to
    // the next loader's.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    loaderCancel_ = cancel;
    const JournalStore::Source source = journal_.source();
    const int generation = ++generation_;
    loader_.reset(QThread::create([this, source, cancel, generation] {
        QString error;
        std::optional<std::vector<QuoteListRow>> rows = JournalStore::readAllRows(source, &error, cancel.get());
        std::shared_ptr<QuoteList> list;
        if (rows)
            list = std::make_shared<QuoteList>(std::move(*rows), cancel.get());
        // A cancelled reading delivers nothing. One that failed delivers a null list together with
        // the error.
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, list, error] { listArrived(generation, list, error); }, Qt::QueuedConnection);
    }));
    loader_->start();
}

// Blocks until the worker has ended; the flag is set first so that the reading can break off
// early.
void JournalWindow::stopLoader()
{
    if (!loader_)
        return;
    loaderCancel_->store(true);
    loader_->wait();
    loader_.reset();
}

void JournalWindow::listArrived(int generation, std::shared_ptr<QuoteList> list, const QString& error)
{
    // An answer queued before a newer loader was started carries the older number and is dropped.
    if (generation != generation_)
        return;
    if (loader_) {
        // The worker queues this call as its last step and may still be finishing, so it is waited
        // for before its thread object is deleted.
        loader_->wait();
        loader_.reset();
    }
    complete_ = true;
    if (!list) {
        showStatus(error);
        updateCount();
        updateActions(); // damage the loader met offers a recovered copy
        return;
    }
    // What this window changed while the loader read is not lost.
    for (QuoteListRow& row : addedWhileLoading_)
        if (!list->contains(row.id))
            list->add(std::move(row));
    addedWhileLoading_.clear();
    // Quotes deleted in this window may have been read by the loader before they were removed. The
    // undo batches name them, and they are marked as removed before the list is shown.
    QList<qint64> removed;
    for (const std::vector<Quote>& batch : undo_)
        for (const Quote& q : batch)
            removed << q.id;
    if (!removed.isEmpty())
        list->setRemoved(removed, true);
    keepingSelection([&] { model_.setList(std::move(*list)); });
    updateCount();
    emit listLoaded();
}

// Adds a saved quote to the list without reading the journal again. While the loader still runs
// the row is also kept aside, because the loaded list will replace the present one and may have
// been read before the save.
void JournalWindow::addQuote(const Quote& quote)
{
    QuoteListRow row = quoteListRow(quote);
    if (!complete_ && !journal_.searchesItself())
        addedWhileLoading_.push_back(row);
    keepingSelection([&] { model_.add(std::move(row)); });
    updateCount();
}

QuoteFilter JournalWindow::currentFilter() const
{
    QuoteFilter filter;
    filter.text = ui_->SearchEdit->text();
    filter.estimator = estimatorEdit_->text();
    if (ui_->FromCheck->isChecked())
        filter.from = ui_->FromDate->date();
    if (ui_->ToCheck->isChecked())
        filter.to = ui_->ToDate->date();
    return filter;
}

void JournalWindow::applyFilter()
{
    if (journal_.searchesItself()) {
        // A hidden window asks nothing of the store: showEvent() reloads with whatever the filter
        // fields hold by then.
        if (isVisible())
            queryStore();
        return;
    }
    const QuoteFilter filter = currentFilter();
    keepingSelection([&] { model_.setFilter(filter); });
    updateCount();
}

// Starts a new query at offset 0 with counts. Each call raises pageGeneration_, so answers to the
// query before it no longer count; the rows on screen stay until the new first page arrives.
void JournalWindow::queryStore()
{
    if (!journal_.searchesItself() || !journal_.canRead())
        return;
    if (!pages_) {
        // The reader's answers come back to this thread; those of a query a
        // newer one replaced are dropped there by their generation.
        pages_ = std::make_unique<ListPageReader>(
            journal_.source(), [this](int generation, std::optional<JournalStore::Page> page, const QString& error) {
                std::shared_ptr<JournalStore::Page> shared;
                if (page)
                    shared = std::make_shared<JournalStore::Page>(std::move(*page));
                // The reader answers outside the window's thread, so the page is passed on as a
                // queued call and the model changes only here.
                QMetaObject::invokeMethod(
                    this, [this, generation, shared, error] { pageArrived(generation, shared, error); },
                    Qt::QueuedConnection);
            });
    }
    const QuoteQuery query { currentFilter(), model_.list().sortColumn(), model_.list().sortOrder() };
    complete_ = false;
    model_.setFetching(false);
    pages_->request(++pageGeneration_, query, 0, PageRows, true);
    updateCount();
}

// Fetches the page after those already held, under the same generation as the first one, so a new
// query also makes pages still on their way out of date. The filter and order come from the list
// itself and not from the fields, so that the pages fit together.
void JournalWindow::requestMorePages()
{
    // While a first page is awaited, or when the list did not come from the store, there is
    // nothing to continue. The fetching mark is cleared so that the model can ask again later.
    if (!pages_ || !complete_ || !model_.list().isServed()) {
        model_.setFetching(false);
        return;
    }
    const QuoteList& list = model_.list();
    pages_->request(pageGeneration_, QuoteQuery { list.filter(), list.sortColumn(), list.sortOrder() },
        list.nextOffset(), PageRows, false);
}

void JournalWindow::pageArrived(int generation, const std::shared_ptr<JournalStore::Page>& page, const QString& error)
{
    if (generation != pageGeneration_)
        return;
    if (!page) {
        // The query has ended, though without an answer: the count stops saying that it reads, and
        // the rows shown before stay. The error text is remembered so that a later success can
        // tell whether the status line still shows it.
        complete_ = true;
        model_.setFetching(false);
        pageError_ = error;
        showStatus(error);
        updateCount();
        return;
    }
    // Only a counted page has matched at 0 or above. A query with no hits gives 0 and still
    // replaces the list, while following pages are asked for without counts and are appended.
    if (page->matched >= 0) {
        // The first page of a new query: it takes the list's place.
        complete_ = true;
        const QuoteFilter filter = currentFilter();
        const QuoteColumn column = model_.list().sortColumn();
        const Qt::SortOrder order = model_.list().sortOrder();
        keepingSelection([&] {
            model_.setList(QuoteList::served(
                std::move(page->rows), filter, column, order, qsizetype(page->matched), qsizetype(page->total)));
        });
        // A note of a page that failed before goes once the server answers.
        if (!pageError_.isEmpty() && ui_->StatusLabel->text() == pageError_)
            showStatus(journal_.message());
        pageError_.clear();
    } else {
        model_.appendPage(std::move(page->rows));
    }
    updateCount();
    emit listLoaded();
}

// ---- selection --------------------------------------------------------------

QList<qint64> JournalWindow::selectedIds() const
{
    QList<qint64> ids;
    const QModelIndexList rows = ui_->QuoteTable->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        ids << model_.idAt(index.row());
    return ids;
}

// Returns 0 for no current row. The callers treat 0 as no quote, the same value duplicateCurrent()
// gives a copy that has no id yet.
qint64 JournalWindow::currentId() const
{
    const QModelIndex index = ui_->QuoteTable->currentIndex();
    return index.isValid() && index.row() < model_.rowCount() ? model_.idAt(index.row()) : 0;
}

// Selects the quotes with these ids wherever they now stand. Ids the list does not hold, because
// they were filtered out or are on a page not yet read, are skipped.
void JournalWindow::select(const QList<qint64>& ids, qint64 current)
{
    QItemSelectionModel* selection = ui_->QuoteTable->selectionModel();
    QItemSelection rows;
    for (qint64 id : ids) {
        const qsizetype row = model_.list().indexOf(id);
        if (row >= 0)
            rows.select(model_.index(int(row), 0), model_.index(int(row), QuoteColumnCount - 1));
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    const qsizetype row = current ? model_.list().indexOf(current) : -1;
    if (row >= 0) {
        // NoUpdate moves the current row without touching the selection just made.
        selection->setCurrentIndex(model_.index(int(row), 0), QItemSelectionModel::NoUpdate);
        ui_->QuoteTable->scrollTo(model_.index(int(row), 0));
    }
    updateActions();
}

// Runs a change that may reset or reorder the rows and then selects the same quotes again. Row
// numbers would not do here, since the same row may hold another quote afterwards.
void JournalWindow::keepingSelection(const std::function<void()>& change)
{
    const QList<qint64> selected = selectedIds();
    const qint64 current = currentId();
    change();
    select(selected, current);
}

// ---- actions ----------------------------------------------------------------

std::optional<Quote> JournalWindow::loadCurrent()
{
    const qint64 id = currentId();
    if (!id)
        return std::nullopt;
    QString error;
    std::optional<Quote> quote = journal_.load(id, &error);
    // Tells the estimator about the failure itself, so callers simply stop on an empty result.
    if (!quote)
        platform().showMessage(error, MessageKind::Error);
    return quote;
}

void JournalWindow::openCurrent()
{
    if (const std::optional<Quote> quote = loadCurrent())
        emit openRequested(*quote);
}

void JournalWindow::offerCurrent()
{
    const std::optional<Quote> quote = loadCurrent();
    if (!quote)
        return;
    if (!quote->offer) {
        platform().showMessage(msg(MsgOfferNoneSaved).arg(quote->id));
        return;
    }
    emit offerRequested(*quote);
}

// Saves a copy of the current quote under the customer and note the prompt returns. Dismissing the
// prompt leaves the journal untouched.
void JournalWindow::duplicateCurrent()
{
    const qint64 id = currentId();
    if (!id || !journal_.canSave())
        return;
    QString error;
    std::optional<Quote> quote = journal_.load(id, &error);
    if (!quote) {
        platform().showMessage(error, MessageKind::Error);
        return;
    }
    const std::optional<CustomerNote> answer = prompt_ ? prompt_({ quote->customer, quote->note }) : std::nullopt;
    if (!answer)
        return;
    // The id, uid and creation time belong to the original and are cleared, so that the copy is
    // stored as a quote of its own. save() fills in the new id, which is used below to select the
    // row.
    quote->id = 0;
    quote->uid.clear();
    quote->estimator = currentEstimator();
    quote->created = QDateTime();
    quote->customer = answer->customer;
    quote->note = answer->note;
    if (!journal_.save(*quote, &error)) {
        platform().showMessage(error, MessageKind::Error);
        return;
    }
    addQuote(*quote);
    select({ quote->id }, quote->id);
    showStatus(msg(MsgJournalCopySaved).arg(quote->id));
}

void JournalWindow::deleteSelected()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty() || !journal_.canSave())
        return;
    if (!platform().askYesNo(countedText(msg(MsgJournalDeleteQuestion), ids.size(), count(ids.size()))))
        return;
    std::vector<Quote> removed;
    QString error;
    if (!journal_.remove(ids, &removed, &error)) {
        platform().showMessage(error, MessageKind::Error);
        return;
    }
    // The ids are taken from what the store reports as removed and not from the selection, so the
    // list and the count told follow what was really deleted.
    QList<qint64> removedIds;
    for (const Quote& q : removed)
        removedIds << q.id;
    // Each deletion is one batch. Deleting three quotes and then two leaves two batches, and the
    // first undo brings back the two.
    undo_.push_back(std::move(removed));
    model_.setRemoved(removedIds, true);
    showStatus(countedText(msg(MsgJournalDeleted), removedIds.size(), count(removedIds.size())));
    updateCount();
}

void JournalWindow::undoDelete()
{
    if (undo_.empty() || !journal_.canSave())
        return;
    // A copy is inserted and the batch leaves undo_ only after success, so a failed undo can be
    // tried again.
    std::vector<Quote> batch = undo_.back();
    QString error;
    if (!journal_.insert(batch, &error)) {
        platform().showMessage(error, MessageKind::Error);
        return;
    }
    undo_.pop_back();
    QList<qint64> ids;
    for (const Quote& q : batch)
        ids << q.id;
    // Rows the model still holds are shown again by clearing their mark. A list read anew since
    // the deletion no longer has them, so the loop below adds those that are missing.
    model_.setRemoved(ids, false);
    for (const Quote& q : batch)
        if (!model_.list().contains(q.id))
            model_.add(quoteListRow(q));
    select(ids, ids.isEmpty() ? 0 : ids.front());
    showStatus(countedText(msg(MsgJournalRestored), ids.size(), count(ids.size())));
    updateCount();
}

// Settles on the window's thread what is to be written, asks for the file name, and leaves the
// writing to a worker. One export runs at a time. The rows are moved into the worker, so the list
// may change meanwhile without affecting the file.
void JournalWindow::exportList(ExportFormat format)
{
    if (exporter_)
        return;
    std::vector<QuoteListRow> rows;
    // A list the store searched holds only the pages scrolled through: the
    // export asks the store for every quote the query finds.
    const bool wholeQuery = model_.list().isServed() && !ui_->SelectedOnlyCheck->isChecked();
    if (wholeQuery) {
        if (model_.list().matchedCount() == 0) {
            showStatus(msg(MsgJournalNothingToExport));
            return;
        }
    } else if (ui_->SelectedOnlyCheck->isChecked()) {
        // Selected rows come in no dependable order; sorting them by row number gives the file the
        // order seen on screen.
        QModelIndexList selected = ui_->QuoteTable->selectionModel()->selectedRows();
        std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& index : selected)
            rows.push_back(model_.list().row(index.row()));
    } else {
        for (qsizetype i = 0; i < model_.list().size(); ++i)
            rows.push_back(model_.list().row(i));
    }
    if (rows.empty() && !wholeQuery) {
        showStatus(msg(MsgJournalNothingToExport));
        return;
    }
    const bool xlsx = format == ExportFormat::Xlsx;
    const QString extension = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // A later export suggests the last name with the extension of the format chosen now: after
    // "list.may.csv" an XLSX export suggests "list.may.xlsx".
    const QString suggested = lastExportName_.isEmpty() ? msg(MsgExportSheetName) + extension
                                                        : QFileInfo(lastExportName_).completeBaseName() + extension;
    std::optional<QString> name
        = platform().askSaveFileName(suggested, xlsx ? QStringLiteral("XLSX (*.xlsx)") : QStringLiteral("CSV (*.csv)"));
    if (!name)
        return;
    // A name typed without the extension gets it, so "list" becomes "list.csv", while "List.CSV"
    // is left as it is.
    if (!name->endsWith(extension, Qt::CaseInsensitive))
        *name += extension;
    lastExportName_ = *name;

    QStringList kindNames = kindItems();
    kindNames << msg(2);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    exportCancel_ = cancel;
    ui_->ExportProgress->setValue(0);
    ui_->ExportProgress->show();
    ui_->CancelExportButton->show();
    const QString path = *name;
    const qsizetype shown = wholeQuery ? model_.list().matchedCount() : qsizetype(rows.size());
    // The early returns above rule out an empty export here; a range from 0 to 0 would turn the
    // bar into a busy indicator.
    ui_->ExportProgress->setRange(0, int(shown));
    const QuoteList& list = model_.list();
    // Taken from the list on screen and not from the fields, so the file matches what is shown
    // even while a newer query is still under way.
    const QuoteQuery query { list.filter(), list.sortColumn(), list.sortOrder() };
    const JournalStore::Source source = journal_.source();
    exporter_.reset(QThread::create(
        [this, rows = std::move(rows), path, kindNames, cancel, format, shown, wholeQuery, query, source] {
            // Called in the worker, so the value travels to the progress bar as a queued call.
            // Calls queued from one thread arrive in order, which puts exportDone() after the last
            // progress step.
            const auto progress = [this](qsizetype done) {
                QMetaObject::invokeMethod(
                    this, [this, done] { ui_->ExportProgress->setValue(int(done)); }, Qt::QueuedConnection);
            };
            QString error;
            // Starts as the count on screen. For a whole query exportQuotes() gets its address,
            // and the closing message uses what it then holds, as the journal may have changed
            // since the list was read.
            qint64 total = shown;
            bool written = false;
            if (wholeQuery) {
                written = exportQuotes(
                    format, path,
                    [&](const QuoteRowSink& sink, QString* why) {
                        return JournalStore::forEachRow(source, query, sink, why, cancel.get());
                    },
                    kindNames, &error, cancel.get(), progress, &total);
            } else {
                // The pointers refer to the worker's own rows, which live as long as its function
                // runs.
                std::vector<const QuoteListRow*> pointers;
                for (const QuoteListRow& r : rows)
                    pointers.push_back(&r);
                written = exportQuotes(format, path, pointers, kindNames, &error, cancel.get(), progress);
            }
            // Both values are filled in by one call, so a percent sign and digit in the path are
            // not taken for a place to fill.
            const QString text
                = written ? msg(MsgJournalExported).arg(count(total), QDir::toNativeSeparators(path)) : error;
            // An export that was completed although cancelling was asked for counts as written,
            // not as cancelled.
            const bool cancelled = !written && cancel->load();
            QMetaObject::invokeMethod(
                this, [this, written, text, cancelled] { exportDone(written, text, cancelled); }, Qt::QueuedConnection);
        }));
    exporter_->start();
    updateActions();
}

// Only raises the flag and does not wait; the worker ends by itself and exportDone() then tidies
// up.
void JournalWindow::cancelExport()
{
    if (exportCancel_)
        exportCancel_->store(true);
}

void JournalWindow::exportDone(bool written, const QString& text, bool cancelled)
{
    if (exporter_) {
        // The thread object may be deleted only once its function has returned. An empty exporter_
        // is also what lets updateActions() below enable the export buttons again.
        exporter_->wait();
        exporter_.reset();
    }
    exportCancel_.reset();
    ui_->ExportProgress->hide();
    ui_->CancelExportButton->hide();
    showStatus(text);
    // A cancelled export is told in the status line alone, since the estimator asked for it; a
    // message box is kept for real failures.
    if (!written && !cancelled)
        platform().showMessage(text, MessageKind::Error);
    updateActions();
    emit exportFinished(written);
}

// Writes what can be read of a damaged journal to a new SQLite file in a worker. It has a flag and
// thread of its own, so it can run beside an export.
void JournalWindow::saveRecoveredCopy()
{
    if (recoverer_)
        return;
    const QString extension = QStringLiteral(".sqlite");
    std::optional<QString> name = platform().askSaveFileName(
        QFileInfo(journal_.path()).completeBaseName() + msg(MsgJournalRecoveredCopySuffix) + extension,
        QStringLiteral("SQLite (*.sqlite)"));
    if (!name)
        return;
    if (!name->endsWith(extension, Qt::CaseInsensitive))
        *name += extension;
    const JournalStore::Source source = journal_.source();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    recoveryCancel_ = cancel;
    showStatus(msg(MsgJournalRecoveryRunning));
    recoverer_.reset(QThread::create([this, source, target = *name, cancel] {
        const JournalStore::Recovery recovery = JournalStore::saveRecoveredCopy(source, target, cancel.get());
        QMetaObject::invokeMethod(
            this, [this, recovery] { recoveryDone(recovery); }, Qt::QueuedConnection);
    }));
    recoverer_->start();
    updateActions();
}

void JournalWindow::recoveryDone(const JournalStore::Recovery& recovery)
{
    if (recoverer_) {
        recoverer_->wait();
        recoverer_.reset();
    }
    // With the worker gone and its flag dropped, updateActions() enables the button for another
    // try.
    recoveryCancel_.reset();
    showStatus(recovery.message);
    platform().showMessage(recovery.message, recovery.written ? MessageKind::Information : MessageKind::Error);
    updateActions();
    emit recoveryFinished(recovery.written);
}

// ---- the window -------------------------------------------------------------

void JournalWindow::updateActions()
{
    // Opening, duplicating and the offer work on the current row, deleting on the selected rows;
    // the two can differ, so each button follows its own condition.
    const bool current = currentId() != 0;
    const bool selected = !ui_->QuoteTable->selectionModel()->selectedRows().isEmpty();
    const bool canSave = journal_.canSave();
    // When the journal cannot be written, its message becomes the tooltip of the buttons that
    // write and explains why they are disabled.
    const QString why = canSave ? QString() : journal_.message();
    ui_->OpenButton->setEnabled(journal_.canRead() && current);
    ui_->DuplicateButton->setEnabled(canSave && current);
    ui_->OfferButton->setEnabled(journal_.canRead() && current);
    ui_->DeleteButton->setEnabled(canSave && selected);
    ui_->UndoButton->setEnabled(canSave && !undo_.empty());
    for (QPushButton* b : { ui_->DuplicateButton, ui_->DeleteButton, ui_->UndoButton })
        b->setToolTip(why);
    ui_->OpenButton->setToolTip(msg(MsgJournalOpenTip));
    if (canSave)
        ui_->DuplicateButton->setToolTip(msg(MsgJournalDuplicateTip));
    // Leaves the export buttons disabled while an export runs, in line with the check at the start
    // of exportList().
    const bool exportable = journal_.canRead() && model_.rowCount() > 0 && !exporter_;
    ui_->XlsxButton->setEnabled(exportable);
    ui_->CsvButton->setEnabled(exportable);
    recoverButton_->setText(msg(MsgJournalSaveRecoveredCopy)); // in the language now in force
    recoverButton_->setVisible(journal_.damaged());
    recoverButton_->setEnabled(!recoverer_);
}

void JournalWindow::updateCount()
{
    // Shows one of three texts: still reading, the plain count when nothing is filtered out, or
    // found and total. With 12 matches among 340 quotes the last one names both numbers.
    const qsizetype shown = model_.list().matchedCount();
    if (!complete_)
        ui_->CountLabel->setText(msg(MsgJournalReading).arg(count(shown)));
    else if (shown == model_.list().totalCount())
        ui_->CountLabel->setText(msg(MsgJournalCount).arg(count(shown)));
    else
        ui_->CountLabel->setText(msg(MsgJournalFound).arg(count(shown), count(model_.list().totalCount())));
}

void JournalWindow::showStatus(const QString& text) { ui_->StatusLabel->setText(text); }

void JournalWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // The window was not opened anew then, so the search text, the selection and the list stay.
    if (event->spontaneous())
        return;
    ui_->SearchEdit->setPlaceholderText(msg(MsgJournalSearchHint));
    // Each time the window opens the estimator may type a search at once.
    ui_->SearchEdit->setFocus(Qt::OtherFocusReason);
    // The old search text is selected, so typing replaces it, while the filter it stands for still
    // applies to the reload below.
    ui_->SearchEdit->selectAll();
    reload();
}

void JournalWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimizing also arrives here as a spontaneous event and must not throw away the deletions
    // that can still be undone.
    if (event->spontaneous())
        return;
    // Removals are final once the window is closed.
    undo_.clear();
    // A reading cut short here is made up for by the reload in showEvent().
    stopLoader();
    updateActions();
}

void JournalWindow::changeEvent(QEvent* event)
{
    // The data version is compared when the window becomes active again, and a difference reloads
    // the list. While a reading is under way complete_ is false and the check is left out, so that
    // reading is not started over.
    QDialog::changeEvent(event);
    // Another copy of the program may have saved or removed quotes meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && complete_
        && journal_.dataVersion() != dataVersion_)
        reload();
}

} // namespace kvorlan
