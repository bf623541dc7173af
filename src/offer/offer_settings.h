// What every commercial offer carries that is not the box: the seller, the
// VAT, how long the offer holds and its terms. Kept in offer.ini beside
// data.txt (Windows-1251, CR LF, written atomically):
//
//   [Seller]    Company, Address, Phone, Email, InnKpp, Logo (a picture's path)
//   [Prices]    VatRate (percent, 0 to 100), PricesIncludeVat (0 or 1), ValidityDays (0 to 3650)
//   [Terms]     Payment, Delivery, LeadTime (free texts)
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

struct OfferSettings {
    QString company, address, phone, email, innKpp, logoPath;
    // The Russian rate in force from 1 January 2026.
    double vatRate = 22;
    // Whether the calculated prices already hold the VAT (otherwise it is added).
    bool pricesIncludeVat = false;
    int validityDays = 30;
    QString payment, delivery, leadTime;

    bool operator==(const OfferSettings&) const = default;
};

// offer.ini in the given folder (the current directory, where data.txt is).
QString offerSettingsPath(const QString& folder);

// The file's text as written: sections and NAME=VALUE lines, CR LF, Windows-1251.
QByteArray offerSettingsBytes(const OfferSettings& settings);

// Reads the bytes of offer.ini. A line that is no section, no NAME=VALUE and
// no comment (';'), an unknown section or name, or a value out of its range
// makes the file damaged: nullopt, with the first such line in *fault.
std::optional<OfferSettings> parseOfferSettings(const QByteArray& bytes, QString* fault);

// What start-up finds.
struct OfferSettingsReading {
    OfferSettings settings; // the defaults unless the file was read whole
    std::optional<QString> message; // why the defaults are used, for the user
};

// Reads offer.ini from the folder. No file: the defaults, no message. A
// damaged file: its bytes are copied to offer.ini.bad, then a new offer.ini
// of the defaults replaces it (so one of the two always holds the old bytes
// and offer.ini is never missing); the message says so. A file that cannot be read at all (or is too large to be
// read) is left as it is and the defaults are used with a message.
OfferSettingsReading loadOfferSettings(const QString& folder);

// Writes offer.ini atomically; false with the reason when nothing changed.
bool saveOfferSettings(const QString& folder, const OfferSettings& settings, QString* error);

} // namespace kvorlan
