// The main window: every input of a costing, the result rows, the picture of
// the blank, and the buttons that open the other windows and write documents.
// The handlers gather the control texts, call the pure calculations and apply
// what comes back.
#pragma once

#include "costing/cost_calculation.h"
#include "drawing/blank_geometry.h"
#include "drawing/order_documents.h"
#include "drawing/picture_hooks.h"
#include "packing/main_window_link.h"
#include "settings/language_file.h"
#include "settings/network_date.h"
#include "settings/program_update.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace kvorlan {

class RadioGroup;
class StrengthTab;
class TForm2;
class TSDIAppForm;
class UpDown;
struct BoardChoices;

class TForm1 : public QDialog, public MainWindowLink {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The inputs as the controls hold them now.
    CostInputs gatherInputs();
    // Puts inputs into the controls without running any handler.
    void setInputs(const CostInputs& inputs);

    // What the packing window reads and writes of this window.
    QString boxLength() const override;
    QString boxWidth() const override;
    QString boxHeight() const override;
    QString boardThickness() const override;
    QString orderQuantity() const override;
    int fluteProfile() const override;
    void setPackingCost(const QString& text) override;

    // The picture of Image1, what the documents copy.
    const QImage& picture() const { return picture_; }
    // What Button3 "Расчитать" does (opens the packing window); set by the program.
    void setPackingWindowOpener(std::function<void()> opener) { openPacking_ = std::move(opener); }
    // Runs the packing window's calculation for the chart and returns its figures.
    void setPackingRunner(std::function<PackingFigures()> runner) { runPackingForChart_ = std::move(runner); }
    // The packing and palletizer windows, which a language choice rebuilds.
    // Windows given after a language was applied take its captions at once
    // (defined in language_switch.cpp).
    void setOtherWindows(TForm2* packing, TSDIAppForm* palletizer);
    // What the documents read of the window now.
    MainWindowTexts documentTexts();

    // The quote journal, which the program ties to "В журнал" and "Журнал".
    // A calculation that ran to its end, as it left the inputs.
    struct CalculationSnapshot {
        CostInputs inputs;
        CostResults results;
    };
    const std::optional<CalculationSnapshot>& lastCalculation() const { return lastCalculation_; }
    struct JournalActions {
        std::function<void()> save; // "В журнал"; none when the journal cannot be written
        std::function<void()> open; // "Журнал"; none when it cannot be read
    };
    // Without an action its button is disabled and tells why in its tooltip.
    void setJournalActions(JournalActions actions, const QString& unavailableReason);
    // The last calculation is in the journal: "В журнал" waits for the next.
    void markCalculationSaved();
    // A short line under the warnings that goes again after a few seconds.
    void showJournalNote(const QString& text);
    // Puts saved inputs into the controls with the kind's layout, as they
    // were: no handler runs, no price is fetched.
    void restoreInputs(const CostInputs& inputs);
    // The language applied last, for windows made after it.
    const std::optional<LanguageFile>& language() const { return language_; }
    // A further window whose title and controls language files reach under
    // their own names: it takes the language applied now and every later one.
    void addLanguageWindow(CaptionWindow title, CaptionWindow controls, QWidget* window);

    // What start-up asks of the outside world; the program passes the real
    // update check and time server, tests pass their own.
    struct StartupServices {
        std::function<void()> checkForUpdate; // runs when "updates" is not "No"
        // The date from the time server; runs on a thread of its own, so it
        // must touch nothing of the window.
        std::function<NetworkDateLookup()> networkDate;
    };
    // The start-up sequence: update check, date, languages, data.txt, labels,
    // and the layer choice last whenever the file exists. While the update
    // check runs the window is on screen but takes no input except "Отмена"
    // (which cancels the check or its download) until data.txt is read; the
    // date is asked for on a thread of its own and shown when it comes.
    // False when the window was closed during the check: the check was
    // cancelled, nothing was read or written, and the program is to end.
    bool FormCreate(const StartupServices& services);
    bool closedDuringStartup() const { return closedDuringStartup_; }
    // What the update check uses of this window: the busy cursor, ProgressBar1
    // (the window is shown for the download when it is not yet), the cancel
    // button at the bar's right end, and writeSettingsKey for the switch.
    UpdateHooks updateHooks();
    // Writes every input to data.txt (on closing the window).
    void FormClose();
    QString programVersion() const;

