/*
 * Checks what the order report and the technological chart draw, as lists of recorded canvas
 * operations, and how saving and opening them behaves. A Window runs a calculation and holds its
 * texts and picture; the drawing functions turn these into operations, which are compared with
 * literal lists or with rows built by drawChartRow. Tests that change a text do so after the
 * calculation, so the change reaches the document alone. The saving tests write to the fake
 * platform's current folder and read its recorded messages and opened documents.
 */
#include "drawing/order_documents.h"
#include "drawing/picture_hooks.h"
#include "drawing/recording_canvas.h"
#include "platform/failure.h"
#include "settings/message_table.h"

#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

// The main window after "Расчет" with its start inputs as the given kind.
struct Window {
    MainWindowTexts texts;
    // Receives the picture the calculation draws, so it must live as long as the documents that
    // take hooks.picture().
    PictureHooks hooks;
    // Sets the inputs first and calculates last, since the results are made from the fields. Sheet
    // and None share the kind text msg(0).
    explicit Window(ProductKind kind = ProductKind::Box)
    {
        texts.fields.type = int(kind);
        texts.fields.chartNumber = QStringLiteral("17");
        texts.fields.city = QStringLiteral("Самара");
        texts.fields.deliveryAddress = QStringLiteral("ул. Ленина, 1");
        texts.kindText = kind == ProductKind::Box ? msg(2) : kind == ProductKind::Roll ? msg(1) : msg(0);
        texts.profileItem = QStringLiteral("В");
        texts.gradeItem = QStringLiteral("Т-23");
        texts.layersItem = QStringLiteral("Б80 Б80 Б80");
        applyResults(texts, calculateCost(texts.fields, hooks));
    }
};

// Packing figures are texts, as typed into a form. The charts multiply the per-pallet ones by the
// last figure, the 3 pallets.
PackingFigures threePallets()
{
    return PackingFigures { QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("4"), QStringLiteral("20"),
        QStringLiteral("3") };
}

QStringList textsOf(const QStringList& ops)
{
    QStringList out;
    for (const QString& op : ops)
        if (op.startsWith(u"textOut"))
            out.append(op.mid(8));
    return out;
}

} // namespace

TEST(OrderReport, DefaultBoxLines)
{
    Window w;
    RecordingCanvas canvas;
    drawOrderReport(canvas, w.texts, w.hooks.picture());
    // The whole list is compared, so an extra line or a changed order fails too. The figures hang
    // together: 6 blanks of 308 mm across the 2060 mm format take 1848 and leave 212 mm, and 14
    // 000 blanks of 0.36 m2 need 5 040 m2.
    EXPECT_EQ(canvas.operations(),
        (QStringList {
            QStringLiteral("textOut 350 40 Заказ № 17"),
            QStringLiteral("textOut 40 70 Длина ящика, мм 300"),
            QStringLiteral("textOut 40 100 Ширина ящика, мм 200"),
            QStringLiteral("textOut 40 130 Высота ящика, мм 100"),
            QStringLiteral("textOut 40 160 Высота гофра, мм (толщина картона) 4"),
            QStringLiteral("textOut 40 190 Ширина клапана, мм 40"),
            QStringLiteral("textOut 40 220 Формат листа, мм 2 060.00"),
            QStringLiteral("textOut 40 250 Профиль В"),
            QStringLiteral("textOut 40 280 Марка Т-23"),
            QStringLiteral("textOut 40 310 Слои Б80 Б80 Б80"),
            QStringLiteral("textOut 40 520 Партия заказа, шт 14 000.00"),
            QStringLiteral("textOut 410 70 Обрезь, мм: 212"),
            QStringLiteral("textOut 410 100 Отход, м2: 0.22"),
            QStringLiteral("textOut 410 130 Площадь заготовки без учёта отхода, м2: 0.32"),
            QStringLiteral("textOut 410 160 Площадь заготовки с учётом отхода м2: 0.36"),
            QStringLiteral("textOut 410 190 Количество заготовок на листе: 6"),
            QStringLiteral("textOut 410 220 Потребность картона на партию, м2: 5 040.00"),
            QStringLiteral("textOut 410 250 Потребность картона на партию, кг 1 362.82"),
            // Without a die the calculation emptied Label50.
            QStringLiteral("textOut 410 280 Количество прогонов штампа: "),
            QStringLiteral("drawImage 40 550 620x497"),
        }));
}

