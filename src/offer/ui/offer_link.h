// Commercial offers at the calculator's windows: "КП…" in the main window
// opens the offer dialog for the box the window holds, with the packing
// window's entries, the journal numbering and keeping the offers.
#pragma once

#include "offer/ui/offer_dialog.h"

#include <QObject>
#include <QPointer>

namespace kvorlan {

class JournalLink;
class JournalStore;
class TForm1;
class TForm2;

class OfferLink : public QObject {
    Q_OBJECT
public:
    // journal may be null (no journal: offers are numbered from 1 and not
    // kept); with journalLink, "КП…" in the journal window opens a kept offer.
    OfferLink(JournalStore* journal, TForm1& main, TForm2& packing, JournalLink* journalLink = nullptr);
    ~OfferLink() override;

    // "КП…": a new dialog for the box as the main window holds it now.
    void showOffer();
    // A kept offer, to write its documents again.
    void showSavedOffer(const Quote& quote);
    OfferDialog* dialog() const { return dialog_; }
    // The services the dialog gets (tests replace the settings editor).
    OfferDialog::Services services() const;
    void setSettingsEditor(std::function<std::optional<OfferSettings>(const OfferSettings&, QWidget*)> editor)
    {
        settingsEditor_ = std::move(editor);
    }

private:
    void showDialog(const CostInputs& box);

    JournalStore* journal_;
    TForm1& main_;
    TForm2& packing_;
    QPointer<OfferDialog> dialog_;
    std::function<std::optional<OfferSettings>(const OfferSettings&, QWidget*)> settingsEditor_;
};

} // namespace kvorlan
