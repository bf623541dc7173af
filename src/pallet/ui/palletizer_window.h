// The palletizer window: pack, pallet and box fields, the pack and pallet
// calculations, the loading scheme with its clipboard copy, the settings in
// palletize.ini and the help document. Created once and hidden between
// showings, so each showing starts from the fields of the previous one.
#pragma once

#include "pallet/pallet_calculation.h"

#include <QDialog>
#include <QThread>
#include <QImage>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace Ui {
class TSDIAppForm;
}

namespace kvorlan {

struct BestLayer;
struct PalletCalculation;

class TSDIAppForm : public QDialog {
    Q_OBJECT
public:
    explicit TSDIAppForm(QWidget* parent = nullptr);
    ~TSDIAppForm() override;

    // The program's arguments (without the program itself): pack dimensions
    // as one text or three, applied at every showing. Empty by default.
    void setProgramArguments(const QStringList& arguments) { arguments_ = arguments; }

    // Back to the built-in layout: captions, fields, marks, hidden result
    // lines and no scheme (what a language choice does).
    void rebuild();
    // Captions take the width of their text (after they were renamed).
    void fitCaptions();

    // MaskEdit1 .. MaskEdit14 (n outside 1..14 gives nullptr).
    QLineEdit* maskEdit(int n) const;
    // The flute profile choice (ComboBox1).
    QComboBox* profileBox() const;
    // The loading scheme as shown (a null image before the first calculation).
    QImage scheme() const { return scheme_; }
    QMenuBar* mainMenu() const { return mainMenu_; }
    QMenu* popupMenu() const { return popupMenu_; }

    // The last "Расчет" that made a plan (none after a rebuild), with the
    // box fields as they stood: what the quote journal keeps with a quote.
    struct Calculation {
        PalletFieldTexts fields;
        PalletCalculation result;
        QString boxLength, boxWidth, boxHeight; // MaskEdit9..MaskEdit11
    };
    const std::optional<Calculation>& lastCalculation() const { return lastCalculation_; }
    // Whether the better layer's search is running: its result is not shown
    // yet (the two-block result is). It runs off the window's thread.
    bool searching() const { return search_ != nullptr; }

    // The key filter of all fourteen fields: whether a typed character is
    // taken (digits, backspace and the control characters of editing
    // shortcuts). The fields apply it to what is typed into them; a paste
    // stays as pasted, and the calculation that reads it refuses what is no
    // number.
    static bool MaskEdit2KeyPress(QChar typed);

public slots:
    void FormShow();
    void FormClose();
    void MaskEdit3Change();
    // "Расчет": the pallet calculation, the scheme and the result lines.
    void Button1Click();
    // "Расчет пачки": the pack from the box.
    void Button2Click();
    void N1Click(); // pack dimensions from the clipboard
    void N13Click(); // box dimensions from the clipboard
    void N3Click(); // paste the pack, calculate, copy the scheme
    void N14Click(); // paste the box, calculate the pack and the pallet, copy the scheme
    void N2Click();
    void Image2DblClick();
    void N12Click();
    void N8Click(); // help
    void N9Click(); // exit

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override; // FormKeyDown
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handlers' work; a Failure ends the handler and every sequence
    // it is part of.
    void formShow();
    void calculatePallet();
    void calculatePack();
    void pasteDimensions(int firstField);
    void copySchemeToClipboard();
    void readSettingsFile();
    void writeSettingsFile();
    void enableCalculation();
    bool packIsGiven() const;
    void followAnchors();
    // The better layer's search for a calculation already shown: started on a
    // thread of its own, its result shown by showFoundLayer when it ends.
    struct LayerSearch;
    void startLayerSearch(const PalletCalculation& shown, bool copyWhenFound);
    // Cancels a running search and waits for its thread (a few milliseconds
    // at most); its result, if it still comes, is dropped.
    void stopLayerSearch();
    void showFoundLayer(const std::shared_ptr<LayerSearch>& search, const BestLayer& layer);
    void showCalculation(const PalletCalculation& r);

    std::unique_ptr<Ui::TSDIAppForm> ui_;
    std::array<QLineEdit*, 14> edits_ {};
    QMenuBar* mainMenu_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QStringList arguments_;
    QImage scheme_;
    std::optional<Calculation> lastCalculation_;
    // What rebuild() returns to: the fields' texts and the profile list as created.
    std::array<QString, 14> builtInTexts_;
    QStringList builtInProfiles_;
    QSize createdSize_; // the size at the first showing
    std::shared_ptr<LayerSearch> search_;
    std::unique_ptr<QThread> searchThread_;
};

} // namespace kvorlan
