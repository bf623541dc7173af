#include "support/run_calc.h"

#include "support/fake_platform.h"

#include <QJsonDocument>
#include <QProcess>

namespace kvorlan::test {

#ifndef KVORLAN_CALC
#define KVORLAN_CALC ""
#endif

CalcRun runCalc(const QStringList& arguments, const QString& workingDirectory)
{
    return runCalc(arguments, CalcOptions { workingDirectory, QString(), {} });
}

namespace {

void prepare(QProcess& process, const CalcOptions& options)
{
    process.setWorkingDirectory(
        options.workingDirectory.isEmpty() ? fakePlatform().currentDir : options.workingDirectory);
    if (!options.standardOutputFile.isEmpty())
        process.setStandardOutputFile(options.standardOutputFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // As a script run by root or by a service finds it: no runtime directory.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const auto& [name, value] : options.environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
}

// KVORLAN_CALC_UNDER_TEST runs the same tests against another build (an
// earlier one, to see a test fail before its mend).
QString program()
{
    return qEnvironmentVariableIsEmpty("KVORLAN_CALC_UNDER_TEST") ? QString::fromUtf8(KVORLAN_CALC)
                                                                  : qEnvironmentVariable("KVORLAN_CALC_UNDER_TEST");
}

} // namespace

std::unique_ptr<QProcess> startCalc(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    prepare(*process, CalcOptions {});
    process->start(program(), arguments);
    return process;
}

CalcRun runCalc(const QStringList& arguments, const CalcOptions& options)
{
    CalcRun run;
    QProcess process;
    prepare(process, options);
    process.start(program(), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    run.json = QJsonDocument::fromJson(run.standardOutput).object();
    return run;
}

} // namespace kvorlan::test
