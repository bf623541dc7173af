// The commercial offer a customer receives: the seller, the offer's number
// and date, the box as a customer reads it, its price at each quantity with
// VAT, the terms and a signature line; drawn as a one-page PDF on the same
// canvas and font as the order documents, and laid out as a spreadsheet.
#pragma once

#include "core/cost_inputs.h"
#include "drawing/canvas.h"
#include "offer/offer_settings.h"
#include "offer/quantity_breaks.h"
#include "offer/spreadsheet_table.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace kvorlan {

// A logo larger than this is not read.
inline constexpr qint64 MaxLogoBytes = 5 * 1024 * 1024;

// The seller's logo: no path, no logo and no message; a file that is missing,
// larger than MaxLogoBytes, unreadable or no picture gives no logo and a
// message naming the file.
struct LogoReading {
    QImage image;
    std::optional<QString> message;
};
LogoReading readOfferLogo(const QString& path);

// One line of the price table. A quantity whose calculation stopped has no
// figures and its message.
struct OfferLine {
    std::int32_t quantity = 0;
    std::optional<double> itemPrice; // with VAT, in kopecks' precision
    std::optional<double> orderTotal; // itemPrice × quantity
    std::optional<double> vat; // the VAT held in orderTotal
    std::optional<QString> message;
};

struct OfferDocument {
    QString number; // the journal's number of the offer
    QDate date;
    QString customer;
    OfferSettings settings;
    QImage logo;
    // The box described for a customer, one line each.
    QString kind; // "Гофроящик"
    QString dimensions; // "300 × 200 × 100 мм" (inner; a sheet's two sizes; a roll's kind and length)
    QString board; // "профиль В, марка Т21"
    QString layers; // "Б80 Б80 Б80"
    QString print; // the colours, or "без печати"
    std::vector<OfferLine> lines;
};

// The VAT applied to a calculated price: with the rate added, or (when the
// prices hold it already) the price as it is; rounded to kopecks.
double priceWithVat(double calculated, const OfferSettings& settings);
// The VAT held in an amount with VAT.
double vatIn(double withVat, const OfferSettings& settings);

// The document of a box and its quantity rows. print is the colours as the
// user gave them; an empty text reads as "без печати" when the box has no
// printing costs and "с печатью" when it has.
OfferDocument makeOfferDocument(const CostInputs& box, const std::vector<QuantityBreak>& rows,
    const OfferSettings& settings, const QString& number, const QDate& date, const QString& customer,
    const QString& print);

// Money as an offer shows it: two decimals, a blank between thousands, ','
// before the kopecks ("12 345,60").
QString offerMoney(double v);

// The page (826 × 1169 units); two pages never arise: at most
// MaxOfferQuantities rows and the texts are cut to their lines.
void drawOffer(Canvas& canvas, const OfferDocument& offer);
// The PDF, written atomically; false with the reason when nothing was written.
bool saveOfferPdf(const QString& path, const OfferDocument& offer, QString* error);
// The same offer as a sheet: numbers as number cells.
SpreadsheetTable offerTable(const OfferDocument& offer);
bool saveOfferXlsx(const QString& path, const OfferDocument& offer, QString* error);

} // namespace kvorlan
