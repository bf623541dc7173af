#include "journal/quote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace kvorlan {
namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// A member of the wrong type stops the reading with its name.
struct BadMember {
    QString name;
};

QString textMember(const QJsonObject& o, const char* name, const QString& fallback)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        throw BadMember { key(name) };
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw BadMember { key(name) };
    return v.toString();
}

qint64 wholeMember(const QJsonObject& o, const char* name, qint64 fallback)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        throw BadMember { key(name) };
    return v.toInteger(fallback);
}

double numberMember(const QJsonObject& o, const char* name, double fallback)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        throw BadMember { key(name) };
    return v.toDouble();
}

bool boolMember(const QJsonObject& o, const char* name, bool fallback)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined())
        return fallback;
    if (!v.isBool())
        throw BadMember { key(name) };
    return v.toBool();
}

std::optional<bool> optionalBool(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw BadMember { key(name) };
    return v.toBool();
}

QJsonObject objectMember(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(key(name));
    if (!v.isObject())
        throw BadMember { key(name) };
    return v.toObject();
}

void setOptional(QJsonObject& o, const char* name, const std::optional<QString>& text)
{
    if (text)
        o[key(name)] = *text;
}

// ---- inputs -----------------------------------------------------------------

QJsonObject inputsJson(const CostInputs& in)
{
    QJsonObject o;
    for (const CostInputTextField& f : costInputTextFields())
        o[key(f.name)] = in.*f.member;
    for (const CostInputIndexField& f : costInputIndexFields())
        o[key(f.name)] = in.*f.member;
    o[QStringLiteral("numitems")] = in.numitems;
    o[QStringLiteral("heightShown")] = in.heightShown;
    return o;
}

CostInputs readInputs(const QJsonObject& o)
{
    CostInputs in;
    for (const CostInputTextField& f : costInputTextFields())
        in.*f.member = textMember(o, f.name, in.*f.member);
    for (const CostInputIndexField& f : costInputIndexFields())
        in.*f.member = int(wholeMember(o, f.name, in.*f.member));
    in.numitems = int(wholeMember(o, "numitems", in.numitems));
    in.heightShown = boolMember(o, "heightShown", in.heightShown);
    return in;
}

// ---- results ----------------------------------------------------------------

QJsonObject resultsJson(const CostResults& r)
{
    QJsonObject o;
    for (const ResultField& f : resultFields())
        setOptional(o, f.name, r.*f.member);
    QJsonObject warnings;
    for (int w = 0; w < CostResults::WarningCount; ++w)
        if (r.warnings[w])
            warnings[key(warningNames()[w])] = *r.warnings[w];
    o[QStringLiteral("warnings")] = warnings;
    if (r.dieRunsShown)
        o[QStringLiteral("dieRunsShown")] = *r.dieRunsShown;
    setOptional(o, "totalCaption", r.totalCaption);
    setOptional(o, "message", r.message);
    o[QStringLiteral("type")] = r.type;
    return o;
}

CostResults readResults(const QJsonObject& o)
{
    CostResults r;
    for (const ResultField& f : resultFields())
        r.*f.member = optionalText(o, f.name);
    if (o.contains(QStringLiteral("warnings"))) {
        const QJsonObject warnings = objectMember(o, "warnings");
        for (int w = 0; w < CostResults::WarningCount; ++w)
            r.warnings[w] = optionalBool(warnings, warningNames()[w]);
    }
    r.dieRunsShown = optionalBool(o, "dieRunsShown");
    r.totalCaption = optionalText(o, "totalCaption");
    r.message = optionalText(o, "message");
    r.type = int(wholeMember(o, "type", r.type));
    return r;
}

// ---- packing ----------------------------------------------------------------

QJsonObject packingJson(const QuotePacking& p)
{
    QJsonObject inputs;
    for (const PackingInputField& f : packingInputFields())
        inputs[key(f.name)] = p.inputs.*f.member;
    QJsonObject results;
    setOptional(results, "palletCount", p.results.palletCount);
    setOptional(results, "costPerPallet", p.results.costPerPallet);
    setOptional(results, "costPerOrder", p.results.costPerOrder);
    setOptional(results, "message", p.results.message);
    return QJsonObject { { QStringLiteral("inputs"), inputs }, { QStringLiteral("results"), results } };
}

QuotePacking readPacking(const QJsonObject& o)
{
    QuotePacking p;
    const QJsonObject inputs = objectMember(o, "inputs");
    for (const PackingInputField& f : packingInputFields())
        p.inputs.*f.member = textMember(inputs, f.name, p.inputs.*f.member);
    const QJsonObject results = objectMember(o, "results");
    p.results.palletCount = optionalText(results, "palletCount");
    p.results.costPerPallet = optionalText(results, "costPerPallet");
    p.results.costPerOrder = optionalText(results, "costPerOrder");
    p.results.message = optionalText(results, "message");
    return p;
}

