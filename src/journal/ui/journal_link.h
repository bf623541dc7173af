// The quote journal at the calculator's windows: "В журнал" keeps the main
// window's last calculation with the packing window's figures and the
// palletizer's plan under a customer and a note; "Журнал" opens the journal
// window; a quote opened there comes back into the main and packing windows
// and is calculated again with today's board price, the saved and the new
// totals side by side when they differ.
#pragma once

#include "journal/journal_store.h"
#include "journal/ui/journal_window.h"
#include "journal/ui/quote_comparison_dialog.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace kvorlan {

class TForm1;
class TForm2;
class TSDIAppForm;

class JournalLink : public QObject {
    Q_OBJECT
public:
    // The journal and the windows must outlive the link; palletizer may be null.
    JournalLink(JournalStore& journal, TForm1& main, TForm2& packing, TSDIAppForm* palletizer);
    ~JournalLink() override;

    // How customer and note are asked (a small modal dialog by default); the
    // journal window's duplicate asks the same way.
    void setCustomerPrompt(JournalWindow::CustomerPrompt prompt);
    // How a server's password is asked (a password field by default); nullopt: not given.
    using PasswordPrompt = std::function<std::optional<QString>(const QString& server)>;
    void setPasswordPrompt(PasswordPrompt prompt) { passwordPrompt_ = std::move(prompt); }

    // The journal is opened when first used ("В журнал" or "Журнал"), not at
    // start. A journal that then cannot be written or read is told about
    // once, naming the file, and its buttons say why; the calculator goes on
    // without it.

    // The quote the main window's last calculation makes: its inputs and
    // results, the packing window's last calculation, and the palletizer's
    // last plan when it was made for this box.
    std::optional<Quote> quoteOfLastCalculation() const;

    // "В журнал", "Журнал", and "Открыть" in the journal window.
    void saveLastCalculation();
    void showJournal();
    void openQuote(const Quote& quote);
    // A quote of "В журнал" waits for the journal's check before its first
    // write; it is saved when the check ends, or when the link goes.
    bool saving() const { return pending_.has_value(); }

    JournalWindow* journalWindow() const { return window_; }
    // What "КП…" in the journal window does with a quote that holds an offer.
    void setOfferOpener(std::function<void(const Quote&)> opener) { offerOpener_ = std::move(opener); }
    QuoteComparisonDialog* comparison() const { return comparison_; }

private:
    std::optional<CustomerNote> askCustomer(const CustomerNote& start);
    void updateMainWindow();
    // Opens the journal at its first use and tells what the opening found;
    // the notice of an opening that went well, else empty.
    QString openJournal();
    // Saves the quote "В журнал" made, once the journal is ready for writes.
    void finishSave(Quote quote, const QString& notice);

    JournalStore& journal_;
    TForm1& main_;
    TForm2& packing_;
    TSDIAppForm* palletizer_;
    JournalWindow::CustomerPrompt prompt_;
    PasswordPrompt passwordPrompt_;
    QString lastCustomer_;
    bool reported_ = false;
    QPointer<JournalWindow> window_;
    QPointer<QuoteComparisonDialog> comparison_;
    std::function<void(const Quote&)> offerOpener_;
    // A save that waits for the journal's check before its first write.
    struct PendingSave {
        Quote quote;
        QString notice;
    };
    std::optional<PendingSave> pending_;
    QTimer* pendingTimer_ = nullptr;
};

} // namespace kvorlan