TEST(OrderReport, DieLinesOnlyWithADie)
{
    Window w;
    // Set after the calculation, so the results are still those of an order without a die. The
    // report decides on the die lines by this text.
    w.texts.numitemsText = QStringLiteral("4");
    w.texts.profileItem.reset(); // a group without a selection is skipped
    RecordingCanvas canvas;
    // A null image stands for no picture, and the report then records no drawImage at all.
    drawOrderReport(canvas, w.texts, QImage());
    const QStringList t = textsOf(canvas.operations());
    // The three die lines take the heights 430 to 490, which the default report leaves free
    // between the layers at 310 and the order quantity at 520.
    EXPECT_TRUE(t.contains(QStringLiteral("40 430 Стоимость штампа 3000")));
    EXPECT_TRUE(t.contains(QStringLiteral("40 460 Число изделий на штампе 4")));
    EXPECT_TRUE(t.contains(QStringLiteral("40 490 Стоимость 1 прогона 0.1")));
    // Joining the lines lets one search cover the whole report. The bar keeps the end of one line
    // from running into the next.
    EXPECT_FALSE(t.join(u'|').contains(QStringLiteral("Профиль")));
    EXPECT_FALSE(canvas.operations().last().startsWith(u"drawImage"));
}

TEST(OrderReport, BeforeAnyCalculationShowsTheStartTexts)
{
    // No calculation has run, so these are the values a fresh MainWindowTexts starts with: an
    // empty order number and results of 0.
    MainWindowTexts texts;
    RecordingCanvas canvas;
    drawOrderReport(canvas, texts, QImage());
    const QStringList t = textsOf(canvas.operations());
    EXPECT_EQ(t.first(), QStringLiteral("350 40 Заказ № "));
    // With no image to follow, the run count is the last operation. Its start text is 0, while a
    // calculation without a die leaves it empty.
    EXPECT_EQ(t.last(), QStringLiteral("410 280 Количество прогонов штампа: 0"));
    EXPECT_TRUE(t.contains(QStringLiteral("410 70 Обрезь, мм: 0")));
}

