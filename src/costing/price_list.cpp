#include "costing/price_list.h"

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/line_file.h"
#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

QString priceListPath() { return currentDirFile(QStringLiteral("prlist.txt")); }

std::optional<QString> findPrice(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        if (!line.contains(key))
            continue;
        // The search for the space starts at the next-to-last character.
        const qsizetype space = line.size() >= 2 ? line.lastIndexOf(u' ', line.size() - 2) : -1;
        return line.mid(space + 1);
    }
    return std::nullopt;
}

std::optional<QString> LookUpListPrice(const QString& key, const QString& path)
{
    const auto lines = readLineFile(path);
    if (!lines)
        return std::nullopt;
    return findPrice(*lines, key);
}

QStringList withSavedPrice(const QStringList& lines, const PriceChoice& choice, const QString& price)
{
    const QString newLine = choice.key() + u' ' + price;
    QStringList out;
    bool matched = false;
    for (const QString& line : lines) {
        // A choice with an empty part (nothing selected) would match every
        // line and overwrite the whole list: it matches none.
        const bool complete = !choice.first.isEmpty() && !choice.second.isEmpty();
        const bool match = complete
            && (choice.roll ? line.contains(choice.key())
                            : line.contains(choice.first) && line.contains(choice.second));
        out.append(match ? newLine : line);
        matched = matched || match;
    }
    if (!matched)
        out.append(newLine);
    return out;
}

void savePrice(const PriceChoice& choice, const QString& price, const QString& path)
{
    const QStringList lines = withSavedPrice(readLineFile(path).value_or(QStringList()), choice, price);
    // A line the list could not be read back with is not written.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].size() > MaxInputLineChars)
            throw ioFailure(
                msg(MsgPriceLineTooLong)
                    .arg(QDir::toNativeSeparators(path), QString::number(i + 1), QString::number(MaxInputLineChars)));
    const QByteArray bytes = encodeLines(lines);
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        throw ioFailure(
            msg(MsgCannotWriteFile).arg(QDir::toNativeSeparators(path), error));
}

} // namespace kvorlan
