// Files the program writes read back by a Python module (openpyxl for XLSX),
// as a third-party reader would open them.
#pragma once

#include <QJsonDocument>
#include <QString>

namespace kvorlan::test {

// A python3 that can import the module, or an empty text.
QString pythonWith(const QString& module);
// Runs the script with the file as its one argument; its standard output as JSON.
QJsonDocument runPythonOn(const QString& python, const QString& script, const QString& file);

} // namespace kvorlan::test
