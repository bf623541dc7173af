#include "offer/offer_document.h"

#include "costing/board_choices.h"
#include "drawing/recording_canvas.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/python_reader.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvorlan;
using namespace kvorlan::test;

namespace {

CostInputs box()
{
    CostInputs in;
    in.type = int(ProductKind::Box);
    return in;
}

OfferSettings seller()
{
    OfferSettings s;
    s.company = QStringLiteral("ООО «Гофротара»");
    s.address = QStringLiteral("г. Тверь, ул. Складская, 3");
    s.phone = QStringLiteral("+7 4822 00-00-00");
    s.email = QStringLiteral("sales@example.ru");
    s.innKpp = QStringLiteral("6900000000 / 690001001");
    s.payment = QStringLiteral("50 % предоплата, остаток по готовности");
    s.delivery = QStringLiteral("самовывоз или доставка по Твери");
    s.leadTime = QStringLiteral("10 рабочих дней");
    return s;
}

OfferDocument offerOf(const std::vector<std::int32_t>& quantities, const OfferSettings& s = seller(),
    const CostInputs& in = box(), const PackingInputs& packing = {})
{
    return makeOfferDocument(in, calculateQuantityBreaks(in, packing, quantities), s, QStringLiteral("42"),
        QDate(2026, 2, 10), QStringLiteral("АО «Молоко»"), QString());
}

QStringList texts(const RecordingCanvas& c)
{
    QStringList out;
    static const QRegularExpression op(QStringLiteral("^textOut (-?\\d+) (-?\\d+) (.*)$"));
    for (const QString& o : c.operations())
        if (const auto m = op.match(o); m.hasMatch())
            out << m.captured(3);
    return out;
}

} // namespace

TEST(OfferDocument, PricesCarryTheVatAsSetAndTheTotalIsPriceTimesQuantity)
{
    // Hand-checked at 500 pieces of the built-in box (14.99 a piece):
    // 22 % on top gives 18.29 (18.2878), 9 145.00 the order, of which VAT
    // 9 145 × 22 / 122 = 1 649.10; included it stays 14.99, 7 495.00, 1 351.56.
    OfferSettings added = seller();
    const OfferDocument a = offerOf({ 500 }, added);
    ASSERT_TRUE(a.lines[0].itemPrice);
    EXPECT_DOUBLE_EQ(*a.lines[0].itemPrice, 18.29);
    EXPECT_DOUBLE_EQ(*a.lines[0].orderTotal, 9145.00);
    EXPECT_DOUBLE_EQ(*a.lines[0].vat, 1649.10);
    OfferSettings included = seller();
    included.pricesIncludeVat = true;
    const OfferDocument i = offerOf({ 500 }, included);
    EXPECT_DOUBLE_EQ(*i.lines[0].itemPrice, 14.99);
    EXPECT_DOUBLE_EQ(*i.lines[0].orderTotal, 7495.00);
    EXPECT_DOUBLE_EQ(*i.lines[0].vat, 1351.56);
    OfferSettings none = seller();
    none.vatRate = 0;
    EXPECT_DOUBLE_EQ(*offerOf({ 500 }, none).lines[0].vat, 0);

    EXPECT_EQ(offerMoney(1234567.5), QStringLiteral("1 234 567,50"));
    EXPECT_EQ(offerMoney(12.7), QStringLiteral("12,70"));
    EXPECT_EQ(offerMoney(100), QStringLiteral("100,00"));
}

TEST(OfferDocument, TheBoxIsDescribedAsACustomerReadsIt)
{
    const OfferDocument b = offerOf({ 500 });
    EXPECT_EQ(b.kind, kindItems()[2]);
    EXPECT_EQ(b.dimensions, QStringLiteral("внутренние 300 × 200 × 100 мм (Д × Ш × В)"));
    EXPECT_EQ(b.board, QStringLiteral("профиль ") + profileItems()[0] + QStringLiteral(", марка ") + gradeItems()[0]);
    EXPECT_EQ(b.layers, layerItems()[0]);
    EXPECT_EQ(b.print, QStringLiteral("без печати"));
    CostInputs printed = box();
    printed.prnform = QStringLiteral("4500");
    EXPECT_EQ(offerOf({ 500 }, seller(), printed).print, QStringLiteral("с печатью"));
    EXPECT_EQ(makeOfferDocument(printed, {}, seller(), "1", QDate(2026, 1, 1), "", QStringLiteral(" 2 цвета ")).print,
        QStringLiteral("2 цвета"));
    CostInputs sheet = box();
    sheet.type = int(ProductKind::Sheet);
    EXPECT_EQ(offerOf({ 500 }, seller(), sheet).dimensions, QStringLiteral("300 × 200 мм"));
    CostInputs roll = box();
    roll.type = int(ProductKind::Roll);
    const OfferDocument r = offerOf({ 500 }, seller(), roll);
    EXPECT_EQ(r.dimensions, rollKindItems()[0] + QStringLiteral(", ") + rollLengthItems()[0]);
    EXPECT_TRUE(r.board.isEmpty());
}

