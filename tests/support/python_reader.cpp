#include "support/python_reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kvorlan::test {

// Debian's own interpreter first: a private one on PATH may lack the modules.
QString pythonWith(const QString& module)
{
    for (const QString& candidate :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (candidate.isEmpty() || !QFile::exists(candidate))
            continue;
        QProcess p;
        p.start(candidate, { QStringLiteral("-c"), QStringLiteral("import ") + module });
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

QJsonDocument runPythonOn(const QString& python, const QString& script, const QString& file)
{
    QProcess p;
    p.start(python, { QStringLiteral("-c"), script, file });
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

} // namespace kvorlan::test
