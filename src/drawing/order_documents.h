// The two one-page PDF documents of an order: the order report ("Отчет") and
// the technological chart for the customer's approval ("Технологическая карта").
// Both print the main window's texts as they stand and the picture of Image1.
//
// The page is A4 portrait drawn at 100 units per inch (826 x 1169 units, origin
// top-left, y downward); a position is the top-left corner of a text. Texts
// are 12-point DejaVu Sans narrowed to 80 % of its width (so the longest labels
// fit their table cells), embedded, on a transparent background.
#pragma once

#include "costing/cost_calculation.h"
#include "core/cost_inputs.h"
#include "drawing/canvas.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace kvorlan {

// What the documents read of the main window: the fields (CostInputs), the
// captions, the selected items and the result labels. Captions and result
// texts start as the window's built-in ones; the window copies its own (a
// language file may have replaced them).
struct MainWindowTexts {
    CostInputs fields;
    QString numitemsText = QStringLiteral("0");     // Edit15 as shown; "0" without a die
    QString kindText;                               // ComboBox1's text
    std::optional<QString> profileItem, gradeItem, layersItem; // nullopt: no item selected

    QString label1 = QStringLiteral("Длина ящика, мм");
    QString label2 = QStringLiteral("Ширина ящика, мм");
    QString label3 = QStringLiteral("Высота ящика, мм");
    QString label4 = QStringLiteral("Высота гофра, мм (толщина картона)");
    QString label5 = QStringLiteral("Ширина клапана, мм");
    QString label6 = QStringLiteral("Формат листа, мм");
    QString radioGroup1 = QStringLiteral("Профиль");
    QString radioGroup2 = QStringLiteral("Марка");
    QString radioGroup3 = QStringLiteral("Слои");
    QString label36 = QStringLiteral("Стоимость штампа");
    QString label37 = QStringLiteral("Число изделий на штампе");
    QString label48 = QStringLiteral("Стоимость 1 прогона");
    QString label21 = QStringLiteral("Партия заказа, шт");
    QString label51 = QStringLiteral("Вид изделия:");
    QString label40 = QStringLiteral("Обрезь, мм:");
    QString label42 = QStringLiteral("Отход, м2:");
    QString label12 = QStringLiteral("Площадь заготовки без учёта отхода, м2:");
    QString label13 = QStringLiteral("Площадь заготовки с учётом отхода м2:");
    QString label14 = QStringLiteral("Количество заготовок на листе:");
    QString label38 = QStringLiteral("Потребность картона на партию, м2:");
    QString label54 = QStringLiteral("Потребность картона на партию, кг");
    QString label49 = QStringLiteral("Количество прогонов штампа:");

    // Result labels (start texts "0").
    QString label41 = QStringLiteral("0"); // trimMm
    QString label43 = QStringLiteral("0"); // wasteM2
    QString label15 = QStringLiteral("0"); // blankAreaNet
    QString label16 = QStringLiteral("0"); // blankAreaGross
    QString label17 = QStringLiteral("0"); // blanksPerSheet
    QString label39 = QStringLiteral("0"); // boardPerOrderM2
    QString label55 = QStringLiteral("0"); // boardPerOrderKg
    QString label50 = QStringLiteral("0"); // dieRuns
    QString label34 = QStringLiteral("0"); // boxTotal
    QString label47 = QStringLiteral("0"); // orderTotal
};

// Writes what a calculation wrote into the result labels; the others keep theirs.
void applyResults(MainWindowTexts& texts, const CostResults& results);

// The packing window's figures the chart prints, read after its calculation.
struct PackingFigures {
    QString batch;       // Edit2: boxes per pack, printed as typed
    QString stretch;     // Edit4: stretch film per pallet, m2 (whole number)
    QString corners;     // Edit6: corners per pallet (whole number)
    QString strip;       // Edit8: strapping per pallet, m (whole number)
    QString palletCount; // Label12: pallets for the order (whole number)
};

// The order report's page. Throws Failure (nothing drawn after it) when a
// dimension, the format or the order cannot be read.
void drawOrderReport(Canvas& canvas, const MainWindowTexts& texts, const QImage& picture);

// One framed cell of the chart's table: row r (1 to 9) of column k (1 or 2),
// 300 x 30 units with its divider 170 in, the label and the value inside.
void drawChartRow(Canvas& canvas, const QString& label, const QString& value, int r, int k);

// The technological chart's page. runPacking runs the packing calculation and
// returns its figures; it is called only for a product that is not a roll, at
// the point where the table's packing column begins. date is today's date as
// the chart shows it. Throws Failure for an unreadable number or a profile or
// grade without a selected item; runPacking may throw its own.
void drawTechChart(Canvas& canvas, const MainWindowTexts& texts, const std::function<PackingFigures()>& runPacking,
                   const QString& date, const QImage& picture);

// Today in the system's short date form, as the chart's header shows it.
QString todayShortDate();

// A one-page PDF drawn by draw, in memory. Throws what draw throws.
QByteArray renderPdfPage(const std::function<void(Canvas&)>& draw, const QString& title);

// SavePDF and SaveTechChart: the document written atomically to fileName. A
// Failure from the drawing propagates and nothing is written. A file that
// cannot be written returns false with the reason in error, leaving any older
// file of that name as it was.
bool SavePDF(const QString& fileName, const MainWindowTexts& texts, const QImage& picture, QString* error);
bool SaveTechChart(const QString& fileName, const MainWindowTexts& texts,
                   const std::function<PackingFigures()>& runPacking, const QString& date, const QImage& picture,
                   QString* error);

// What Button4Click and Button5Click do once the dialog has given a name:
// write the document, then have the system open it. A file that cannot be
// written is reported by a message naming it, and nothing is opened; one the
// system cannot open (no viewer) by a message naming where it was saved. Returns
// whether the document was written; a Failure from the drawing propagates.
bool saveAndOpenDocument(const QString& fileName, const std::function<bool(const QString&, QString*)>& save);

} // namespace kvorlan
