// kvorlan-calc journal list [--filter TEXT] [--from DATE] [--to DATE]: the
// quotes of the journal, newest first, one JSON object per line.
// kvorlan-calc journal export --xlsx FILE | --csv FILE [--filter ...]: the
// same quotes as a spreadsheet. DATE is YYYY-MM-DD, a local calendar day;
// both ends are included. --estimator NAME keeps the quotes of estimators
// whose name holds NAME.
// kvorlan-calc journal copy --from JOURNAL --to JOURNAL: every quote of one
// journal (a file or a server's address) that the other does not hold yet,
// matched on the quote's identity; prints the counts.
#include "app/cli/cli.h"

#include "costing/board_choices.h"
#include "journal/journal_store.h"
#include "journal/quote_export.h"
#include "settings/message_table.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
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
        const bool known = option == u"--filter" || option == u"--from" || option == u"--to" || option == u"--estimator"
            || (exporting && (option == u"--xlsx" || option == u"--csv"));
        if (!known)
            throw UsageError("unknown option \"" + option.toStdString() + "\"");
        if (i + 1 >= arguments.size())
            throw UsageError(option.toStdString() + " needs a value");
        const QString value = arguments[++i];
        if (option == u"--filter")
            args.filter.text = value;
        else if (option == u"--estimator")
            args.filter.estimator = value;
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
        { "estimator", QuoteText::Estimator },
    };
    for (const auto& [name, field] : texts)
        o[QString::fromLatin1(name)] = row.text(field);
    return o;
}

// Copies what the target lacks, in batches of one transaction each.
int runCopy(const QStringList& arguments)
{
    QString from, to;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option != u"--from" && option != u"--to")
            throw UsageError("unknown option \"" + option.toStdString() + "\"");
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            throw UsageError(option.toStdString() + " needs a journal");
        (option == u"--from" ? from : to) = arguments[++i];
    }
    if (from.isEmpty() || to.isEmpty())
        throw UsageError("journal copy needs --from JOURNAL and --to JOURNAL");
    const auto fail = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return 1;
    };
    if (!journalExists(from))
        return fail(QStringLiteral("%1: no such journal").arg(from));
    const std::unique_ptr<JournalStore> source = makeJournalStore(from);
    if (!source->canRead())
        return fail(source->message());
    const std::unique_ptr<JournalStore> target = makeJournalStore(to);
    if (!target->canSave())
        return fail(target->message());
    QString error;
    const std::optional<QStringList> held = target->knownIdentities(&error);
    if (!held)
        return fail(error);
    const QSet<QString> known(held->begin(), held->end());
    const std::optional<std::vector<QuoteListRow>> rows = JournalStore::readAllRows(source->source(), &error);
    if (!rows)
        return fail(error);
    qint64 copied = 0, present = 0, unreadable = 0;
    std::vector<Quote> batch;
    const auto flush = [&] {
        if (batch.empty())
            return true;
        const qint64 n = qint64(batch.size());
        if (!target->insert(batch, &error))
            return false;
        copied += n;
        batch.clear();
        return true;
    };
    // Oldest first, so the target numbers them in the order they were made.
    for (auto it = rows->rbegin(); it != rows->rend(); ++it) {
        QString why;
        std::optional<Quote> quote = source->load(it->id, &why);
        if (!quote) {
            std::fprintf(stderr, "%s\n", why.toUtf8().constData());
            ++unreadable;
            continue;
        }
        if (known.contains(quote->uid)) {
            ++present;
            continue;
        }
        quote->id = 0;
        batch.push_back(std::move(*quote));
        if (batch.size() >= 200 && !flush())
            break;
    }
    const bool ok = error.isEmpty() && flush();
    printJson(QJsonObject { { QStringLiteral("read"), qint64(rows->size()) }, { QStringLiteral("copied"), copied },
        { QStringLiteral("alreadyPresent"), present }, { QStringLiteral("unreadable"), unreadable } });
    if (!ok)
        return fail(error);
    return unreadable == 0 ? 0 : 1;
}

} // namespace

int runJournal(const QStringList& arguments)
{
    if (!arguments.isEmpty() && arguments[0] == u"copy")
        return runCopy(arguments.mid(1));
    if (arguments.isEmpty() || (arguments[0] != u"list" && arguments[0] != u"export"))
        throw UsageError("journal needs list, export or copy");
    const bool exporting = arguments[0] == u"export";
    const JournalArguments args = parse(arguments.mid(1), exporting);

    const QString path = journalLocation();
    std::optional<std::vector<QuoteListRow>> rows;
    QString error;
    // Looking at a journal never creates one: none yet is an empty list.
    if (!journalExists(path)) {
        rows.emplace();
    } else {
        const std::unique_ptr<JournalStore> journal = makeJournalStore(path);
        if (!journal->canRead()) {
            std::fprintf(stderr, "%s\n", journal->message().toUtf8().constData());
            return 1;
        }
        if (!journal->message().isEmpty())
            std::fprintf(stderr, "%s\n", journal->message().toUtf8().constData());
        // The store chooses the rows (a server filters them itself).
        std::vector<QuoteListRow> chosen;
        if (JournalStore::forEachRow(
                journal->source(), QuoteQuery { args.filter },
                [&chosen](const QuoteListRow& row) {
                    chosen.push_back(row);
                    return true;
                },
                &error))
            rows = std::move(chosen);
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
