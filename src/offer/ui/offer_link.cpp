#include "offer/ui/offer_link.h"

#include "costing/ui/main_window.h"
#include "journal/journal_store.h"
#include "journal/ui/journal_link.h"
#include "offer/offer_journal.h"
#include "packing/ui/packing_window.h"
#include "platform/platform.h"
#include "ui_main_window.h"

namespace kvorlan {

OfferLink::OfferLink(JournalStore* journal, TForm1& main, TForm2& packing, JournalLink* journalLink)
    : journal_(journal)
    , main_(main)
    , packing_(packing)
{
    connect(main_.ui()->OfferButton, &QPushButton::clicked, this, [this] { showOffer(); });
    if (journalLink)
        journalLink->setOfferOpener([this](const Quote& quote) { showSavedOffer(quote); });
}

OfferLink::~OfferLink() { delete dialog_; }

OfferDialog::Services OfferLink::services() const
{
    OfferDialog::Services s;
    s.settingsFolder = platform().currentDirectory();
    if (journal_ && journal_->canRead())
        s.nextNumber = [this] { return nextOfferNumber(*journal_); };
    if (journal_ && journal_->canSave())
        s.saveQuote = [this](Quote& quote, QString* error) -> std::optional<qint64> {
            if (!journal_->save(quote, error))
                return std::nullopt;
            return quote.id;
        };
    TForm1* main = &main_;
    s.languageWindow
        = [main](QWidget* w) { main->addLanguageWindow(CaptionWindow::OfferSettingsTitle, CaptionWindow::Offer, w); };
    s.editSettings = settingsEditor_;
    return s;
}

void OfferLink::showSavedOffer(const Quote& quote)
{
    showDialog(quote.inputs);
    dialog_->showSaved(quote);
}

void OfferLink::showOffer() { showDialog(main_.gatherInputs()); }

void OfferLink::showDialog(const CostInputs& box)
{
    delete dialog_;
    dialog_ = new OfferDialog(box, packing_.inputs(), services(), &main_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setModal(true);
    main_.addLanguageWindow(CaptionWindow::OfferTitle, CaptionWindow::Offer, dialog_);
    dialog_->show();
    if (dialog_->settingsMessage())
        platform().showMessage(*dialog_->settingsMessage(), MessageKind::Error);
}

} // namespace kvorlan
