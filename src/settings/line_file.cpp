#include "settings/line_file.h"

#include "platform/failure.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

QString lineTooLongText(const QString& path, qsizetype line)
{
    return msg(MsgLineFileLineTooLong)
        .arg(QDir::toNativeSeparators(path), QString::number(line), QString::number(MaxInputLineChars));
}

void checkLineLimits(const QString& path, QByteArrayView bytes)
{
    const auto breach = findLineLimitBreach(bytes);
    if (!breach)
        return;
    if (breach->kind == LineLimitBreach::Kind::TooManyLines)
        throw ioFailure(
            msg(MsgLineFileTooManyLines).arg(QDir::toNativeSeparators(path), QString::number(MaxInputFileLines)));
    throw ioFailure(lineTooLongText(path, breach->line));
}

std::optional<QStringList> readLineFile(const QString& path)
{
    auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    checkLineLimits(path, *bytes);
    QString text = decodeAnsi(*bytes);
    bytes.reset();
    return splitLines(text);
}

} // namespace kvorlan