// ---- pallet -----------------------------------------------------------------

const std::array<std::pair<const char*, QString PalletFieldTexts::*>, 9>& palletTextFields()
{
    static const std::array<std::pair<const char*, QString PalletFieldTexts::*>, 9> fields = { {
        { "packLength", &PalletFieldTexts::packLength },
        { "packWidth", &PalletFieldTexts::packWidth },
        { "packHeight", &PalletFieldTexts::packHeight },
        { "palletLength", &PalletFieldTexts::palletLength },
        { "palletWidth", &PalletFieldTexts::palletWidth },
        { "maxHeight", &PalletFieldTexts::maxHeight },
        { "overhangLengthMax", &PalletFieldTexts::overhangLengthMax },
        { "overhangWidthMax", &PalletFieldTexts::overhangWidthMax },
        { "packs", &PalletFieldTexts::packs },
    } };
    return fields;
}

QJsonObject palletJson(const QuotePallet& p)
{
    QJsonObject fields;
    for (const auto& [name, member] : palletTextFields())
        fields[key(name)] = p.fields.*member;
    fields[QStringLiteral("includePallet")] = p.fields.includePallet;
    fields[QStringLiteral("bestPattern")] = p.fields.bestPattern;

    const PalletPlan& plan = p.plan;
    QJsonArray packs;
    for (const PlacedPack& pack : plan.layerPacks)
        packs.append(QJsonArray { qint64(pack.x), qint64(pack.y), qint64(pack.length), qint64(pack.width) });
    const QJsonObject planJson {
        { QStringLiteral("exchanged"), plan.exchanged },
        { QStringLiteral("palletLength"), plan.palletLength },
        { QStringLiteral("palletWidth"), plan.palletWidth },
        { QStringLiteral("overhangLength"), plan.overhangLength },
        { QStringLiteral("overhangWidth"), plan.overhangWidth },
        { QStringLiteral("effectiveLength"), plan.effectiveLength },
        { QStringLiteral("effectiveWidth"), plan.effectiveWidth },
        { QStringLiteral("availableHeight"), plan.availableHeight },
        { QStringLiteral("lengthwiseRows"), qint64(plan.lengthwiseRows) },
        { QStringLiteral("packsPerLayer"), qint64(plan.packsPerLayer) },
        { QStringLiteral("totalPacks"), qint64(plan.totalPacks) },
        { QStringLiteral("layerPacks"), packs },
    };
    return QJsonObject { { QStringLiteral("fields"), fields }, { QStringLiteral("plan"), planJson },
        { QStringLiteral("lines"), QJsonArray::fromStringList(p.lines) } };
}

QuotePallet readPallet(const QJsonObject& o)
{
    QuotePallet p;
    const QJsonObject fields = objectMember(o, "fields");
    for (const auto& [name, member] : palletTextFields())
        p.fields.*member = textMember(fields, name, p.fields.*member);
    p.fields.includePallet = boolMember(fields, "includePallet", false);
    p.fields.bestPattern = boolMember(fields, "bestPattern", false);

    const QJsonObject plan = objectMember(o, "plan");
    PalletPlan& pl = p.plan;
    pl.exchanged = boolMember(plan, "exchanged", false);
    pl.palletLength = numberMember(plan, "palletLength", 0);
    pl.palletWidth = numberMember(plan, "palletWidth", 0);
    pl.overhangLength = std::int32_t(wholeMember(plan, "overhangLength", 0));
    pl.overhangWidth = std::int32_t(wholeMember(plan, "overhangWidth", 0));
    pl.effectiveLength = numberMember(plan, "effectiveLength", 0);
    pl.effectiveWidth = numberMember(plan, "effectiveWidth", 0);
    pl.availableHeight = numberMember(plan, "availableHeight", 0);
    pl.lengthwiseRows = wholeMember(plan, "lengthwiseRows", 0);
    pl.packsPerLayer = wholeMember(plan, "packsPerLayer", 0);
    pl.totalPacks = wholeMember(plan, "totalPacks", 0);
    if (plan.contains(QStringLiteral("layerPacks"))) {
        const QJsonValue packs = plan.value(QStringLiteral("layerPacks"));
        if (!packs.isArray())
            throw BadMember { QStringLiteral("layerPacks") };
        for (const QJsonValue& v : packs.toArray()) {
            const QJsonArray a = v.toArray();
            if (a.size() != 4)
                throw BadMember { QStringLiteral("layerPacks") };
            pl.layerPacks.push_back({ a[0].toInteger(), a[1].toInteger(), a[2].toInteger(), a[3].toInteger() });
        }
    }
    const QJsonValue lines = o.value(QStringLiteral("lines"));
    if (!lines.isUndefined()) {
        if (!lines.isArray())
            throw BadMember { QStringLiteral("lines") };
        for (const QJsonValue& v : lines.toArray()) {
            if (!v.isString())
                throw BadMember { QStringLiteral("lines") };
            p.lines.append(v.toString());
        }
    }
    return p;
}

