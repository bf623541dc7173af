// kvorlan-calc: the calculations of the program without its windows, for
// estimators who quote from scripts.
#include "app/cli/cli.h"
#include "drawing/shipped_fonts.h"

#include "platform/failure.h"
#include "platform/platform.h"
#include "settings/data_folder.h"
#include "settings/message_table.h"
#include "settings/program_update.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

const char* kUsage
    = "usage: kvorlan-calc cost [--settings FILE] [NAME=VALUE ...] [--picture FILE.png] [--dxf FILE.dxf]\n"
      "                         [--report FILE.pdf] [--chart FILE.pdf] [--journal [--customer TEXT] [--note TEXT]]\n"
      "       kvorlan-calc pallet [NAME=VALUE ...] [--scheme FILE.png]\n"
      "       kvorlan-calc packing [NAME=VALUE ...]\n"
      "       kvorlan-calc journal list [--filter TEXT] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
      "       kvorlan-calc journal export --xlsx FILE | --csv FILE [--filter TEXT] [--from ...] [--to ...]\n"
      "       kvorlan-calc batch --in FILE.csv --out FILE.xlsx|FILE.csv [--settings FILE] [--quantities 1000,5000]\n"
      "       kvorlan-calc offer quantities=500,1000,5000 [--settings FILE] [NAME=VALUE ...] [--pdf FILE]\n"
      "                          [--xlsx FILE] [--customer TEXT] [--print TEXT] [--journal]\n"
      "       kvorlan-calc --help | --version\n";

const char* kHelp
    = "Runs a calculation of Kvorlan as its window would and prints one JSON object (UTF-8).\n"
      "  cost     one press of the calculate button in a freshly started main window holding the given texts\n"
      "           (names are the settings file's members: length, width, height, gofr, price, order,\n"
      "           type, numitems, ...); --settings starts from a saved data.txt; the options write\n"
      "           the picture of the blank, the blank as DXF, the order report and the chart;\n"
      "           --journal keeps the calculation in the quote journal (its number in \"journalId\").\n"
      "  pallet   the palletizer's pack and pallet calculation; --scheme writes its 3D scheme.\n"
      "  packing  the packing window's calculation.\n"
      "  journal  the quote journal: list prints its quotes as JSON lines, newest first; export\n"
      "           writes them as a spreadsheet (XLSX) or a CSV file.\n"
      "  batch    prices every row of a CSV table (columns named as cost's inputs) at its own\n"
      "           order or at each of --quantities, and writes the results as XLSX or CSV.\n"
      "  offer    the box's price at each quantity (the packing window's cost for each), as a\n"
      "           commercial offer: PDF and XLSX, the seller and terms from offer.ini; --journal\n"
      "           keeps it with its quote (the offer's number is the quote's).\n"
      "Exit status: 0 when the calculation ran (even if it stopped with a message), 1 when a file\n"
      "or the journal could not be written, 2 for a usage error.\n";

// Whether the call writes a picture or a document, the only work that needs
// Qt's GUI layer (fonts, painting).
bool draws(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : { "--picture", "--scheme", "--report", "--chart", "--pdf" })
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

// The files named on the command line as absolute paths from the directory
// the command was started in: entering the data folder must not move the
// user's report, table or settings file into it. A journal server's address
// (journal copy's --from and --to) stays as written.
QStringList filesFromHere(QStringList args, const QDir& here)
{
    static const QStringList fileOptions { QStringLiteral("--settings"), QStringLiteral("--picture"),
        QStringLiteral("--dxf"), QStringLiteral("--report"), QStringLiteral("--chart"), QStringLiteral("--scheme"),
        QStringLiteral("--pdf"), QStringLiteral("--xlsx"), QStringLiteral("--csv"), QStringLiteral("--in"),
        QStringLiteral("--out") };
    const bool copying = args.size() >= 2 && args[0] == u"journal" && args[1] == u"copy";
    const auto absolute = [&here](const QString& path) {
        const bool address = path.contains(u"://");
        return path.isEmpty() || address || !QDir::isRelativePath(path) ? path : here.absoluteFilePath(path);
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option.startsWith(u"--settings="))
            args[i] = QStringLiteral("--settings=") + absolute(option.mid(11));
        else if (i + 1 < args.size()
            && (fileOptions.contains(option) || (copying && (option == u"--from" || option == u"--to")))) {
            args[i + 1] = absolute(args[i + 1]);
            ++i;
        }
    }
    return args;
}

// Prints a text that is the whole answer: 0, or 1 when standard output refuses it.
int print(const QByteArray& text)
{
    try {
        kvorlan::cli::printOut(text);
        return 0;
    } catch (const kvorlan::cli::OutputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The JSON and the messages go out as the bytes they are, LF line ends included.
    kvorlan::useBinaryStandardStreams();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return print(QByteArray(kUsage) + kHelp);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return print("kvorlan-calc " + QString::fromUtf16(kvorlan::ProgramVersion).toUtf8() + '\n');
    std::unique_ptr<QTemporaryDir> runtimeDirectory;
    std::unique_ptr<QCoreApplication> app;
    if (draws(argc, argv)) {
        // Pictures are drawn offscreen; no window is ever shown. The GUI layer
        // looks into a runtime directory as it starts: without one (a root
        // shell, a service) it gets a private one rather than a warning.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            runtimeDirectory = std::make_unique<QTemporaryDir>();
            if (runtimeDirectory->isValid())
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDirectory->path()));
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
        kvorlan::useShippedFonts();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The built-in texts, the platform's reasons among them, as in the program.
    kvorlan::MessageTable::restoreBuiltIn();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QDir startDirectory = QDir::current();
    if (const std::optional<QString> refusal = kvorlan::enterDataFolder()) {
        std::fprintf(stderr, "%s\n", refusal->toUtf8().constData());
        return 1;
    }
    if (startDirectory != QDir::current())
        args = filesFromHere(args, startDirectory);
    const QString command = args.takeFirst();
    try {
        if (command == u"cost")
            return kvorlan::cli::runCost(args);
        if (command == u"packing")
            return kvorlan::cli::runPacking(args);
        if (command == u"pallet")
            return kvorlan::cli::runPallet(args);
        if (command == u"journal")
            return kvorlan::cli::runJournal(args);
        if (command == u"offer")
            return kvorlan::cli::runOffer(args);
        if (command == u"batch")
            return kvorlan::cli::runBatch(args);
        std::fprintf(stderr, "unknown command \"%s\"\n%s", command.toUtf8().constData(), kUsage);
        return 2;
    } catch (const kvorlan::cli::UsageError& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), kUsage);
        return 2;
    } catch (const kvorlan::cli::OutputError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const kvorlan::Failure& f) {
        const QByteArray text = f.kind().toUtf8() + ": " + f.message().toUtf8() + '\n';
        if (print(text) != 0)
            std::fputs(text.constData(), stderr);
        return 1;
    }
}
