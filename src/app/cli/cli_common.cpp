#include "app/cli/cli.h"

#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvorlan::cli {

std::pair<QString, QString> splitAssignment(const QString& argument)
{
    const qsizetype eq = argument.indexOf(u'=');
    if (eq <= 0)
        throw UsageError("expected NAME=VALUE, got \"" + argument.toStdString() + "\"");
    return { argument.left(eq), argument.mid(eq + 1) };
}

void printOut(const QByteArray& bytes)
{
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // A short write leaves the rest in the buffer; the flush says what became of it.
    if (written == size_t(bytes.size()) && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    const int code = errno;
    std::clearerr(stdout);
    throw OutputError(std::string("cannot write to standard output: ")
        + (code != 0 ? std::strerror(code) : "the output was cut short"));
}

void printJson(const QJsonObject& object) { printOut(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'); }

QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

} // namespace kvorlan::cli
