#include "app/program.h"

#include "costing/ui/connect_windows.h"
#include "costing/ui/main_window.h"
#include "drawing/shipped_fonts.h"
#include "journal/journal_store.h"
#include "journal/ui/journal_link.h"
#include "offer/ui/offer_link.h"
#include "packing/ui/packing_window.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/failure.h"
#include "platform/ui/qt_platform.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/termination.h"
#include "settings/data_folder.h"
#include "settings/installation_settings.h"
#include "settings/message_table.h"
#include "settings/network_date.h"
#include "settings/program_update.h"
#include "settings/settings_file.h"

#include <QApplication>
#include <cstdio>
#include <exception>

namespace kvorlan {

namespace {

// The real update check and time server of start-up. Without an update
// service in the installation there is no check at all, and the window does
// not wait for one.
TForm1::StartupServices startupServices(TForm1& form1)
{
    TForm1::StartupServices services;
    const InstallationSettings installation = readInstallationSettings();
    if (installation.updateSourceConfigured())
        services.checkForUpdate
            = [&form1] { startupUpdateCheck(readSettingsKey(QStringLiteral("updates")), form1.updateHooks()); };
    // The settings are read here: the lookup's thread touches nothing shared.
    services.networkDate
        = [host = installation.timeServer, port = installation.timePort] { return lookUpNetworkDate(host, port); };
    return services;
}

} // namespace

int runProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvorlan"));
    // The built-in interface is Russian, Qt's dialogs and menus too.
    useQtLanguage(QLocale::Russian);
    useShippedFonts();
    QtPlatform qtPlatform;
    setPlatform(&qtPlatform);
    try {
        MessageTable::restoreBuiltIn();
        // The user's files are all read from the data folder: without it the
        // program stops rather than write them somewhere else.
        if (const std::optional<QString> refusal = enterDataFolder()) {
            platform().showMessage(*refusal, MessageKind::Error);
            setPlatform(nullptr);
            return 1;
        }
        TForm1 form1;
        // Closed while the update check ran: nothing was read, nothing is written.
        if (!form1.FormCreate(startupServices(form1))) {
            setPlatform(nullptr);
            return 0;
        }
        TForm2 form2(form1);
        form2.FormCreate();
        TSDIAppForm palletizer;
        form2.setPalletizer(&palletizer);
        palletizer.setProgramArguments(QCoreApplication::arguments().mid(1));
        connectWindows(form1, form2);
        form1.setOtherWindows(&form2, &palletizer);
        const std::unique_ptr<JournalStore> journal = makeJournalStore(journalLocation());
        JournalLink journalLink(*journal, form1, form2, &palletizer);
        OfferLink offerLink(journal.get(), form1, form2, &journalLink);
        // Logging out or shutting down closes the window as its close
        // button does: the settings are saved.
        onTerminationRequest(&form1, [&form1] { form1.reject(); });
        form1.exec();
    } catch (const Failure& failure) {
        std::printf("%s: %s\n", failure.kind().toUtf8().constData(), failure.message().toUtf8().constData());
        setPlatform(nullptr);
        return 1;
    } catch (const std::exception& e) {
        std::printf("Exception: %s\n", e.what());
        setPlatform(nullptr);
        return 1;
    }
    setPlatform(nullptr);
    return 0;
}

} // namespace kvorlan
