// kvorlan-calc packing [NAME=VALUE ...]: one press of "Расчет" in the packing
// window holding the given entries, with the main window's order quantity.
#include "app/cli/cli.h"

#include "packing/packing_calculation.h"

#include <map>

namespace kvorlan::cli {

int runPacking(const QStringList& arguments)
{
    PackingInputs inputs;
    QString order = QStringLiteral("14000"); // the main window's built-in order quantity
    const std::map<QString, QString*> fields = {
        { QStringLiteral("pallete"), &inputs.pallete },
        { QStringLiteral("batch"), &inputs.batch },
        { QStringLiteral("quantity"), &inputs.quantity },
        { QStringLiteral("stretchprice"), &inputs.stretchprice },
        { QStringLiteral("stretch"), &inputs.stretch },
        { QStringLiteral("cornerprice"), &inputs.cornerprice },
        { QStringLiteral("corners"), &inputs.corners },
        { QStringLiteral("stripprice"), &inputs.stripprice },
        { QStringLiteral("strip"), &inputs.strip },
        { QStringLiteral("order"), &order },
    };
    for (const QString& argument : arguments) {
        const auto [name, value] = splitAssignment(argument);
        const auto it = fields.find(name);
        if (it == fields.end())
            throw UsageError("unknown input \"" + name.toStdString() + "\"");
        *it->second = value;
    }
    const PackingResults results = calculatePacking(inputs, order);
    QJsonObject out;
    out[QStringLiteral("palletCount")] = textOrNull(results.palletCount);
    out[QStringLiteral("costPerPallet")] = textOrNull(results.costPerPallet);
    out[QStringLiteral("costPerOrder")] = textOrNull(results.costPerOrder);
    out[QStringLiteral("message")] = textOrNull(results.message);
    printJson(out);
    return 0;
}

} // namespace kvorlan::cli