QJsonObject offerJson(const QuoteOffer& offer)
{
    QJsonArray lines;
    const auto number = [](const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
    for (const QuoteOfferLine& l : offer.lines) {
        QJsonObject line;
        line[QStringLiteral("quantity")] = l.quantity;
        line[QStringLiteral("itemPrice")] = number(l.itemPrice);
        line[QStringLiteral("orderTotal")] = number(l.orderTotal);
        line[QStringLiteral("vat")] = number(l.vat);
        line[QStringLiteral("message")] = l.message ? QJsonValue(*l.message) : QJsonValue();
        lines.append(line);
    }
    QJsonObject o;
    o[QStringLiteral("lines")] = lines;
    o[QStringLiteral("vatRate")] = offer.vatRate;
    o[QStringLiteral("pricesIncludeVat")] = offer.pricesIncludeVat;
    o[QStringLiteral("print")] = offer.print;
    return o;
}

std::optional<double> optionalNumber(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(key(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw BadMember { key(name) };
    return v.toDouble();
}

QuoteOffer readOffer(const QJsonObject& o)
{
    QuoteOffer offer;
    offer.vatRate = numberMember(o, "vatRate", offer.vatRate);
    offer.pricesIncludeVat = boolMember(o, "pricesIncludeVat", false);
    offer.print = textMember(o, "print", QString());
    const QJsonValue lines = o.value(QStringLiteral("lines"));
    if (!lines.isUndefined() && !lines.isArray())
        throw BadMember { QStringLiteral("lines") };
    for (const QJsonValue& v : lines.toArray()) {
        if (!v.isObject())
            throw BadMember { QStringLiteral("lines") };
        const QJsonObject l = v.toObject();
        QuoteOfferLine line;
        const qint64 quantity = wholeMember(l, "quantity", 0);
        if (quantity < 0 || quantity > std::numeric_limits<std::int32_t>::max())
            throw BadMember { QStringLiteral("quantity") };
        line.quantity = std::int32_t(quantity);
        line.itemPrice = optionalNumber(l, "itemPrice");
        line.orderTotal = optionalNumber(l, "orderTotal");
        line.vat = optionalNumber(l, "vat");
        line.message = optionalText(l, "message");
        offer.lines.push_back(line);
    }
    return offer;
}

} // namespace

QByteArray quoteDocument(const Quote& quote)
{
    QJsonObject o;
    o[QStringLiteral("inputs")] = inputsJson(quote.inputs);
    o[QStringLiteral("results")] = resultsJson(quote.results);
    if (quote.packing)
        o[QStringLiteral("packing")] = packingJson(*quote.packing);
    if (quote.pallet)
        o[QStringLiteral("pallet")] = palletJson(*quote.pallet);
    if (quote.offer)
        o[QStringLiteral("offer")] = offerJson(*quote.offer);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool readQuoteDocument(const QByteArray& json, Quote& quote, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    try {
        Quote read = quote;
        read.inputs = o.contains(QStringLiteral("inputs")) ? readInputs(objectMember(o, "inputs")) : CostInputs();
        read.results = o.contains(QStringLiteral("results")) ? readResults(objectMember(o, "results")) : CostResults();
        read.packing.reset();
        if (o.contains(QStringLiteral("packing")) && !o.value(QStringLiteral("packing")).isNull())
            read.packing = readPacking(objectMember(o, "packing"));
        read.pallet.reset();
        if (o.contains(QStringLiteral("pallet")) && !o.value(QStringLiteral("pallet")).isNull())
            read.pallet = readPallet(objectMember(o, "pallet"));
        read.offer.reset();
        if (o.contains(QStringLiteral("offer")) && !o.value(QStringLiteral("offer")).isNull())
            read.offer = readOffer(objectMember(o, "offer"));
        quote = std::move(read);
        return true;
    } catch (const BadMember& bad) {
        if (error)
            *error = QStringLiteral("member \"%1\" has the wrong type").arg(bad.name);
        return false;
    }
}

QString quoteItemPrice(const Quote& quote) { return quote.results.boxTotal.value_or(QString()); }
QString quoteOrderTotal(const Quote& quote) { return quote.results.orderTotal.value_or(QString()); }

} // namespace kvorlan
