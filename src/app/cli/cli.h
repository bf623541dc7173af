// The headless command kvorlan-calc: each subcommand is one function that
// takes its NAME=VALUE arguments and prints one JSON object.
#pragma once

#include "core/cost_inputs.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace kvorlan::cli {

// A usage error: exit status 2 with the reason on standard error.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits NAME=VALUE; throws UsageError for an argument without '='.
std::pair<QString, QString> splitAssignment(const QString& argument);

// Standard output refused what the command printed (a full disk, a closed
// file): exit status 1 with the reason on standard error.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes the bytes to standard output and flushes them; throws OutputError
// when the system takes less than all of them.
void printOut(const QByteArray& bytes);
// Writes the object as one line of UTF-8 JSON to standard output (printOut).
void printJson(const QJsonObject& object);
QJsonValue textOrNull(const std::optional<QString>& text);

// Sets the input of kvorlan-calc cost's NAME to VALUE as cost does; false
// for a name no input has (a bad item index throws UsageError).
bool setCostInput(CostInputs& inputs, const QString& name, const QString& value);

int runCost(const QStringList& arguments);
int runOffer(const QStringList& arguments);
int runPacking(const QStringList& arguments);
int runPallet(const QStringList& arguments);
int runJournal(const QStringList& arguments);
int runBatch(const QStringList& arguments);

} // namespace kvorlan::cli
