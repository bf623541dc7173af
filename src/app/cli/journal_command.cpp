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
#include <algorithm>
#include <cstdio>
#include <optional>

namespace kvorlan::cli {
namespace {

// Carries the options of list and export from parse to runJournal. The filter goes into the one
// query that both commands read their rows through; xlsx and csv name the files export writes. An
// empty name means that format was not asked for, so one call may write both, and list leaves both
// empty.
struct JournalArguments {
    QuoteFilter filter;
    QString xlsx, csv;
};

// Qt gives an invalid date both for text of another shape and for a day that does not exist, such
// as 2023-02-29. Either becomes a UsageError here, so parse stores no invalid date in the filter.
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
        // The two file options count as known only for export, so list rejects them as unknown.
        // This test also lets the last branches of the chain below assume --xlsx or --csv.
        const bool known = option == u"--filter" || option == u"--from" || option == u"--to" || option == u"--estimator"
            || (exporting && (option == u"--xlsx" || option == u"--csv"));
        if (!known)
            throw UsageError("unknown option \"" + option.toStdString() + "\"");
        if (i + 1 >= arguments.size())
            throw UsageError(option.toStdString() + " needs a value");
        // The next argument is taken as the value whatever it looks like, and the index moves past
        // it: "--filter --from" filters on the text "--from".
        const QString value = arguments[++i];
        // An option given twice keeps its last value. An empty value is refused for the file names
        // only.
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

// A JSON string as QJsonDocument writes one: '"', '\\' and the control
// characters escaped, the rest as UTF-8, a lone surrogate as \uXXXX.
void appendJsonString(QByteArray& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // The writes below go through a bare pointer with no bounds check, so room for the worst case
    // must exist first: three units reserve 2 + 18 = 20 bytes. The surplus is cut off at the end.
    out.resize(start + 2 + 6 * text.size()); // the most a unit takes is \uXXXX
    char* p = out.data() + start;
    *p++ = '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case u'"':
                *p++ = '"';
                break;
            case u'\\':
                *p++ = '\\';
                break;
            case u'\b':
                *p++ = 'b';
                break;
            case u'\f':
                *p++ = 'f';
                break;
            case u'\n':
                *p++ = 'n';
                break;
            case u'\r':
                *p++ = 'r';
                break;
            case u'\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[u >> 4];
                *p++ = hex[u & 0xf];
            }
        } else if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The low half is consumed here by ++i, so the loop does not meet it again as a lone
            // surrogate. The pair D83D DE00 gives U+1F600 and the bytes F0 9F 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, text[++i].unicode());
            *p++ = char(0xf0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3f));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            *p++ = '\\';
            *p++ = 'u';
            // Takes the four hex digits from the top down: 0xD800 gives d, 8, 0, 0.
            for (int shift = 12; shift >= 0; shift -= 4)
                *p++ = hex[(u >> shift) & 0xf];
        } else {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        }
    }
    *p++ = '"';
    // Trims to the bytes really written. p still points into this buffer, as nothing has resized
    // out since p was taken.
    out.resize(p - out.constData());
}

// A UTC moment as Qt::ISODateWithMs writes it ("2024-02-29T23:59:59.999Z"),
// written out by hand: the general formatter costs more than the whole row.
void appendUtcTime(QByteArray& out, qint64 ms)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDate d = utc.date();
    const QTime t = utc.time();
    // The fixed pattern below holds for four-digit years only; any other year takes the general
    // formatter. Its text has no quotes yet, so appendJsonString adds them, while the pattern
    // carries its own.
    if (d.year() < 1000 || d.year() > 9999) {
        appendJsonString(out, utc.toString(Qt::ISODateWithMs));
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", d.year(), d.month(), d.day(), t.hour(),
        t.minute(), t.second(), t.msec());
    out += text;
}

