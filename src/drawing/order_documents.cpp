#include "drawing/order_documents.h"

#include "core/number_rules.h"
#include "drawing/painter_canvas.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/message_table.h"
#include "settings/network_date.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kvorlan {
namespace {

// A dimension, the format, the order or a cost as the documents write them.
QString number(const QString& text) { return FormatResult(double(ParseNumber(text))); }

// A choice without a selected item has no text to print.
const QString& selectedItem(const std::optional<QString>& item)
{
    if (!item)
        throw Failure(QStringLiteral("EStringListError"), QStringLiteral("List index out of bounds (-1)"));
    return *item;
}

// pallets x a per-pallet figure; 64 bits, so a large order cannot wrap around.
QString perOrder(std::int32_t pallets, const QString& perPallet)
{
    return QString::number(std::int64_t(pallets) * readWholeNumber(perPallet));
}

} // namespace

void applyResults(MainWindowTexts& t, const CostResults& r)
{
    const auto put = [](QString& label, const std::optional<QString>& value) {
        if (value)
            label = *value;
    };
    put(t.label41, r.trimMm);
    put(t.label43, r.wasteM2);
    put(t.label15, r.blankAreaNet);
    put(t.label16, r.blankAreaGross);
    put(t.label17, r.blanksPerSheet);
    put(t.label39, r.boardPerOrderM2);
    put(t.label55, r.boardPerOrderKg);
    put(t.label50, r.dieRuns);
    put(t.label34, r.boxTotal);
    put(t.label47, r.orderTotal);
}

void drawOrderReport(Canvas& canvas, const MainWindowTexts& t, const QImage& picture)
{
    const CostInputs& in = t.fields;
    const auto line = [&canvas](int x, int y, const QString& caption, const QString& value) {
        canvas.textOut(x, y, caption + u' ' + value);
    };
    canvas.textOut(350, 40, QStringLiteral("Заказ № ") + in.chartNumber);
    line(40, 70, t.label1, number(in.length));
    line(40, 100, t.label2, number(in.width));
    line(40, 130, t.label3, number(in.height));
    line(40, 160, t.label4, in.gofr);
    line(40, 190, t.label5, in.clapan);
    line(40, 220, t.label6, number(in.format));
    if (t.profileItem)
        line(40, 250, t.radioGroup1, *t.profileItem);
    if (t.gradeItem)
        line(40, 280, t.radioGroup2, *t.gradeItem);
    if (t.layersItem)
        line(40, 310, t.radioGroup3, *t.layersItem);
    // The die lines only when a die is used.
    if (t.numitemsText != u"0") {
        line(40, 430, t.label36, in.stamp);
        line(40, 460, t.label37, t.numitemsText);
        line(40, 490, t.label48, in.cutout);
    }
    line(40, 520, t.label21, number(in.order));

    line(410, 70, t.label40, t.label41);
    line(410, 100, t.label42, t.label43);
    line(410, 130, t.label12, t.label15);
    line(410, 160, t.label13, t.label16);
    line(410, 190, t.label14, t.label17);
    line(410, 220, t.label38, t.label39);
    line(410, 250, t.label54, t.label55);
    line(410, 280, t.label49, t.label50);
    if (!picture.isNull())
        canvas.drawImage(40, 550, picture);
}

void drawChartRow(Canvas& canvas, const QString& label, const QString& value, int r, int k)
{
    const int x = (k - 1) * 410 + 40;
    const int y = 70 + 30 * r;
    canvas.moveTo(x, y);
    canvas.lineTo(x + 300, y);
    canvas.lineTo(x + 300, y + 30);
    canvas.lineTo(x, y + 30);
    canvas.lineTo(x, y);
    canvas.moveTo(x + 170, y);
    canvas.lineTo(x + 170, y + 30);
    canvas.textOut(x + 10, y + 5, label);
    canvas.textOut(x + 180, y + 5, value);
}

