// kvorlan-calc journal list [--filter TEXT] [--from DATE] [--to DATE]: the
// quotes of the journal, newest first, one JSON object per line.
// kvorlan-calc journal export --xlsx FILE | --csv FILE [--filter ...]: the
// same quotes as a spreadsheet. DATE is YYYY-MM-DD, a local calendar day;
// both ends are included.
#include "app/cli/cli.h"

#include "costing/board_choices.h"
#include "journal/quote_export.h"
#include "journal/quote_journal.h"
#include "settings/message_table.h"

#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

namespace kvorlan::cli {
namespace {

struct JournalArguments {
    QuoteFilter filter;
    QString xlsx, csv;
};

QDate dateArgument(const QString& option, const QString& value)
{
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid())
        throw UsageError(option.toStdString() + " needs a date as YYYY-MM-DD, got \"" + value.toStdString() + "\"");
    return date;
}

JournalArguments parse(const QStringList& arguments, bool exporting)
{
    JournalArguments args;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool known = option == u"--filter" || option == u"--from" || option == u"--to"
            || (exporting && (option == u"--xlsx" || option == u"--csv"));
        if (!known)
            throw UsageError("unknown option \"" + option.toStdString() + "\"");
        if (i + 1 >= arguments.size())
            throw UsageError(option.toStdString() + " needs a value");
        const QString value = arguments[++i];
        if (option == u"--filter")
            args.filter.text = value;
        else if (option == u"--from")
            args.filter.from = dateArgument(option, value);
        else if (option == u"--to")
            args.filter.to = dateArgument(option, value);
        else if (value.isEmpty())
            throw UsageError(option.toStdString() + " needs a file name");
        else
            (option == u"--xlsx" ? args.xlsx : args.csv) = value;
    }
    if (exporting && args.xlsx.isEmpty() && args.csv.isEmpty())
        throw UsageError("journal export needs --xlsx FILE or --csv FILE");
    return args;
}

QJsonObject rowJson(const QuoteListRow& row)
{
    QJsonObject o;
    o[QStringLiteral("id")] = row.id;
    o[QStringLiteral("created")] = QDateTime::fromMSecsSinceEpoch(row.createdMs, Qt::UTC).toString(Qt::ISODateWithMs);
    o[QStringLiteral("kind")] = row.kind;
    static const std::pair<const char*, QuoteText> texts[] = {
        { "customer", QuoteText::Customer },
        { "note", QuoteText::Note },
        { "length", QuoteText::Length },
        { "width", QuoteText::Width },
        { "height", QuoteText::Height },
        { "profile", QuoteText::Profile },
        { "grade", QuoteText::Grade },
        { "layers", QuoteText::Layers },
        { "rollKind", QuoteText::RollKind },
        { "rollLength", QuoteText::RollLength },
        { "order", QuoteText::Order },
        { "itemPrice", QuoteText::ItemPrice },
        { "orderTotal", QuoteText::OrderTotal },
        { "address", QuoteText::Address },
        { "city", QuoteText::City },
        { "chartNumber", QuoteText::ChartNumber },
    };
    for (const auto& [name, field] : texts)
        o[QString::fromLatin1(name)] = row.text(field);
    return o;
}

} // namespace

int runJournal(const QStringList& arguments)
{
    if (arguments.isEmpty() || (arguments[0] != u"list" && arguments[0] != u"export"))
        throw UsageError("journal needs list or export");
    const bool exporting = arguments[0] == u"export";
    const JournalArguments args = parse(arguments.mid(1), exporting);

    const QString path = QuoteJournal::defaultPath();
    std::optional<std::vector<QuoteListRow>> rows;
    QString error;
    // Looking at a journal never creates one: none yet is an empty list.
    if (!QFileInfo::exists(path)) {
        rows.emplace();
    } else {
        QuoteJournal journal(path);
        if (!journal.canRead()) {
            std::fprintf(stderr, "%s\n", journal.message().toUtf8().constData());
            return 1;
        }
        if (!journal.message().isEmpty())
            std::fprintf(stderr, "%s\n", journal.message().toUtf8().constData());
        rows = QuoteJournal::readAllRows(journal.source(), &error);
    }
    if (!rows) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    QuoteList list(std::move(*rows));
    list.setFilter(args.filter);

    if (!exporting) {
        for (qsizetype i = 0; i < list.size(); ++i)
            printJson(rowJson(list.row(i)));
        return 0;
    }
    std::vector<const QuoteListRow*> shown;
    for (qsizetype i = 0; i < list.size(); ++i)
        shown.push_back(&list.row(i));
    QStringList kindNames = kindItems();
    kindNames << msg(2);
    int status = 0;
    for (const auto& [format, path] :
        { std::pair { ExportFormat::Xlsx, args.xlsx }, std::pair { ExportFormat::Csv, args.csv } }) {
        if (path.isEmpty())
            continue;
        if (!exportQuotes(format, path, shown, kindNames, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            status = 1;
        }
    }
    printJson(QJsonObject { { QStringLiteral("quotes"), qint64(shown.size()) } });
    return status;
}

} // namespace kvorlan::cli