// The row as one line of compact JSON, its members in the order
// QJsonDocument writes an object's (by name), appended to out.
void appendRowJson(QByteArray& out, const QuoteListRow& row)
{
    // The text fields come in three runs because members of other types sort between them: created
    // falls between city and customer, and id, itemPrice and kind between height and layers. A new
    // member must go in at its sorted place to keep the order.
    static const std::pair<const char*, QuoteText> before[] = {
        { "address", QuoteText::Address },
        { "chartNumber", QuoteText::ChartNumber },
        { "city", QuoteText::City },
    };
    static const std::pair<const char*, QuoteText> middle[] = {
        { "customer", QuoteText::Customer },
        { "estimator", QuoteText::Estimator },
        { "grade", QuoteText::Grade },
        { "height", QuoteText::Height },
    };
    static const std::pair<const char*, QuoteText> after[] = {
        { "layers", QuoteText::Layers },
        { "length", QuoteText::Length },
        { "note", QuoteText::Note },
        { "order", QuoteText::Order },
        { "orderTotal", QuoteText::OrderTotal },
        { "profile", QuoteText::Profile },
        { "rollKind", QuoteText::RollKind },
        { "rollLength", QuoteText::RollLength },
        { "width", QuoteText::Width },
    };
    // The last byte decides on the comma: only straight after the opening brace is it '{', since a
    // finished value ends in a quote or a digit. Names are written without escaping, so they must
    // need none.
    const auto member = [&out](const char* name) {
        out += out.endsWith('{') ? "\"" : ",\"";
        out += name;
        out += "\":";
    };
    // Generic because the three tables are arrays of different lengths, hence of different types.
    const auto texts = [&](const auto& list) {
        for (const auto& [name, field] : list) {
            member(name);
            appendJsonString(out, row.textView(field));
        }
    };
    out += '{';
    texts(before);
    member("created");
    appendUtcTime(out, row.createdMs);
    texts(middle);
    member("id");
    out += QByteArray::number(row.id);
    member("itemPrice");
    appendJsonString(out, row.textView(QuoteText::ItemPrice));
    member("kind");
    out += QByteArray::number(row.kind);
    texts(after);
    out += "}\n";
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
    // Only the source has to exist already. For the target, canSave alone decides.
    if (!journalExists(from))
        return fail(QStringLiteral("%1: no such journal").arg(from));
    const std::unique_ptr<JournalStore> source = makeJournalStore(from);
    if (!source->canRead())
        return fail(source->message());
    const std::unique_ptr<JournalStore> target = makeJournalStore(to);
    if (!target->canSave())
        return fail(target->message());
    QString error;
    // The target's identities are fetched once, so each source quote costs a set lookup instead of
    // a query.
    const std::optional<QStringList> held = target->knownIdentities(&error);
    if (!held)
        return fail(error);
    const QSet<QString> known(held->begin(), held->end());
    const std::optional<std::vector<QuoteListRow>> rows = JournalStore::readAllRows(source->source(), &error);
    if (!rows)
        return fail(error);
    qint64 copied = 0, present = 0, unreadable = 0;
    std::vector<Quote> batch;
    // An empty batch counts as success. copied grows only after insert has succeeded, so it leaves
    // out a batch that failed.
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
        // Kept apart from error: a quote that cannot be loaded is reported, counted and skipped,
        // and must not look like a failed insert to the check after the loop.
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
        // The id is the quote's number in the source; it is cleared so that the target gives its
        // own.
        quote->id = 0;
        batch.push_back(std::move(*quote));
        // With 450 quotes to copy, two batches of 200 go out here and the last 50 after the loop.
        if (batch.size() >= 200 && !flush())
            break;
    }
    // A failed insert leaves its batch in place and its reason in error, so testing error first
    // keeps that batch from being tried again.
    const bool ok = error.isEmpty() && flush();
    // Printed even after a failure, since earlier batches are already in the target.
    printJson(QJsonObject { { QStringLiteral("read"), qint64(rows->size()) }, { QStringLiteral("copied"), copied },
        { QStringLiteral("alreadyPresent"), present }, { QStringLiteral("unreadable"), unreadable } });
    if (!ok)
        return fail(error);
    return unreadable == 0 ? 0 : 1;
}

} // namespace

