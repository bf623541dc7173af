// Writes the built-in Russian interface as a language file: a caption line
// for every control a language file can rename in the program's windows, the
// titles, then every message table entry as a message line in table order.
// Choosing that file brings the built-in texts back after another language,
// since a language once applied cannot be undone in the run.
//   kvorlan-russian-lng FILE
#include "costing/ui/main_window.h"
#include "journal/quote_journal.h"
#include "journal/ui/journal_window.h"
#include "journal/ui/quote_comparison_dialog.h"
#include "journal/ui/quote_prompt_dialog.h"
#include "offer/ui/offer_dialog.h"
#include "offer/ui/offer_settings_dialog.h"
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "platform/ui/qt_platform.h"
#include "settings/language_file.h"
#include "settings/message_table.h"
#include "settings/ui/window_captions.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace kvorlan {
namespace {

// Controls whose caption the program writes itself at start: a caption line
// would put the form's placeholder over it.
const QStringList kWrittenByTheProgram { QStringLiteral("Label59") }; // today's date

QStringList captionLines()
{
    TForm1 form1;
    TForm2 form2(form1);
    TSDIAppForm palletizer;
    // The journal window lists a journal of its own, in a folder of its own.
    QTemporaryDir scratch;
    QuoteJournal journal(scratch.filePath(QStringLiteral("journal.sqlite")));
    JournalWindow journalWindow(journal);
    QuoteComparisonDialog comparison;
    QuotePromptDialog prompt(CustomerNote {}, QStringList {});

    QStringList lines { QStringLiteral("Form1 ") + form1.windowTitle() };
    for (const QString& line : captionLinesOf(form1, QString()))
        if (!kWrittenByTheProgram.contains(line.section(u' ', 0, 0)))
            lines.append(line);
    lines += captionLinesOf(form2, QStringLiteral("Form2."));
    lines += captionLinesOf(palletizer, QStringLiteral("SDIAppForm."));
    lines.append(QStringLiteral("JournalForm ") + journalWindow.windowTitle());
    for (QWidget* window : std::initializer_list<QWidget*> { &journalWindow, &comparison, &prompt })
        lines += captionLinesOf(*window, QStringLiteral("JournalForm."));
    OfferDialog offer(CostInputs {}, PackingInputs {}, OfferDialog::Services {});
    OfferSettingsDialog offerSettings(OfferSettings {});
    lines.append(QStringLiteral("OfferForm ") + offer.windowTitle());
    lines += captionLinesOf(offer, QStringLiteral("OfferForm."));
    lines.append(QStringLiteral("OfferSettingsForm ") + offerSettings.windowTitle());
    lines += captionLinesOf(offerSettings, QStringLiteral("OfferForm."));
    return lines;
}

// Why the lines would not read back as written, or nothing.
QString unreadable(const QStringList& captions, const QStringList& messages)
{
    for (const QString& line : captions + messages) {
        if (line.contains(u'\n') || line.contains(u'\r'))
            return QStringLiteral("a text of more than one line: ") + line;
        if (decodeAnsi(encodeAnsi(line)) != line)
            return QStringLiteral("a character Windows-1251 cannot hold: ") + line;
    }
    for (const QString& line : captions)
        if (line.contains(u'#'))
            return QStringLiteral("a caption with \"#\" would read as a message line: ") + line;
    const LanguageFile file = parseLanguageLines(captions + messages);
    if (file.captions.size() != captions.size() || file.messages.size() != messages.size())
        return QStringLiteral("a line reaches no control");
    return QString();
}

int run(const QString& path)
{
    MessageTable::restoreBuiltIn();
    const QStringList captions = captionLines();
    QStringList messages;
    for (int n = 0; n < MessageTable::Count; ++n)
        messages.append(u'#' + MessageTable::builtIn(n));
    if (const QString why = unreadable(captions, messages); !why.isEmpty()) {
        std::fprintf(stderr, "kvorlan-russian-lng: %s\n", why.toUtf8().constData());
        return 1;
    }
    QString error;
    if (!writeTextLines(path, captions + messages, &error)) {
        std::fprintf(stderr, "kvorlan-russian-lng: %s: %s\n", path.toUtf8().constData(), error.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace kvorlan

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: kvorlan-russian-lng FILE\n", stderr);
        return 2;
    }
    // The windows are made, never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvorlan::QtPlatform qtPlatform;
    kvorlan::setPlatform(&qtPlatform);
    // The file's name as the system passed it: whole on Windows whatever the
    // ANSI code page (argv there is in that page).
    const int status = kvorlan::run(QCoreApplication::arguments().at(1));
    kvorlan::setPlatform(nullptr);
    return status;
}
