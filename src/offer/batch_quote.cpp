#include "offer/batch_quote.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <map>

namespace kvorlan {
namespace {

QString decodeCsv(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decodeAnsi(bytes);
}

// Lines and rows both end at LF, CR LF or CR; counted on the bytes, before
// any text is made of them.
qsizetype lineCount(const QByteArray& bytes)
{
    qsizetype lines = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= n || bytes[i + 1] != '\n')))
            ++lines;
    }
    if (n > 0 && bytes[n - 1] != '\n' && bytes[n - 1] != '\r')
        ++lines;
    return lines;
}

// The fields of every record (a quoted field may hold line breaks); each
// record with the line it starts on.
std::vector<std::pair<int, QStringList>> splitRecords(const QString& text, QChar separator)
{
    std::vector<std::pair<int, QStringList>> records;
    QStringList fields;
    QString field;
    bool quoted = false, any = false;
    int line = 1, recordLine = 1;
    const qsizetype n = text.size();
    const auto endRecord = [&] {
        fields << field;
        const bool blank = fields.size() == 1 && fields[0].trimmed().isEmpty() && !any;
        if (!blank)
            records.emplace_back(recordLine, fields);
        fields.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty() || any)
        endRecord();
    return records;
}

// The item count of each choice, by its input name.
int choiceItems(const QString& name)
{
    if (name == u"type")
        return int(kindItems().size());
    if (name == u"profile")
        return int(profileItems().size());
    if (name == u"grade")
        return int(gradeItems().size());
    if (name == u"layers")
        return int(layerItems().size());
    if (name == u"rollKind")
        return int(rollKindItems().size());
    if (name == u"rollLength")
        return int(rollLengthItems().size());
    return 0;
}

bool knownColumn(const QString& name)
{
    if (name == u"numitems")
        return true;
    for (const CostInputTextField& f : costInputTextFields())
        if (name == QLatin1String(f.name))
            return true;
    for (const CostInputIndexField& f : costInputIndexFields())
        if (name == QLatin1String(f.name))
            return true;
    return false;
}

} // namespace

BatchTable readBatchCsv(const QByteArray& bytes, const QString& name)
{
    BatchTable table;
    // The header is one of the lines; a table of MaxBatchRows rows or more is
    // not looked at further.
    if (lineCount(bytes) - 1 >= MaxBatchRows) {
        table.message = msg(MsgBatchTooManyRows).arg(name).arg(MaxBatchRows);
        return table;
    }
    const QString text = decodeCsv(bytes);
    QString headerLine = text.section(QLatin1Char('\n'), 0, 0);
    const QChar separator = headerLine.contains(u';') ? u';' : u',';
    auto records = splitRecords(text, separator);
    if (records.empty()) {
        table.message = msg(MsgBatchNoHeader).arg(name);
        return table;
    }
    for (const QString& h : records.front().second)
        table.header << h.trimmed();
    for (const QString& h : table.header)
        if (!knownColumn(h))
            table.unknownColumns << h;
    for (size_t r = 1; r < records.size(); ++r)
        table.rows.push_back({ records[r].first, std::move(records[r].second) });
    return table;
}

BatchTable readBatchFile(const QString& path)
{
    BatchTable table;
    const QFileInfo info(path);
    if (info.exists() && info.size() >= MaxBatchFileBytes) {
        table.message = msg(MsgBatchTooLarge).arg(path).arg(MaxBatchFileBytes / (1024 * 1024));
        return table;
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileBytes(path, MaxBatchFileBytes - 1);
    } catch (const std::exception&) {
        bytes.reset();
    } catch (...) {
        bytes.reset();
    }
    if (!bytes) {
        table.message = msg(MsgBatchUnreadable).arg(path);
        return table;
    }
    return readBatchCsv(*bytes, path);
}