int runJournal(const QStringList& arguments)
{
    // Split off before parse, because copy's --from and --to name journals, not dates.
    if (!arguments.isEmpty() && arguments[0] == u"copy")
        return runCopy(arguments.mid(1));
    if (arguments.isEmpty() || (arguments[0] != u"list" && arguments[0] != u"export"))
        throw UsageError("journal needs list, export or copy");
    const bool exporting = arguments[0] == u"export";
    const JournalArguments args = parse(arguments.mid(1), exporting);

    const QString path = journalLocation();
    QString error;
    // Looking at a journal never creates one: none yet is an empty list.
    std::unique_ptr<JournalStore> journal;
    if (journalExists(path)) {
        journal = makeJournalStore(path);
        if (!journal->canRead()) {
            std::fprintf(stderr, "%s\n", journal->message().toUtf8().constData());
            return 1;
        }
        // A readable journal may still have something to say. It goes to stderr, so standard
        // output holds JSON only.
        if (!journal->message().isEmpty())
            std::fprintf(stderr, "%s\n", journal->message().toUtf8().constData());
    }
    // The quotes, newest first, as the journal's query hands them over: no
    // more than a row is held whatever the journal's size.
    const QuoteQuery query { args.filter };
    const std::optional<JournalStore::Source> source
        = journal ? std::optional(journal->source()) : std::optional<JournalStore::Source>();
    // -1 means no read has finished yet. The first one sets the count, so exporting to two files
    // does not add the quotes up twice.
    qint64 quotes = -1;
    // Each call runs the query afresh, which lets export read the rows once per file. Without a
    // journal it succeeds with no rows.
    const QuoteRowSource rows = [&](const QuoteRowSink& sink, QString* readError) {
        qint64 count = 0;
        const bool read = !source
            || JournalStore::forEachRow(
                *source, query,
                [&](const QuoteListRow& row) {
                    ++count;
                    return sink(row);
                },
                readError);
        if (quotes < 0)
            quotes = count;
        return read;
    };

    if (!exporting) {
        // Lines go out a piece at a time; a refused output stops the reading.
        QByteArray piece;
        std::optional<OutputError> refused;
        // The exception is held back instead of passing through the journal's reading code: false
        // stops the rows, and it is thrown again once the read has returned.
        const auto flush = [&] {
            try {
                printOut(piece);
            } catch (const OutputError& e) {
                refused = e;
            }
            piece.clear();
            return !refused;
        };
        const bool read = rows(
            [&](const QuoteListRow& row) {
                appendRowJson(piece, row);
                return piece.size() < 64 * 1024 || flush();
            },
            &error);
        // Sends the remainder below 64 KiB, also when the read failed midway, so the rows before
        // the error still come out.
        if (!refused && !piece.isEmpty())
            flush();
        // Checked before read, because a refused output also cuts the reading short and is then
        // the real cause.
        if (refused)
            throw *refused;
        if (!read) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    QStringList kindNames = kindItems();
    kindNames << msg(2);
    int status = 0;
    for (const auto& [format, file] :
        { std::pair { ExportFormat::Xlsx, args.xlsx }, std::pair { ExportFormat::Csv, args.csv } }) {
        if (file.isEmpty())
            continue;
        // A failure with one format sets the exit status but does not keep the other file from
        // being written.
        if (!exportQuotes(format, file, rows, kindNames, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            status = 1;
        }
    }
    // If no read finished, quotes is still -1 and is printed as 0.
    printJson(QJsonObject { { QStringLiteral("quotes"), std::max<qint64>(quotes, 0) } });
    return status;
}

} // namespace kvorlan::cli
