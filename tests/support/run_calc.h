// Runs the headless command kvorlan-calc as a user would and parses its output.
#pragma once

#include <QJsonObject>
#include <QStringList>

namespace kvorlan::test {

struct CalcRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QJsonObject json; // the printed object, when it parses
};

// workingDirectory empty: the fake platform's current directory.
CalcRun runCalc(const QStringList& arguments, const QString& workingDirectory = QString());

} // namespace kvorlan::test
