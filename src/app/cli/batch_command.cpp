// kvorlan-calc batch --in boxes.csv --out prices.xlsx|prices.csv
// [--settings data.txt] [--quantities 1000,5000]: every row of the CSV table
// priced as "Расчет" prices it, the results written as one table. Prints one
// JSON object: the rows read, priced and stopped, and the unknown columns
// (also on standard error). A file refused unread, or an output that cannot
// be written, exits 1; a row that stops only fills its message column.
#include "app/cli/cli.h"
#include "app/cli/settings_option.h"

#include "offer/batch_quote.h"

#include <QJsonArray>
#include <cstdio>

namespace kvorlan::cli {

int runBatch(const QStringList& commandArguments)
{
    CostInputs start;
    QStringList arguments = commandArguments;
    const SettingsOption settings = takeSettingsOption(arguments, start);
    std::optional<QString> in, out, quantitiesText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        std::optional<QString>* target = a == u"--in" ? &in
            : a == u"--out"                           ? &out
            : a == u"--quantities"                    ? &quantitiesText
                                                      : nullptr;
        if (!target)
            throw UsageError("unknown argument \"" + a.toStdString() + "\"");
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            throw UsageError(a.toStdString() + " needs a value");
        *target = arguments[++i];
    }
    if (!in || !out)
        throw UsageError("batch needs --in FILE.csv and --out FILE.xlsx|FILE.csv");
    const bool xlsx = out->endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (!xlsx && !out->endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        throw UsageError("--out must name a .xlsx or a .csv file");
    std::vector<std::int32_t> quantities;
    if (quantitiesText) {
        const QuantityList list = parseQuantityList(*quantitiesText);
        if (list.message)
            throw UsageError(list.message->toStdString());
        quantities = list.quantities;
    }

    const BatchTable table = readBatchFile(*in);
    if (table.message) {
        std::fprintf(stderr, "%s\n", table.message->toUtf8().constData());
        return 1;
    }
    if (!table.unknownColumns.isEmpty())
        std::fprintf(stderr, "unknown columns (ignored): %s\n",
            table.unknownColumns.join(QStringLiteral(", ")).toUtf8().constData());
    const std::vector<BatchRowResult> results = priceBatch(table, start, settings.packing, quantities);
    int stopped = 0, priced = 0;
    for (const BatchRowResult& r : results) {
        if (r.message) {
            ++stopped;
            continue;
        }
        for (const QuantityBreak& b : r.breaks)
            ++(b.message ? stopped : priced);
    }
    const SpreadsheetTable sheet = batchResultTable(table, results);
    QString error;
    const bool written = xlsx ? writeTableXlsx(*out, sheet, &error) : writeTableCsv(*out, sheet, &error);
    QJsonObject json;
    json[QStringLiteral("rows")] = qint64(results.size());
    json[QStringLiteral("priced")] = priced;
    json[QStringLiteral("stopped")] = stopped;
    json[QStringLiteral("unknownColumns")] = QJsonArray::fromStringList(table.unknownColumns);
    if (settings.given)
        json[QStringLiteral("settingsMessage")] = textOrNull(settings.message);
    json[QStringLiteral("written")] = written;
    printJson(json);
    if (!written) {
        std::fprintf(stderr, "cannot write \"%s\": %s\n", out->toUtf8().constData(), error.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace kvorlan::cli
