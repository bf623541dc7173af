#include "offer/offer_settings.h"

#include "core/number_rules.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>
#include <cmath>
#include <functional>
#include <map>

namespace kvorlan {
namespace {

using Reader = std::function<bool(OfferSettings&, const QString&)>;

bool readDecimal(const QString& text, double min, double max, double* out)
{
    try {
        const long double v = ParseNumber(text.trimmed());
        if (!(v >= min && v <= max))
            return false;
        *out = double(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Every key by its section: how it is read, and how it is written.
struct Key {
    const char* section;
    const char* name;
    Reader read;
    std::function<QString(const OfferSettings&)> write;
};

const std::vector<Key>& keys()
{
    static const std::vector<Key> table = [] {
        std::vector<Key> k;
        const auto text = [&k](const char* section, const char* name, QString OfferSettings::*member) {
            k.push_back({ section, name,
                [member](OfferSettings& s, const QString& v) {
                    s.*member = v;
                    return true;
                },
                [member](const OfferSettings& s) { return s.*member; } });
        };
        text("Seller", "Company", &OfferSettings::company);
        text("Seller", "Address", &OfferSettings::address);
        text("Seller", "Phone", &OfferSettings::phone);
        text("Seller", "Email", &OfferSettings::email);
        text("Seller", "InnKpp", &OfferSettings::innKpp);
        text("Seller", "Logo", &OfferSettings::logoPath);
        k.push_back({ "Prices", "VatRate",
            [](OfferSettings& s, const QString& v) { return readDecimal(v, 0, 100, &s.vatRate); },
            [](const OfferSettings& s) { return formatGeneral(s.vatRate); } });
        k.push_back({ "Prices", "PricesIncludeVat",
            [](OfferSettings& s, const QString& v) {
                const QString t = v.trimmed();
                if (t != u"0" && t != u"1")
                    return false;
                s.pricesIncludeVat = t == u"1";
                return true;
            },
            [](const OfferSettings& s) { return QString::number(s.pricesIncludeVat ? 1 : 0); } });
        k.push_back({ "Prices", "ValidityDays",
            [](OfferSettings& s, const QString& v) {
                std::int32_t d = 0;
                if (!tryReadWholeNumber(v.trimmed(), &d) || d < 0 || d > 3650)
                    return false;
                s.validityDays = d;
                return true;
            },
            [](const OfferSettings& s) { return QString::number(s.validityDays); } });
        text("Terms", "Payment", &OfferSettings::payment);
        text("Terms", "Delivery", &OfferSettings::delivery);
        text("Terms", "LeadTime", &OfferSettings::leadTime);
        return k;
    }();
    return table;
}

// A value is one line: line breaks typed into a field become blanks.
QString oneLine(QString v)
{
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

QString offerSettingsPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("offer.ini")); }

QByteArray offerSettingsBytes(const OfferSettings& settings)
{
    QStringList lines;
    QString section;
    for (const Key& key : keys()) {
        if (section != QLatin1String(key.section)) {
            if (!section.isEmpty())
                lines << QString();
            section = QLatin1String(key.section);
            lines << u'[' + section + u']';
        }
        lines << QLatin1String(key.name) + u'=' + oneLine(key.write(settings));
    }
    return encodeLines(lines);
}

std::optional<OfferSettings> parseOfferSettings(const QByteArray& bytes, QString* fault)
{
    OfferSettings s;
    QString section;
    bool bad = false;
    forEachLine(decodeAnsi(bytes), [&](QStringView raw) {
        if (bad)
            return;
        const QString line = raw.toString();
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            return;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            bool known = false;
            for (const Key& key : keys())
                known = known || section == QLatin1String(key.section);
            if (!known) {
                bad = true;
                *fault = line;
            }
            return;
        }
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq > 0 ? line.left(eq).trimmed() : QString();
        for (const Key& key : keys())
            if (section == QLatin1String(key.section) && name == QLatin1String(key.name)) {
                if (!key.read(s, line.mid(eq + 1)))
                    break;
                return;
            }
        bad = true;
        *fault = line;
    });
    if (bad)
        return std::nullopt;
    return s;
}

OfferSettingsReading loadOfferSettings(const QString& folder)
{
    OfferSettingsReading out;
    const QString path = offerSettingsPath(folder);
    const QString shown = QDir::toNativeSeparators(path);
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileBytes(path);
    } catch (...) {
        out.message = msg(MsgOfferSettingsUnreadable).arg(shown);
        return out;
    }
    if (!bytes)
        return out;
    QString fault;
    if (const auto s = parseOfferSettings(*bytes, &fault)) {
        out.settings = *s;
        return out;
    }
    // The old bytes are copied beside it before the new file replaces it:
    // whichever step fails, the old settings are still on the disk under one
    // of the two names, and offer.ini is never missing.
    QString error;
    const QString kept = path + QStringLiteral(".bad");
    if (!writeFileAtomically(kept, *bytes, &error)
        || !writeFileAtomically(path, offerSettingsBytes(out.settings), &error)) {
        out.message = msg(MsgOfferSettingsNotKept).arg(shown, fault, error);
        return out;
    }
    out.message = msg(MsgOfferSettingsDamaged).arg(shown, fault, QDir::toNativeSeparators(kept));
    return out;
}

bool saveOfferSettings(const QString& folder, const OfferSettings& settings, QString* error)
{
    return writeFileAtomically(offerSettingsPath(folder), offerSettingsBytes(settings), error);
}

} // namespace kvorlan