    // Event handlers, by the names of the controls and events.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button8Click(); // the blank as a DXF file
    void Label61DblClick(); // the update switch (also Button7)
    void Button6Click();
    void ComboBox1Change();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void RadioGroup4Click();
    // The language list's choice (defined in language_switch.cpp).
    void ComboBox2Change();
    // ComboBox2 becomes "Default" followed by the language files of the
    // current directory, "Default" selected; nothing is applied.
    void listLanguages();
    // Start-up with a saved language: selects entry comboIndex of ComboBox2
    // and applies it. A file that cannot be opened shows its message and
    // changes nothing else; this never throws.
    void applyLanguageAtStart(int comboIndex);

    Ui::TForm1* ui() const { return ui_.get(); }
    // The tab "Прочность".
    StrengthTab& strengthTab() const { return *strength_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    // During start-up a close cancels the update check and writes nothing.
    void closeEvent(QCloseEvent* event) override;
    // Esc does not close the main window: it closes only as a main window
    // does (its close button, Alt+F4, the window manager), saving data.txt.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Hooks;

    BoardChoices boardState() const;
    void applyBoardState(const BoardChoices& board);
    void runBoardHandler(void (BoardChoices::*handler)());
    void applyResults(const CostResults& results);
    void autoSizeLabels();
    void connectLanguageList();
    void applyLanguage(const LanguageFile& file);
    void showPicture();
    void fitPictureToImage();
    // ComboBox1Change's layout and captions; the board handlers only when asked.
    void showKind(bool runBoardHandlers);
    void updateJournalButtons();
    // The journal's note cut to the window's width (a long customer name
    // ends in "…"; the tooltip holds it whole).
    void fitJournalNote();
    void setUpAnchors();
    // ProgressBar1 at its full width, or narrowed by the cancel button beside it.
    void layOutDownloadBar();
    // Steps 3 to 13 of start-up: languages, data.txt, labels, the layer choice.
    void readSettingsAtStart();
    // The window on screen with every control but "Отмена" disabled, and the
    // notice of the check; false gives back what was taken.
    void blockForStartup(bool blocked);
    void startNetworkDate(const std::function<NetworkDateLookup()>& lookup);
    void showNetworkDate(const NetworkDateLookup& lookup);

    std::unique_ptr<Ui::TForm1> ui_;
    QImage picture_;
    std::function<void()> openPacking_;
    std::function<PackingFigures()> runPackingForChart_;
    QString lastReportName_, lastChartName_;
    std::optional<BlankGeometry> lastBlank_;
    // The blank of the picture, drawn again when Image1 shrinks below it.
    std::optional<PictureHooks::Drawn> lastDrawn_;
    struct LanguageWindow {
        CaptionWindow title, controls;
        QPointer<QWidget> window;
    };
    void applyToWindow(const LanguageFile& file, const LanguageWindow& w);
    std::vector<LanguageWindow> languageWindows_;
    std::optional<CalculationSnapshot> lastCalculation_;
    bool lastCalculationSaved_ = false;
    JournalActions journalActions_;
    QString journalReason_;
    QTimer journalNoteTimer_;
    QString journalNote_;
    TForm2* packingWindow_ = nullptr;
    TSDIAppForm* palletizerWindow_ = nullptr;
    // The language applied last; windows given later come up in it.
    std::optional<LanguageFile> language_;
    struct Anchor {
        QWidget* widget;
        QRect design;
        bool right, bottom, wide, tall;
    };
    std::vector<Anchor> anchors_;
    std::unique_ptr<StrengthTab> strength_;
    // The download's cancel button and what it does while it is offered.
    QPushButton* cancelDownload_ = nullptr;
    std::function<void()> cancelDownloadAction_;
    QRect downloadBar_; // ProgressBar1's place at full width
    bool shownForDownload_ = false;
    // Start-up: the notice beside "Отмена", the controls disabled meanwhile.
    QLabel* startupStatus_ = nullptr;
    std::vector<QPointer<QWidget>> blockedAtStartup_;
    bool startupBlocked_ = false;
    bool closedDuringStartup_ = false;
    // Where the date's thread delivers; emptied when the window goes.
    struct DateRelay;
    std::shared_ptr<DateRelay> dateRelay_;
};

} // namespace kvorlan
