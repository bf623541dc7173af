// kvorlan-calc offer quantities=500,1000,5000 [--settings FILE] [NAME=VALUE ...]
// [--pdf FILE] [--xlsx FILE] [--customer TEXT] [--print TEXT] [--journal]:
// the box's price at each quantity, "Расчет" with that order and the packing
// window's cost for it (its entries from --settings, or its built-in ones),
// written as a commercial offer. The seller, VAT and terms come from
// offer.ini in the current directory. Prints one JSON object: the offer's
// number, every quantity's figures and the messages of offer.ini and the
// logo. --journal keeps the offer with its quote; the offer's number is then
// the quote's, otherwise one past the journal's last.
#include "app/cli/cli.h"
#include "app/cli/settings_option.h"

#include "journal/journal_store.h"
#include "offer/offer_journal.h"
#include "platform/platform.h"
#include "settings/installation_settings.h"

#include <QFile>
#include <QJsonArray>
#include <cstdio>
#include <map>

namespace kvorlan::cli {
namespace {

QJsonValue numberOrNull(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); }

bool writeOrSay(const QString& path, const std::function<bool(QString*)>& write)
{
    QString error;
    if (write(&error))
        return true;
    std::fprintf(stderr, "cannot write \"%s\": %s\n", path.toUtf8().constData(), error.toUtf8().constData());
    return false;
}

} // namespace

int runOffer(const QStringList& commandArguments)
{
    CostInputs box;
    QStringList arguments = commandArguments;
    const SettingsOption settings = takeSettingsOption(arguments, box);
    std::optional<QString> quantitiesText, pdf, xlsx, customer, print;
    bool journalWanted = false;
    const std::map<QString, std::optional<QString>*> options = {
        { QStringLiteral("--pdf"), &pdf },
        { QStringLiteral("--xlsx"), &xlsx },
        { QStringLiteral("--customer"), &customer },
        { QStringLiteral("--print"), &print },
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--journal") {
            journalWanted = true;
            continue;
        }
        if (const auto o = options.find(a); o != options.end()) {
            const bool file = o->second == &pdf || o->second == &xlsx;
            if (i + 1 >= arguments.size() || (file && arguments[i + 1].isEmpty()))
                throw UsageError(a.toStdString() + (file ? " needs a file name" : " needs a text"));
            *o->second = arguments[++i];
            continue;
        }
        const auto [name, value] = splitAssignment(a);
        if (name == u"quantities") {
            quantitiesText = value;
            continue;
        }
        if (!setCostInput(box, name, value))
            throw UsageError("unknown input \"" + name.toStdString() + "\"");
    }
    if (!quantitiesText)
        throw UsageError("offer needs quantities=N,N,...");
    const QuantityList list = parseQuantityList(*quantitiesText);
    if (list.message)
        throw UsageError(list.message->toStdString());

    const OfferSettingsReading offerSettings = loadOfferSettings(platform().currentDirectory());
    const LogoReading logo = readOfferLogo(offerSettings.settings.logoPath);
    const std::vector<QuantityBreak> rows = calculateQuantityBreaks(box, settings.packing, list.quantities);

    std::unique_ptr<JournalStore> journal;
    if (journalWanted || journalExists(journalLocation()))
        journal = makeJournalStore(journalLocation());
    const QString provisional = journal ? nextOfferNumber(*journal) : QStringLiteral("1");
    OfferDocument offer = makeOfferDocument(box, rows, offerSettings.settings, provisional, QDate::currentDate(),
        customer.value_or(QString()), print.value_or(QString()));
    offer.logo = logo.image;

    QJsonObject out;
    std::optional<QString> journalError;
    if (journalWanted) {
        out[QStringLiteral("journalId")] = QJsonValue();
        Quote quote = offerQuote(box, rows, offer, customer.value_or(QString()));
        quote.estimator = currentEstimator();
        QString error;
        if (!journal->save(quote, &error)) {
            journalError = error;
        } else {
            out[QStringLiteral("journalId")] = quote.id;
            offer.number = QString::number(quote.id);
        }
    }
    QJsonArray lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const OfferLine& l = offer.lines[i];
        QJsonObject line;
        line[QStringLiteral("quantity")] = l.quantity;
        line[QStringLiteral("itemPrice")] = numberOrNull(l.itemPrice);
        line[QStringLiteral("orderTotal")] = numberOrNull(l.orderTotal);
        line[QStringLiteral("vat")] = numberOrNull(l.vat);
        line[QStringLiteral("calculatedPrice")] = numberOrNull(rows[i].itemPrice);
        line[QStringLiteral("packingCost")] = numberOrNull(rows[i].packingCost);
        line[QStringLiteral("boardM2")] = numberOrNull(rows[i].boardM2);
        line[QStringLiteral("dieRuns")] = numberOrNull(rows[i].dieRuns);
        line[QStringLiteral("message")] = textOrNull(l.message);
        lines.append(line);
    }
    out[QStringLiteral("number")] = offer.number;
    out[QStringLiteral("lines")] = lines;
    out[QStringLiteral("vatRate")] = offer.settings.vatRate;
    out[QStringLiteral("pricesIncludeVat")] = offer.settings.pricesIncludeVat;
    out[QStringLiteral("offerSettingsMessage")] = textOrNull(offerSettings.message);
    out[QStringLiteral("logoMessage")] = textOrNull(logo.message);
    if (settings.given)
        out[QStringLiteral("settingsMessage")] = textOrNull(settings.message);
    printJson(out);
    for (const std::optional<QString>& m : { offerSettings.message, logo.message })
        if (m)
            std::fprintf(stderr, "%s\n", m->toUtf8().constData());
    if (journalError)
        std::fprintf(stderr, "%s\n", journalError->toUtf8().constData());

    bool written = true;
    if (pdf)
        written = writeOrSay(*pdf, [&](QString* e) { return saveOfferPdf(*pdf, offer, e); }) && written;
    if (xlsx)
        written = writeOrSay(*xlsx, [&](QString* e) { return saveOfferXlsx(*xlsx, offer, e); }) && written;
    return written && !journalError ? 0 : 1;
}

} // namespace kvorlan::cli
