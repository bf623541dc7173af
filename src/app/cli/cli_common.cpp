#include "app/cli/cli.h"

#include <QJsonDocument>
#include <cstdio>

namespace kvorlan::cli {

std::pair<QString, QString> splitAssignment(const QString& argument)
{
    const qsizetype eq = argument.indexOf(u'=');
    if (eq <= 0)
        throw UsageError("expected NAME=VALUE, got \"" + argument.toStdString() + "\"");
    return {argument.left(eq), argument.mid(eq + 1)};
}

void printJson(const QJsonObject& object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

} // namespace kvorlan::cli
