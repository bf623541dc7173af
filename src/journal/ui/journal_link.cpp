/*
 * Connects the calculator's windows with the quote journal in both directions. Saving gathers the
 * last calculations into a quote, opens the journal if needed, asks for customer and note, and
 * writes at once or from a timer while the journal is still being checked. Opening a quote puts
 * its inputs back into the windows, runs the calculation through the same handler as the button,
 * and compares the fresh results with the saved ones. After each opening and each finished save
 * the main window is told which of the two journal actions are available.
 */
#include "journal/ui/journal_link.h"

#include "costing/ui/main_window.h"
#include "journal/quote_reopen.h"
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/platform.h"
#include "platform/ui/run_handler.h"
#include "settings/installation_settings.h"
#include "settings/message_table.h"
#include "settings/ui/window_captions.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace kvorlan {
namespace {

// The caption label of each result row, in the order of resultFields().
const char* const kResultCaptions[] = { "Label40", "Label42", "Label12", "Label13", "Label14", "Label38", "Label54",
    "Label49", "Label23", "Label25", "Label27", "Label29", "Label33", "Label31", "Label46" };

// A label that is not found gives an empty caption, so the comparison still shows the row's
// figures.
QString captionOf(const QWidget& window, const char* label)
{
    const auto* l = window.findChild<QLabel*>(QString::fromLatin1(label));
    return l ? l->text() : QString();
}

QString localTime(const QDateTime& utc) { return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

} // namespace

JournalLink::JournalLink(JournalStore& journal, TForm1& main, TForm2& packing, TSDIAppForm* palletizer)
    : journal_(journal)
    , main_(main)
    , packing_(packing)
    , palletizer_(palletizer)
{
    // Both prompts are only defaults: the setters can put other functions in their place, which
    // then run without these dialogs.
    prompt_ = [this](const CustomerNote& start) { return askCustomer(start); };
    passwordPrompt_ = [this](const QString& server) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            &main_, QString(), msg(MsgJournalServerPassword).arg(server), QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    updateMainWindow();
}

JournalLink::~JournalLink()
{
    // A save still waiting for the journal's check is made now: the
    // estimator asked for it.
    if (pending_) {
        PendingSave save = std::move(*pending_);
        pending_.reset();
        QString error;
        journal_.save(save.quote, &error);
    }
    // The actions handed to the main window capture this link, and the main window outlives it, so
    // they are taken back here.
    main_.setJournalActions({}, QString());
    // Both windows are children of the main window and would live on after the link, while the
    // journal window's prompt calls into it. The guarded pointers are null if a window has already
    // gone, and deleting null does nothing.
    delete window_;
    delete comparison_;
}

void JournalLink::setCustomerPrompt(JournalWindow::CustomerPrompt prompt)
{
    prompt_ = std::move(prompt);
    if (window_)
        window_->setCustomerPrompt(prompt_);
}

// Works out afresh which actions the main window gets; an action left unset is one the journal
// does not allow. isOpen() has to be asked first, because a question such as message() opens a
// ServerJournal, and updating the buttons at start would then already connect to the server.
void JournalLink::updateMainWindow()
{
    TForm1::JournalActions actions;
    // Until its first use the journal is taken to be usable.
    const bool open = journal_.isOpen();
    if (!open || journal_.canSave())
        actions.save = [this] { saveLastCalculation(); };
    if (!open || journal_.canRead())
        actions.open = [this] { showJournal(); };
    main_.setJournalActions(actions, open ? journal_.message() : QString());
}

// Only the call that does the opening can return a notice; later calls find the journal open and
// return an empty string. Callers therefore take the notice once and carry it along to the text
// they show at the end.
QString JournalLink::openJournal()
{
    if (journal_.isOpen())
        return QString();
    journal_.access();
    // A server that wants a password gets it typed once per run.
    if (journal_.needsPassword() && passwordPrompt_) {
        if (const std::optional<QString> password = passwordPrompt_(journal_.path())) {
            journal_.setPassword(*password);
            // Asked again so that the buttons and the message below reflect the attempt made with
            // the password, not the one before it.
            journal_.access();
        }
    }
    updateMainWindow();
    // reported_ keeps the message box to one per link. A journal that can still be read is told of
    // as information, one that cannot as an error.
    if (!journal_.message().isEmpty() && !reported_) {
        reported_ = true;
        platform().showMessage(journal_.message(), journal_.canRead() ? MessageKind::Information : MessageKind::Error);
    }
    return journal_.notice();
}

std::optional<CustomerNote> JournalLink::askCustomer(const CustomerNote& start)
{
    QuotePromptDialog dialog(start, journal_.recentCustomers(200), &main_);
    if (main_.language())
        applyCaptions(*main_.language(), CaptionWindow::Journal, dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

std::optional<Quote> JournalLink::quoteOfLastCalculation() const
{
    // Without a calculation in the main window there is no quote; packing and pallet figures are
    // optional parts of it.
    const auto& last = main_.lastCalculation();
    if (!last)
        return std::nullopt;
    Quote quote;
    quote.inputs = last->inputs;
    quote.results = last->results;
    if (const auto& packing = packing_.lastCalculation())
        quote.packing = QuotePacking { packing->inputs, packing->results };
    if (palletizer_ && palletizer_->lastCalculation() && palletizer_->lastCalculation()->result.plan) {
        const TSDIAppForm::Calculation& c = *palletizer_->lastCalculation();
        const CostInputs& in = quote.inputs;
        // The plan belongs to this quote when it was made for this box (or,
        // for a flat product, for packs of this sheet).
        const bool box = c.boxLength == in.length && c.boxWidth == in.width && c.boxHeight == in.height;
        // The height is compared as text after trimming: " 0 " counts as flat, "0.0" does not. A
        // flat product has no box to compare, so the pack's length and width must equal the
        // sheet's.
        const bool flat
            = in.height.trimmed() == u"0" && c.fields.packLength == in.length && c.fields.packWidth == in.width;
        if (box || flat)
            quote.pallet = QuotePallet { c.fields, *c.result.plan, c.result.schemeLines() };
    }
    return quote;
}

void JournalLink::saveLastCalculation()
{
    if (pending_)
        return; // the last one still waits for the journal's check
    // The quote is taken before any dialog opens, so what is saved is the calculation that stood
    // when the button was pressed.
    std::optional<Quote> quote = quoteOfLastCalculation();
    if (!quote)
        return;
    const QString notice = openJournal();
    if (!journal_.canSave())
        return;
    // The file's check before the first write runs while the customer is typed.
    const bool checking = journal_.beginPreparingWrites();
    // Only the first save of a run asks the journal for a customer to start from; after that the
    // customer of the last successful save is kept. An empty journal gives an empty string.
    if (lastCustomer_.isEmpty())
        lastCustomer_ = journal_.recentCustomers(1).value(0);
    const std::optional<CustomerNote> answer = prompt_ ? prompt_({ lastCustomer_, QString() }) : std::nullopt;
    if (!answer)
        return;
    quote->customer = answer->customer;
    quote->note = answer->note;
    quote->estimator = currentEstimator();
    // With no check started and none running the quote is written directly. If one was started,
    // the timer path is taken even when the check ended during typing; the save then follows at
    // the first tick, about 10 ms later.
    if (!checking && !journal_.preparingWrites()) {
        finishSave(std::move(*quote), notice);
        return;
    }
    // The file's check before its first write (a fifth of a second in a
    // journal of 100 000 quotes) may still run: the window goes on, and the
    // quote is saved from the event loop once the check has ended.
    pending_ = PendingSave { std::move(*quote), notice };
    // Neither action is offered while the quote waits; finishSave() brings them back through
    // updateMainWindow().
    main_.setJournalActions({}, QString());
    main_.showJournalNote(msg(MsgJournalCheckingBeforeSave));
    if (!pendingTimer_) {
        pendingTimer_ = new QTimer(this);
        pendingTimer_->setInterval(10);
        connect(pendingTimer_, &QTimer::timeout, this, [this] {
            if (journal_.preparingWrites() || !pending_)
                return;
            pendingTimer_->stop();
            // The timer is stopped and pending_ emptied before saving, because finishSave() may
            // show a message box whose event loop would otherwise let another tick save the same
            // quote again.
            PendingSave save = std::move(*pending_);
            pending_.reset();
            finishSave(std::move(save.quote), save.notice);
        });
    }
    pendingTimer_->start();
}

// Takes the quote by value because saving fills in its id, which the note and the journal window's
// new row then use.
void JournalLink::finishSave(Quote quote, const QString& notice)
{
    QString error;
    const bool saved = journal_.save(quote, &error);
    // Comes before the result is looked at: a failed write may have changed what the journal
    // allows, and a save that waited had its actions taken away.
    updateMainWindow();
    if (!saved) {
        // A server that is away or slow: the calculator goes on, the
        // calculation stays to be saved again.
        if (journal_.lastFailureTransient())
            main_.showJournalNote(msg(MsgJournalServerKept).arg(error));
        else
            platform().showMessage(error, MessageKind::Error);
        return;
    }
    lastCustomer_ = quote.customer;
    main_.markCalculationSaved();
    // The customer is filled in last, so that a percent sign followed by a digit in a name is not
    // taken for a place still to be filled.
    const QString said = quote.customer.isEmpty() ? msg(MsgJournalSaved).arg(quote.id)
                                                  : msg(MsgJournalSavedFor).arg(quote.id).arg(quote.customer);
    main_.showJournalNote(notice.isEmpty() ? said : notice + QStringLiteral(". ") + said);
    if (window_)
        window_->addQuote(quote);
}

void JournalLink::showJournal()
{
    const QString notice = openJournal();
    if (!journal_.canRead())
        return;
    if (!notice.isEmpty())
        main_.showJournalNote(notice);
    // Created at the first showing and then reused, so the signals are connected and the window
    // registered for language changes only once.
    if (!window_) {
        window_ = new JournalWindow(journal_, &main_);
        window_->setCustomerPrompt(prompt_);
        connect(window_, &JournalWindow::openRequested, this, &JournalLink::openQuote);
        connect(window_, &JournalWindow::offerRequested, this, [this](const Quote& quote) {
            if (offerOpener_)
                offerOpener_(quote);
        });
        main_.addLanguageWindow(CaptionWindow::JournalTitle, CaptionWindow::Journal, window_);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void JournalLink::openQuote(const Quote& quote)
{
    // Every input as saved, with the board price the price list gives today.
    CostInputs inputs = quote.inputs;
    // No list price for these inputs leaves the saved price in place, and the calculation runs
    // with that.
    const std::optional<QString> today = todaysListPrice(inputs);
    if (today)
        inputs.price = *today;
    main_.restoreInputs(inputs);
    if (quote.packing)
        packing_.setInputs(quote.packing->inputs);
    runHandler([this] { main_.Button1Click(); });
    if (quote.packing && main_.lastCalculation())
        packing_.runCalculation();
    main_.raise();
    main_.activateWindow();

    const auto& now = main_.lastCalculation();
    const QString which = msg(MsgJournalQuoteOf).arg(quote.id).arg(localTime(quote.created));
    if (!now)
        return; // the calculation stopped, and said why
    if (!totalsDiffer(quote.results, now->results)) {
        main_.showJournalNote(msg(MsgJournalSameTotals).arg(which));
        if (comparison_)
            comparison_->hide();
        return;
    }
    // The board price first, then what changed, then what did not.
    std::vector<QuoteComparisonDialog::Row> rows;
    // The price row appears only when today's price differs as text from the saved one.
    if (inputs.price != quote.inputs.price)
        rows.push_back({ captionOf(main_, "Label18"), quote.inputs.price, inputs.price });
    const std::vector<ResultChange> changes = compareResults(quote.results, now->results);
    // Two passes over the same changes: the first takes the changed ones, the second the rest,
    // each in the order compareResults() gave them. The field number indexes kResultCaptions, so
    // field 0 takes its caption from Label40; the two orders must stay in step.
    for (const bool changed : { true, false })
        for (const ResultChange& change : changes)
            if (change.changed() == changed)
                rows.push_back({ captionOf(main_, kResultCaptions[change.field]).remove(QLatin1Char(':')).trimmed(),
                    change.saved, change.now });
    if (!comparison_) {
        comparison_ = new QuoteComparisonDialog(&main_);
        main_.addLanguageWindow(CaptionWindow::None, CaptionWindow::Journal, comparison_);
    }
    comparison_->setComparison(
        msg(MsgJournalPricesChanged)
            .arg(which + (quote.customer.isEmpty() ? QString() : QStringLiteral(", ") + quote.customer)),
        msg(MsgJournalSavedOn).arg(localTime(quote.created)), rows);
    comparison_->show();
    comparison_->raise();
    main_.showJournalNote(msg(MsgJournalPricesChanged).arg(which));
}

} // namespace kvorlan