TEST(OfferDocument, PageHoldsEveryPartWithinItsBounds)
{
    MessageTable::restoreBuiltIn();
    OfferSettings s = seller();
    s.address = QString(QStringLiteral("очень длинный адрес ")).repeated(30);
    s.payment = QString(QStringLiteral("оплата ")).repeated(200);
    std::vector<std::int32_t> twelve;
    for (int q = 1; q <= MaxOfferQuantities; ++q)
        twelve.push_back(q * 1000);
    OfferDocument o = offerOf(twelve, s);
    o.logo = QImage(600, 200, QImage::Format_RGB32);
    o.lines[3].itemPrice.reset();
    o.lines[3].message = QStringLiteral("'3OO' is not a valid integer value");
    RecordingCanvas canvas;
    drawOffer(canvas, o);
    const QStringList t = texts(canvas);
    EXPECT_TRUE(t.contains(QStringLiteral("Коммерческое предложение № 42 от 10.02.2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Заказчик: АО «Молоко»")));
    EXPECT_TRUE(t.contains(QStringLiteral("Предложение действительно 30 дн. (до 12.03.2026).")));
    EXPECT_TRUE(t.contains(QStringLiteral("ООО «Гофротара»")));
    EXPECT_TRUE(t.contains(QStringLiteral("ИНН/КПП 6900000000 / 690001001")));
    EXPECT_TRUE(t.contains(QStringLiteral("Печать: без печати")));
    EXPECT_TRUE(t.contains(QStringLiteral("Срок изготовления: 10 рабочих дней")));
    EXPECT_TRUE(t.contains(QStringLiteral("Руководитель")));
    for (size_t i = 0; i < o.lines.size(); ++i) {
        const OfferLine& l = o.lines[i];
        EXPECT_TRUE(t.contains(offerMoney(l.quantity).chopped(3)));
        if (l.itemPrice) {
            EXPECT_TRUE(t.contains(offerMoney(*l.itemPrice)));
            EXPECT_TRUE(t.contains(offerMoney(*l.orderTotal)));
            EXPECT_TRUE(t.contains(offerMoney(*l.vat)));
        }
    }
    EXPECT_TRUE(t.contains(QStringLiteral("не рассчитано: '3OO' is not a valid integer value")));
    EXPECT_TRUE(
        std::any_of(t.begin(), t.end(), [](const QString& x) { return x.contains(QStringLiteral("НДС 22 %")); }));
    EXPECT_TRUE(canvas.operations().contains(QStringLiteral("drawImage 60 50 220x73")));
    // Nothing beyond the page, long texts cut to their lines.
    static const QRegularExpression at(QStringLiteral("^(?:textOut|moveTo|lineTo|drawImage) (-?\\d+) (-?\\d+)"));
    for (const QString& op : canvas.operations())
        if (const auto m = at.match(op); m.hasMatch()) {
            EXPECT_LE(m.captured(1).toInt(), 826) << op.toStdString();
            EXPECT_LE(m.captured(2).toInt(), 1169 - 40) << op.toStdString();
        }
}

TEST(OfferDocument, LogoProblemsNameTheFileAndLeaveTheLogoOut)
{
    MessageTable::restoreBuiltIn();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage(40, 20, QImage::Format_RGB32).save(png);
    EXPECT_EQ(readOfferLogo(png).image.size(), QSize(40, 20));
    EXPECT_FALSE(readOfferLogo(png).message);
    EXPECT_FALSE(readOfferLogo(QString()).message);

    const QString missing = dir.filePath(QStringLiteral("нет.png"));
    const QString text = dir.filePath(QStringLiteral("logo.txt.png"));
    const QString large = dir.filePath(QStringLiteral("large.png"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        QFile l(large);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
        ASSERT_TRUE(l.resize(MaxLogoBytes + 1));
    }
    const std::pair<QString, QString> cases[] = {
        { missing, msg(MsgOfferLogoMissing).arg(QDir::toNativeSeparators(missing)) },
        { dir.path(), msg(MsgOfferLogoMissing).arg(QDir::toNativeSeparators(dir.path())) },
        { text, msg(MsgOfferLogoNotImage).arg(QDir::toNativeSeparators(text)) },
        { large, msg(MsgOfferLogoTooLarge).arg(QDir::toNativeSeparators(large)).arg(5) },
    };
    for (const auto& [path, message] : cases) {
        const LogoReading r = readOfferLogo(path);
        EXPECT_TRUE(r.image.isNull()) << path.toStdString();
        EXPECT_EQ(r.message, message);
    }
}

TEST(OfferDocument, PdfIsOnePageWithItsFontAndXlsxHoldsNumbers)
{
    QTemporaryDir dir;
    const OfferDocument o = offerOf({ 500, 1000, 3000, 5000, 10000 });
    const QString pdf = dir.filePath(QStringLiteral("offer.pdf"));
    QString error;
    ASSERT_TRUE(saveOfferPdf(pdf, o, &error)) << error.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1"));
    EXPECT_TRUE(bytes.contains("DejaVu"));

    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed: XLSX not read back";
    const QString xlsx = dir.filePath(QStringLiteral("offer.xlsx"));
    ASSERT_TRUE(saveOfferXlsx(xlsx, o, &error)) << error.toStdString();
    const QJsonArray rows = runPythonOn(python,
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(json.dumps([[[type(c.value).__name__, c.value] for c in r] for r in ws.iter_rows()]))\n"),
        xlsx)
                                .array();
    int header = -1;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].toArray()[0].toArray()[1].toString() == QStringLiteral("Тираж, шт"))
            header = r;
    ASSERT_GE(header, 0);
    for (size_t i = 0; i < o.lines.size(); ++i) {
        const QJsonArray row = rows[header + 1 + int(i)].toArray();
        EXPECT_EQ(row[0].toArray()[1].toInt(), o.lines[i].quantity);
        EXPECT_EQ(row[1].toArray()[0].toString(), QStringLiteral("float"));
        EXPECT_DOUBLE_EQ(row[1].toArray()[1].toDouble(), *o.lines[i].itemPrice);
        EXPECT_DOUBLE_EQ(row[2].toArray()[1].toDouble(), *o.lines[i].orderTotal);
        EXPECT_DOUBLE_EQ(row[3].toArray()[1].toDouble(), *o.lines[i].vat);
    }
    EXPECT_EQ(rows[0].toArray()[0].toArray()[1].toString(), QStringLiteral("ООО «Гофротара»"));
}
