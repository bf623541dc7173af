// Runs the headless command kvorlan-calc as a user would and parses its output.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <memory>
#include <utility>

class QProcess;

namespace kvorlan::test {

struct CalcRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QJsonObject json; // the printed object, when it parses
};

// workingDirectory empty: the fake platform's current directory.
CalcRun runCalc(const QStringList& arguments, const QString& workingDirectory = QString());

struct CalcOptions {
    QString workingDirectory; // empty: the fake platform's current directory
    QString standardOutputFile; // empty: standard output is read into the run
    QList<std::pair<QString, QString>> environment; // set on top of the test's own
};
CalcRun runCalc(const QStringList& arguments, const CalcOptions& options);

// The command started and left running, in the fake platform's current
// directory, for a test that stops it at a moment of its choosing.
std::unique_ptr<QProcess> startCalc(const QStringList& arguments);

} // namespace kvorlan::test