void drawTechChart(Canvas& canvas, const MainWindowTexts& t, const std::function<PackingFigures()>& runPacking,
    const QString& date, const QImage& picture)
{
    const CostInputs& in = t.fields;
    const ProductKind kind = in.kind();
    canvas.textOut(290, 40, msg(3) + in.chartNumber);
    canvas.textOut(40, 70, in.city);
    canvas.textOut(650, 70, date);
    drawChartRow(canvas, t.label51, t.kindText, 1, 1);
    if (kind == ProductKind::Roll) {
        drawChartRow(canvas, msg(6), number(in.order), 2, 1);
        // The price of one roll, which the roll calculation leaves as the cost of one item.
        drawChartRow(canvas, u' ' + msg(13) + u':', t.label34, 3, 1);
    } else {
        drawChartRow(canvas, t.label1, number(in.length), 2, 1);
        drawChartRow(canvas, t.label2, number(in.width), 3, 1);
        drawChartRow(canvas, t.label3, number(in.height), 4, 1);
        drawChartRow(canvas, msg(4), selectedItem(t.profileItem), 5, 1);
        drawChartRow(canvas, msg(5), selectedItem(t.gradeItem), 6, 1);
        drawChartRow(canvas, msg(6), number(in.order), 7, 1);

        drawChartRow(canvas, msg(7), QString(), 1, 2);
        const PackingFigures packing = runPacking();
        const auto item = [](int entry) { return QStringLiteral(" - ") + msg(entry) + u':'; };
        drawChartRow(canvas, item(8), packing.batch, 2, 2);
        drawChartRow(canvas, item(9), perOrder(readWholeNumber(packing.palletCount), packing.strip), 3, 2);
        drawChartRow(canvas, item(50), perOrder(readWholeNumber(packing.palletCount), packing.stretch), 4, 2);
        drawChartRow(canvas, item(10), perOrder(readWholeNumber(packing.palletCount), packing.corners), 5, 2);
        drawChartRow(canvas, item(11), packing.palletCount, 6, 2);
        drawChartRow(canvas, u' ' + msg(12) + u':', number(in.delivery), 7, 2);
        drawChartRow(canvas, u' ' + msg(13) + u':', t.label34, 8, 2);
        if (!in.stamp.isEmpty())
            drawChartRow(canvas, u' ' + msg(14) + u':', number(in.stamp), 9, 2);
    }
    canvas.textOut(40, 340, msg(15) + QStringLiteral(":  ") + in.deliveryAddress);
    canvas.textOut(40, 370, msg(16) + QStringLiteral(":  ") + t.label47);
    if (kind == ProductKind::Box)
        canvas.textOut(40, 400, msg(17) + QStringLiteral(": "));
    canvas.textOut(40, 1030, msg(18) + QStringLiteral(": "));
    canvas.textOut(450, 1030, msg(18) + QStringLiteral(": "));
    const QString signature = QStringLiteral(" _____________/_______________ ");
    canvas.textOut(40, 1060, msg(19) + signature);
    canvas.textOut(450, 1060, msg(20) + signature);
    canvas.textOut(340, 1090, msg(21));
    canvas.textOut(750, 1090, msg(21));
    if (!picture.isNull())
        canvas.drawImage(40, 430, picture);
}

QString todayShortDate() { return shortDateText(QDate::currentDate()); }

QByteArray renderPdfPage(const std::function<void(Canvas&)>& draw, const QString& title)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kvorlan"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(100);
        QPainter painter(&writer);
        PainterCanvas canvas(painter);
        canvas.setBrushClear();
        canvas.setFontSize(12);
        // The table's cells were laid out for a narrower face than DejaVu Sans:
        // at four fifths of its width the longest labels fit their 160 units.
        canvas.setFontStretch(80);
        draw(canvas);
    }
    return pdf;
}

bool SavePDF(const QString& fileName, const MainWindowTexts& texts, const QImage& picture, QString* error)
{
    const QByteArray pdf
        = renderPdfPage([&](Canvas& c) { drawOrderReport(c, texts, picture); }, QStringLiteral("Отчет"));
    return writeFileAtomically(fileName, pdf, error);
}

bool SaveTechChart(const QString& fileName, const MainWindowTexts& texts,
    const std::function<PackingFigures()>& runPacking, const QString& date, const QImage& picture, QString* error)
{
    const QByteArray pdf = renderPdfPage(
        [&](Canvas& c) { drawTechChart(c, texts, runPacking, date, picture); }, msg(3) + texts.fields.chartNumber);
    return writeFileAtomically(fileName, pdf, error);
}

bool saveAndOpenDocument(const QString& fileName, const std::function<bool(const QString&, QString*)>& save)
{
    QString error;
    if (!save(fileName, &error)) {
        platform().showMessage(
            msg(MsgCannotWriteFile).arg(QDir::toNativeSeparators(fileName), error), MessageKind::Error);
        return false;
    }
    // Without a viewer the document would seem lost: say where it is.
    if (!platform().openDocument(fileName))
        platform().showMessage(msg(MsgDocumentSavedNotOpened).arg(QDir::toNativeSeparators(fileName)));
    return true;
}

} // namespace kvorlan
