// The commercial offer of the main window's box: the quantity list, each
// quantity's price as "Расчет" gives it (the packing window's cost for each),
// the customer and the print, and the buttons that write the offer as PDF or
// XLSX and edit the seller and terms (offer.ini).
#pragma once

#include "journal/quote.h"
#include "offer/offer_document.h"
#include "offer/offer_settings.h"
#include "offer/quantity_breaks.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class OfferDialog;
}

namespace kvorlan {

class OfferDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs of the program: the folder of offer.ini, and the
    // journal — the number the next offer takes, and keeping an offer with
    // its quote (its number back; nullopt with the reason when not saved).
    // Without a journal the actions are empty and the number is "1".
    struct Services {
        QString settingsFolder;
        std::function<QString()> nextNumber;
        std::function<std::optional<qint64>(Quote&, QString*)> saveQuote;
        // Each further dialog made (the settings), for the language's captions.
        std::function<void(QWidget*)> languageWindow;
        // How the settings are edited: the settings dialog, modal, by default.
        std::function<std::optional<OfferSettings>(const OfferSettings&, QWidget*)> editSettings;
    };
    OfferDialog(const CostInputs& box, const PackingInputs& packing, Services services, QWidget* parent = nullptr);
    ~OfferDialog() override;

    Ui::OfferDialog* ui() const { return ui_.get(); }
    const std::vector<QuantityBreak>& rows() const { return rows_; }
    const OfferSettings& offerSettings() const { return settings_; }
    // The settings file's message at opening, if it had one (shown once).
    const std::optional<QString>& settingsMessage() const { return settingsMessage_; }

    // Handlers.
    void CalculateButtonClick();
    void PdfButtonClick();
    void XlsxButtonClick();
    void SettingsButtonClick();

    // An offer kept in the journal with its quote: its lines as they were
    // made (prices with the VAT of then), its number and customer; the
    // documents are written again from them. "Рассчитать" makes a new offer.
    void showSaved(const Quote& quote);

    // The settings dialog run modally; nullopt when cancelled.
    static std::optional<OfferSettings> askSettings(
        const OfferSettings& start, QWidget* parent, const std::function<void(QWidget*)>& languageWindow);

    // The offer as the documents show it (saving it in the journal first,
    // once per calculation, to give it its number).
    std::optional<OfferDocument> offerDocument();

private:
    void showRows();
    void showVatNote();
    void writeDocument(const QString& filter, const QString& extension,
        const std::function<bool(const QString&, const OfferDocument&, QString*)>& save);

    std::unique_ptr<Ui::OfferDialog> ui_;
    CostInputs box_;
    PackingInputs packing_;
    Services services_;
    OfferSettings settings_;
    std::optional<QString> settingsMessage_;
    std::vector<QuantityBreak> rows_;
    // The number the current rows were saved under; reset by a new calculation.
    std::optional<QString> savedNumber_;
    QString savedCustomer_;
    std::optional<Quote> savedQuote_;
};

} // namespace kvorlan