TEST(OrderReport, UnreadableNumberStopsAndWritesNothing)
{
    Window w;
    // Spoiled after the calculation, so the failure comes from the report, which turns the format
    // into a number again to print it.
    w.texts.fields.format = QStringLiteral("20x0");
    const QString path = fakePlatform().currentDir + QStringLiteral("/Отчет.pdf");
    QString error;
    try {
        SavePDF(path, w.texts, w.hooks.picture(), &error);
        // Reached only if nothing was thrown; without it a report that accepted the text would
        // pass the test up to the file check.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("'20x0' is not a valid floating point value"));
    }
    // The failure has to come before the file is created, or the user would be left with a partial
    // document.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TechChart, ChartRowFrameDividerAndTexts)
{
    RecordingCanvas canvas;
    // Pins the cell geometry: column 2 starts at 450, row 1 at 100, a row is 30 high, the divider
    // stands 170 from the left, and texts sit 10 right of a line and 5 below the top.
    drawChartRow(canvas, QStringLiteral("a"), QStringLiteral("b"), 1, 2);
    EXPECT_EQ(canvas.operations(),
        (QStringList { QStringLiteral("moveTo 450 100"), QStringLiteral("lineTo 750 100"),
            QStringLiteral("lineTo 750 130"), QStringLiteral("lineTo 450 130"), QStringLiteral("lineTo 450 100"),
            QStringLiteral("moveTo 620 100"), QStringLiteral("lineTo 620 130"), QStringLiteral("textOut 460 105 a"),
            QStringLiteral("textOut 630 105 b") }));
}

namespace {

// The chart of w, with the number of packing runs.
QStringList chartOf(const Window& w, int* packingRuns, const PackingFigures& figures = threePallets())
{
    RecordingCanvas canvas;
    drawTechChart(
        canvas, w.texts,
        [&] {
            // Counts on the caller's variable without resetting it, so a test can see whether the
            // chart asked for the figures at all and how often.
            ++*packingRuns;
            return figures;
        },
        QStringLiteral("15.12.2026"), w.hooks.picture());
    return canvas.operations();
}

// Builds the expected rows with drawChartRow itself. The chart tests therefore check which cells
// appear, with what content and in what order; the lines and offsets are pinned by
// ChartRowFrameDividerAndTexts.
QStringList rows(std::initializer_list<std::tuple<const char*, QString, int, int>> cells)
{
    RecordingCanvas canvas;
    for (const auto& [label, value, r, k] : cells)
        drawChartRow(canvas, QString::fromUtf8(label), value, r, k);
    return canvas.operations();
}

// The closing operations shared by the charts with a picture. The picture is recorded last
// although it stands higher on the page, at 430, than the signatures at 1030 to 1090.
const QStringList kSignatures {
    QStringLiteral("textOut 40 1030 Согласовано: "),
    QStringLiteral("textOut 450 1030 Согласовано: "),
    QStringLiteral("textOut 40 1060 Исполнитель _____________/_______________ "),
    QStringLiteral("textOut 450 1060 Заказчик _____________/_______________ "),
    QStringLiteral("textOut 340 1090 М.П."),
    QStringLiteral("textOut 750 1090 М.П."),
    QStringLiteral("drawImage 40 430 620x497"),
};

} // namespace

TEST(TechChart, BoxWithThreePallets)
{
    Window w;
    int runs = 0;
    const QStringList ops = chartOf(w, &runs);
    EXPECT_EQ(runs, 1);
    QStringList expected { QStringLiteral("textOut 290 40 Технологическая карта №17"),
        QStringLiteral("textOut 40 70 Самара"), QStringLiteral("textOut 650 70 15.12.2026") };
    // Seven rows fill column 1 and nine fill column 2. The packing heading is a row with an empty
    // value, which still draws its frame and divider.
    expected += rows({ { "Вид изделия:", msg(2), 1, 1 }, { "Длина ящика, мм", QStringLiteral("300"), 2, 1 },
        { "Ширина ящика, мм", QStringLiteral("200"), 3, 1 }, { "Высота ящика, мм", QStringLiteral("100"), 4, 1 },
        { "Профиль картона", QStringLiteral("В"), 5, 1 }, { "Марка картона", QStringLiteral("Т-23"), 6, 1 },
        { "Партия заказа", QStringLiteral("14 000.00"), 7, 1 }, { "Вид упаковки", QString(), 1, 2 },
        { " - в пачке, шт.:", QStringLiteral("20"), 2, 2 },
        // 3 pallets x 20 m of strapping, 15 m2 of film, 4 corners.
        { " - стрип-лента, м.:", QStringLiteral("60"), 3, 2 }, { " - Стрейч-плёнка:", QStringLiteral("45"), 4, 2 },
        { " - уголок, шт.:", QStringLiteral("12"), 5, 2 }, { " - поддон, шт:", QStringLiteral("3"), 6, 2 },
        { " Ст-ть доставки:", QStringLiteral("0"), 7, 2 }, { " Ст-ть 1 изделия:", QStringLiteral("12.76"), 8, 2 },
        { " Ст-ть штанц-формы:", QStringLiteral("3 000.00"), 9, 2 } });
    // The total agrees with the unit price in row 8: 14 000 pieces at 12.76 make 178 640.00.
    expected += QStringList { QStringLiteral("textOut 40 340 Адрес доставки:  ул. Ленина, 1"),
        QStringLiteral("textOut 40 370 Стоимость заказа, руб. в т.ч. НДС 20%:  178 640.00"),
        QStringLiteral("textOut 40 400 Схема развертки: ") };
    expected += kSignatures;
    EXPECT_EQ(ops, expected);
}

TEST(TechChart, SheetAndNoKindHaveNoSchemeLine)
{
    for (const ProductKind kind : { ProductKind::Sheet, ProductKind::None }) {
        Window w(kind);
        int runs = 0;
        const QStringList ops = chartOf(w, &runs);
        // These kinds are packed like a box, so the figures are asked for once. A roll does not
        // ask for them.
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(ops.join(u'|').contains(msg(17)));
        // Row 9 starts at 100 + 8 x 30 = 340, and its text 5 lower, at 345. The die cost keeps
        // that place for these kinds too.
        EXPECT_TRUE(ops.contains(QStringLiteral("textOut 630 345 3 000.00"))); // row 9
        // Takes as many operations from the end as there are signatures, so nothing may follow
        // them.
        EXPECT_EQ(ops.mid(ops.size() - kSignatures.size()), kSignatures);
    }
}

TEST(TechChart, RollHasThreeRowsAndNoPacking)
{
    // Only lends its picture. chartOf() would pass the picture of the roll's own window, so the
    // chart is drawn directly here.
    Window box;
    Window w(ProductKind::Roll);
    int runs = 0;
    RecordingCanvas canvas;
    // The roll calculation draws nothing: the picture is the box's from before.
    drawTechChart(
        canvas, w.texts, [&] { return ++runs, threePallets(); }, QStringLiteral("1.1.2027"), box.hooks.picture());
    // The callback would count a call, so 0 shows that a roll's chart never asks for packing
    // figures.
    EXPECT_EQ(runs, 0);
    QStringList expected { QStringLiteral("textOut 290 40 Технологическая карта №17"),
        QStringLiteral("textOut 40 70 Самара"), QStringLiteral("textOut 650 70 1.1.2027") };
    // Rows 1 to 3 of column 1 are the whole table. 14 000 pieces at 34.67 give the 485 380.00 of
    // the total line below.
    expected += rows({ { "Вид изделия:", msg(1), 1, 1 }, { "Партия заказа", QStringLiteral("14 000.00"), 2, 1 },
        { " Ст-ть 1 изделия:", QStringLiteral("34.67"), 3, 1 } });
    expected += QStringList { QStringLiteral("textOut 40 340 Адрес доставки:  ул. Ленина, 1"),
        QStringLiteral("textOut 40 370 Стоимость заказа, руб. в т.ч. НДС 20%:  485 380.00") };
    expected += kSignatures;
    EXPECT_EQ(canvas.operations(), expected);
}

TEST(TechChart, DieCostRowFollowsEdit16)
{
    Window w;
    int runs = 0;
    // An empty die cost drops the row, while "0" keeps it: the choice depends on whether the field
    // holds text, not on the number in it.
    w.texts.fields.stamp = QString();
    EXPECT_FALSE(chartOf(w, &runs).join(u'|').contains(msg(14)));
    w.texts.fields.stamp = QStringLiteral("0");
    EXPECT_TRUE(chartOf(w, &runs).contains(QStringLiteral("textOut 630 345 0")));
}

TEST(TechChart, StopsBeforeWritingAnything)
{
    const QString path = fakePlatform().currentDir + QStringLiteral("/Техкарта.pdf");
    // Returns the message of the failure, or an empty string when the chart was saved or reported
    // its error without throwing.
    const auto attempt = [&](const MainWindowTexts& texts, const PackingFigures& figures, int* runs) -> QString {
        QString error;
        try {
            SaveTechChart(
                path, texts, [&] { return ++*runs, figures; }, QStringLiteral("1.1.2027"), QImage(), &error);
        } catch (const Failure& f) {
            return f.message();
        }
        return QString();
    };
    Window w;
    int runs = 0;
    // Spoils a copy, so the second attempt can still use the good texts of w.
    MainWindowTexts noProfile = w.texts;
    noProfile.profileItem.reset();
    // The chart needs a selected profile and stops with the list's own message, whereas the order
    // report skips a group without a selection.
    EXPECT_EQ(attempt(noProfile, threePallets(), &runs), QStringLiteral("List index out of bounds (-1)"));
    // The missing selection is met before the packing figures are asked for, so the user is not
    // questioned for a chart that cannot be made.
    EXPECT_EQ(runs, 0);
    PackingFigures badStrip = threePallets();
    badStrip.strip = QStringLiteral("2.5");
    EXPECT_EQ(attempt(w.texts, badStrip, &runs), QStringLiteral("'2.5' is not a valid integer value"));
    // The total over both attempts: only the second one got as far as the packing figures, and it
    // failed on reading them.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Documents, WriteFailureIsReportedAndNothingOpens)
{
    Window w;
    // The folder in this path is not created, so the file cannot be opened for writing.
    const QString bad = fakePlatform().currentDir + QStringLiteral("/нет/Отчет.pdf");
    // The saving step is handed over as a function of path and error text, and saveAndOpenDocument
    // decides from its result whether to open the file or report.
    const auto save
        = [&](const QString& path, QString* error) { return SavePDF(path, w.texts, w.hooks.picture(), error); };
    EXPECT_FALSE(saveAndOpenDocument(bad, save));
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(QDir::toNativeSeparators(QStringLiteral("нет/Отчет.pdf"))));
    EXPECT_TRUE(fakePlatform().openedDocuments.isEmpty());

    const QString good = fakePlatform().currentDir + QStringLiteral("/Отчет.pdf");
    EXPECT_TRUE(saveAndOpenDocument(good, save));
    // The list holds just the good document, so the failed attempt before it has left no entry.
    EXPECT_EQ(fakePlatform().openedDocuments, QStringList { good });
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
}

// A machine with no viewer: the document is written, and the user is told where.
TEST(Documents, ADocumentNoViewerOpensIsReportedWithItsPath)
{
    Window w;
    // Makes the fake platform refuse to open documents; it still records the attempt, which the
    // check of openedDocuments uses.
    fakePlatform().opensDocuments = false;
    const QString path = fakePlatform().currentDir + QStringLiteral("/Отчет.pdf");
    const auto save = [&](const QString& p, QString* error) { return SavePDF(p, w.texts, w.hooks.picture(), error); };
    // True means the document was written. A viewer that does not start changes the message, not
    // the result.
    EXPECT_TRUE(saveAndOpenDocument(path, save));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(fakePlatform().openedDocuments, QStringList { path });
    ASSERT_EQ(fakePlatform().messages.size(), 1);
    EXPECT_TRUE(fakePlatform().messages[0].contains(QDir::toNativeSeparators(path)))
        << fakePlatform().messages[0].toStdString();
    // Shown as information and not as an error, because the file exists and the user only has to
    // open it by hand.
    EXPECT_EQ(fakePlatform().messageKinds, std::vector { MessageKind::Information });
}
