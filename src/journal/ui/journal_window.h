// The journal window: every saved quote in a table, newest first, sortable by
// every column and filtered as the estimator types; quotes are opened in the
// calculator again, duplicated for another customer, removed (and brought
// back while the window is open) and exported to XLSX or CSV.
//
// The newest quotes are on screen at once; the whole list is read on a
// thread of its own and takes their place when it arrives. Exports run on
// a thread too and can be stopped.
#pragma once

#include "journal/journal_store.h"
#include "journal/list_page_reader.h"
#include "journal/quote_export.h"
#include "journal/ui/quote_list_model.h"
#include "journal/ui/quote_prompt_dialog.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QThread;

namespace Ui {
class JournalWindow;
}

class QLineEdit;

namespace kvorlan {

class JournalWindow : public QDialog {
    Q_OBJECT
public:
    // Rows read at once when the window opens, before the whole list.
    static constexpr int FirstScreenRows = 200;
    // Rows of a page of a store that searches itself (the server): the
    // first screens, and one more each time the list is scrolled to its end.
    static constexpr int PageRows = 300;

    // journal must outlive the window.
    explicit JournalWindow(JournalStore& journal, QWidget* parent = nullptr);
    ~JournalWindow() override;

    // How the customer and note of a duplicate are asked (a modal dialog by
    // default); nullopt cancels.
    using CustomerPrompt = std::function<std::optional<CustomerNote>(const CustomerNote& start)>;
    void setCustomerPrompt(CustomerPrompt prompt) { prompt_ = std::move(prompt); }

    // Reads the journal again: the newest quotes at once, the rest on a thread.
    void reload();
    // A quote this program saved joins the list.
    void addQuote(const Quote& quote);
    // Whether the whole list is in (not only the newest quotes).
    bool listComplete() const { return complete_; }
    QuoteListModel& model() { return model_; }
    Ui::JournalWindow* ui() const { return ui_.get(); }
    // "Сохранить исправленную копию", shown while the journal is damaged.
    QPushButton* recoverButton() const { return recoverButton_; }

signals:
    // "Открыть": the calculator takes the quote over.
    void openRequested(const kvorlan::Quote& quote);
    // "КП…": the commercial offer kept with the quote, to be written again.
    void offerRequested(const kvorlan::Quote& quote);
    // The whole list arrived from the loader.
    void listLoaded();
    // An export ended: written, failed or stopped.
    void exportFinished(bool written);
    // "Сохранить исправленную копию" ended; written when the copy was saved.
    void recoveryFinished(bool written);

public slots:
    void openCurrent();
    void duplicateCurrent();
    void offerCurrent();
    void deleteSelected();
    void undoDelete();
    void exportList(kvorlan::ExportFormat format);
    void cancelExport();
    // A damaged journal's readable quotes into a new file the estimator names.
    void saveRecoveredCopy();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startLoader();
    void stopLoader();
    void listArrived(int generation, std::shared_ptr<QuoteList> list, const QString& error);
    void applyFilter();
    QuoteFilter currentFilter() const;
    // A store that searches itself is asked for the first page of the
    // current query, or for the next page of it, off the window's thread.
    void queryStore();
    void requestMorePages();
    void pageArrived(int generation, const std::shared_ptr<JournalStore::Page>& page, const QString& error);
    QList<qint64> selectedIds() const;
    qint64 currentId() const;
    // The current quote read whole; nullopt when there is none or it cannot
    // be read (the reason then shown).
    std::optional<Quote> loadCurrent();
    void select(const QList<qint64>& ids, qint64 current);
    // Runs a change of the list, keeping the selection on the same quotes.
    void keepingSelection(const std::function<void()>& change);
    void updateActions();
    void updateCount();
    void showStatus(const QString& text);

    void recoveryDone(const JournalStore::Recovery& recovery);
    void exportDone(bool written, const QString& text, bool cancelled);

    std::unique_ptr<Ui::JournalWindow> ui_;
    JournalStore& journal_;
    QuoteListModel model_;
    CustomerPrompt prompt_;
    bool complete_ = false;
    qint64 dataVersion_ = -1;
    int generation_ = 0;
    std::unique_ptr<QThread> loader_;
    std::shared_ptr<std::atomic<bool>> loaderCancel_;
    // Quotes this window changed while the loader read: applied to what it brings.
    std::vector<QuoteListRow> addedWhileLoading_;
    // Removed quotes, the last removal last; kept while the window is open.
    std::vector<std::vector<Quote>> undo_;
    std::unique_ptr<QThread> exporter_;
    std::shared_ptr<std::atomic<bool>> exportCancel_;
    QString lastExportName_;
    QPushButton* recoverButton_ = nullptr; // shown while the journal is damaged
    QLineEdit* estimatorEdit_ = nullptr;
    std::unique_ptr<ListPageReader> pages_;
    int pageGeneration_ = 0;
    QString pageError_; // the note of the last page that could not be read
    std::unique_ptr<QThread> recoverer_;
    std::shared_ptr<std::atomic<bool>> recoveryCancel_;
};

} // namespace kvorlan