std::optional<CostInputs> batchRowInputs(
    const BatchTable& table, const BatchTable::Row& row, const CostInputs& start, QString* message)
{
    if (row.fields.size() != table.header.size()) {
        *message = msg(MsgBatchFieldCount).arg(row.fields.size()).arg(table.header.size());
        return std::nullopt;
    }
    CostInputs in = start;
    for (qsizetype c = 0; c < table.header.size(); ++c) {
        const QString& name = table.header[c];
        const QString& value = row.fields[c];
        bool done = false;
        for (const CostInputTextField& f : costInputTextFields())
            if (name == QLatin1String(f.name)) {
                in.*f.member = value;
                done = true;
            }
        if (done)
            continue;
        for (const CostInputIndexField& f : costInputIndexFields()) {
            if (name != QLatin1String(f.name))
                continue;
            const int items = choiceItems(name);
            std::int32_t v = 0;
            if (!tryReadWholeNumber(value.trimmed(), &v) || v < -1 || v >= items) {
                *message = msg(MsgBatchBadChoice).arg(name, value).arg(items - 1);
                return std::nullopt;
            }
            in.*f.member = v;
        }
        if (name == u"numitems") {
            std::int32_t v = 0;
            if (!tryReadWholeNumber(value.trimmed(), &v) || v < 0 || v > 100) {
                *message = msg(MsgBatchBadPosition).arg(name, value);
                return std::nullopt;
            }
            in.numitems = v;
        }
    }
    return in;
}

std::vector<BatchRowResult> priceBatch(const BatchTable& table, const CostInputs& start, const PackingInputs& packing,
    const std::vector<std::int32_t>& quantities)
{
    std::vector<BatchRowResult> out;
    out.reserve(table.rows.size());
    CostHooks hooks;
    for (const BatchTable::Row& row : table.rows) {
        BatchRowResult result;
        result.line = row.line;
        result.fields = row.fields;
        QString message;
        const std::optional<CostInputs> in = batchRowInputs(table, row, start, &message);
        if (!in) {
            result.message = message;
        } else if (!quantities.empty()) {
            result.breaks = calculateQuantityBreaks(*in, packing, quantities, hooks);
        } else {
            std::int32_t order = 0;
            if (!tryReadWholeNumber(in->order, &order))
                order = 0;
            result.breaks.push_back(pricedBreak(order, *in, hooks));
        }
        out.push_back(std::move(result));
    }
    return out;
}

SpreadsheetTable batchResultTable(const BatchTable& table, const std::vector<BatchRowResult>& results)
{
    SpreadsheetTable out;
    out.sheetName = msg(MsgBatchSheetName);
    out.headerRows = 1;
    std::vector<TableCell> header;
    header.push_back(TableCell::text_(QStringLiteral("line"), TableCell::Bold));
    for (const QString& h : table.header)
        header.push_back(TableCell::text_(h, TableCell::Bold));
    header.push_back(TableCell::text_(QStringLiteral("quantity"), TableCell::Bold));
    header.push_back(TableCell::text_(QStringLiteral("packingCost"), TableCell::Bold));
    for (const ResultField& f : resultFields())
        header.push_back(TableCell::text_(QString::fromLatin1(f.name), TableCell::Bold));
    header.push_back(TableCell::text_(QStringLiteral("message"), TableCell::Bold));
    out.rows.push_back(std::move(header));
    out.columnWidths.assign(out.rows.front().size(), 11);
    out.columnWidths.back() = 50;

    const auto rowStart = [&table](const BatchRowResult& r) {
        std::vector<TableCell> cells;
        cells.push_back(TableCell::number_(r.line, TableCell::Count));
        // A column's text that is a plain number goes out as a number.
        for (qsizetype c = 0; c < table.header.size(); ++c) {
            const QString t = c < r.fields.size() ? r.fields[c] : QString();
            const std::optional<double> v = t.contains(u' ') ? std::nullopt : figureOf(t);
            cells.push_back(v ? TableCell::number_(*v) : TableCell::text_(t));
        }
        return cells;
    };
    for (const BatchRowResult& r : results) {
        if (r.message) {
            std::vector<TableCell> cells = rowStart(r);
            cells.resize(out.rows.front().size() - 1);
            cells.push_back(TableCell::text_(*r.message));
            out.rows.push_back(std::move(cells));
            continue;
        }
        for (const QuantityBreak& b : r.breaks) {
            std::vector<TableCell> cells = rowStart(r);
            cells.push_back(b.quantity > 0 ? TableCell::number_(b.quantity, TableCell::Count) : TableCell {});
            cells.push_back(b.packingCost ? TableCell::number_(*b.packingCost, TableCell::Money) : TableCell {});
            for (const ResultField& f : resultFields()) {
                const std::optional<QString>& t = b.cost.*f.member;
                const std::optional<double> v = figureOf(t);
                cells.push_back(v ? TableCell::number_(*v) : TableCell::text_(t.value_or(QString())));
            }
            cells.push_back(TableCell::text_(b.message.value_or(QString())));
            out.rows.push_back(std::move(cells));
        }
    }
    return out;
}

} // namespace kvorlan
