// The packing window: the cost of packing the order on pallets, handed back
// to the main window's packing cost, and the way to the palletizer for the
// packs that fit on one pallet. Created once and hidden between showings.
#pragma once

#include "packing/packing_calculation.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TForm2;
}

namespace kvorlan {

class MainWindowLink;
class TSDIAppForm;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // mainWindow must outlive this window.
    explicit TForm2(MainWindowLink& mainWindow, QWidget* parent = nullptr);
    ~TForm2() override;

    // The palletizer opened by "..."; not owned. Without one "..." does nothing.
    void setPalletizer(TSDIAppForm* palletizer) { palletizer_ = palletizer; }

    // The nine entries as typed (the settings file reads and writes them).
    PackingInputs inputs() const;
    void setInputs(const PackingInputs& inputs);

    // Reads the window's section of data.txt into the entries (at creation).
    void FormCreate();
    // Back to the built-in layout (captions, entries, results), then the
    // section of data.txt is read again: what a language choice does.
    void rebuild();
    // Captions take the width of their text (after they were renamed).
    void fitCaptions();

    // The entries and results of the last calculation that ran to its end
    // (none after a rebuild): what the quote journal keeps with a quote.
    struct Calculation {
        PackingInputs inputs;
        PackingResults results;
    };
    const std::optional<Calculation>& lastCalculation() const { return lastCalculation_; }

    // Captions of the three result labels (Label12, Label13, Label14).
    QString palletCountText() const;
    QString costPerPalletText() const;
    QString costPerOrderText() const;

public slots:
    // "Расчет"; also run by the technological chart before it reads the results.
    void Button1Click();
    // The calculation with its labels written; the message is left to the caller.
    PackingResults runCalculation();
    // "Отмена": closes, nothing handed back.
    void Button2Click();
    // "Сохранить": the order's packing cost to the main window, then closes.
    void Button3Click();
    // "Обнулить расход": the amounts used per pallet to "0", prices kept.
    void Button4Click();
    // "...": the box to the palletizer, which runs modally; its packs per
    // pallet come back into the packs-on-a-pallet entry.
    void Button5Click();

private:
    void handOverToPalletizer();
    void fitButtons();

    std::unique_ptr<Ui::TForm2> ui_;
    MainWindowLink& mainWindow_;
    TSDIAppForm* palletizer_ = nullptr;
    std::optional<Calculation> lastCalculation_;
};

} // namespace kvorlan
