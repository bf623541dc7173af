// kvorlan-calc cost [--settings FILE] [NAME=VALUE ...]: one press of "Расчет"
// in a freshly started main window holding the given texts.
#include "app/cli/cli.h"
#include "app/cli/settings_option.h"

#include "costing/cost_calculation.h"
#include "costing/number_rules.h"

#include <QJsonArray>
#include <functional>
#include <map>

namespace kvorlan::cli {
namespace {

using Setter = std::function<void(CostInputs&, const QString&)>;

int itemIndex(const QString& value)
{
    std::int32_t v = 0;
    if (!tryReadWholeNumber(value, &v))
        throw UsageError("an item index must be a whole number, got \"" + value.toStdString() + "\"");
    return v;
}

const std::map<QString, Setter>& setters()
{
    static const std::map<QString, Setter> table = [] {
        std::map<QString, Setter> t;
        const auto text = [&t](const char* name, QString CostInputs::*member) {
            t[QString::fromLatin1(name)] = [member](CostInputs& in, const QString& v) { in.*member = v; };
        };
        const auto index = [&t](const char* name, int CostInputs::*member) {
            t[QString::fromLatin1(name)] = [member](CostInputs& in, const QString& v) { in.*member = itemIndex(v); };
        };
        text("length", &CostInputs::length);
        text("width", &CostInputs::width);
        text("height", &CostInputs::height);
        text("gofr", &CostInputs::gofr);
        text("clapan", &CostInputs::clapan);
        text("format", &CostInputs::format);
        text("price", &CostInputs::price);
        text("prnform", &CostInputs::prnform);
        text("prn", &CostInputs::prn);
        text("prnsqr", &CostInputs::prnsqr);
        text("stamp", &CostInputs::stamp);
        text("cutout", &CostInputs::cutout);
        text("delivery", &CostInputs::delivery);
        text("packing", &CostInputs::packing);
        text("order", &CostInputs::order);
        text("billetlmin", &CostInputs::billetlmin);
        text("billetlmax", &CostInputs::billetlmax);
        text("billetbmin", &CostInputs::billetbmin);
        text("billetbmax", &CostInputs::billetbmax);
        text("lmin", &CostInputs::lmin);
        text("lmax", &CostInputs::lmax);
        text("bmin", &CostInputs::bmin);
        text("bmax", &CostInputs::bmax);
        text("valvedistmin", &CostInputs::valvedistmin);
        text("valvedistmax", &CostInputs::valvedistmax);
        text("deliveryAddress", &CostInputs::deliveryAddress);
        text("city", &CostInputs::city);
        text("chartNumber", &CostInputs::chartNumber);
        index("type", &CostInputs::type);
        index("profile", &CostInputs::profile);
        index("grade", &CostInputs::grade);
        index("layers", &CostInputs::layers);
        index("rollKind", &CostInputs::rollKind);
        index("rollLength", &CostInputs::rollLength);
        t[QStringLiteral("numitems")] = [](CostInputs& in, const QString& v) { in.numitems = upDownPosition(v, in.numitems); };
        return t;
    }();
    return table;
}

QJsonObject toJson(const CostResults& r)
{
    QJsonObject results;
    for (const auto& field : resultFields())
        if ((r.*field.member).has_value())
            results[QString::fromLatin1(field.name)] = *(r.*field.member);
    QJsonObject warnings;
    for (int w = 0; w < CostResults::WarningCount; ++w)
        if (r.warnings[w].has_value())
            warnings[QString::fromLatin1(warningNames()[w])] = *r.warnings[w];
    QJsonObject out;
    out[QStringLiteral("results")] = results;
    out[QStringLiteral("warnings")] = warnings;
    out[QStringLiteral("dieRunsShown")] = r.dieRunsShown ? QJsonValue(*r.dieRunsShown) : QJsonValue();
    out[QStringLiteral("totalCaption")] = textOrNull(r.totalCaption);
    out[QStringLiteral("type")] = r.type;
    out[QStringLiteral("message")] = textOrNull(r.message);
    return out;
}

} // namespace

int runCost(const QStringList& commandArguments)
{
    CostInputs inputs;
    QStringList arguments = commandArguments;
    const SettingsOption settings = takeSettingsOption(arguments, inputs);
    for (const QString& argument : arguments) {
        const auto [name, value] = splitAssignment(argument);
        const auto it = setters().find(name);
        if (it == setters().end())
            throw UsageError("unknown input \"" + name.toStdString() + "\"");
        it->second(inputs, value);
    }
    CostHooks hooks;
    QJsonObject out = toJson(calculateCost(inputs, hooks));
    if (settings.given)
        out[QStringLiteral("settingsMessage")] = textOrNull(settings.message);
    printJson(out);
    return 0;
}

} // namespace kvorlan::cli
