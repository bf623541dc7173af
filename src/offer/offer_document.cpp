#include "offer/offer_document.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "drawing/order_documents.h"
#include "platform/text_file.h"
#include "settings/message_table.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace kvorlan {
namespace {

constexpr int PageWidth = 826;
constexpr int Left = 60;
constexpr int Right = PageWidth - 60;

double kopecks(double v) { return std::nearbyint(v * 100) / 100; }

QString rateText(double rate) { return formatGeneral(rate) + QStringLiteral(" %"); }

// The words of text in lines no wider than width.
QStringList wrapped(Canvas& canvas, const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && canvas.textWidth(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// At most maxLines lines of the text from (x, y); the last one cut with an
// ellipsis when more would follow. Returns the y below them.
int paragraph(Canvas& canvas, int x, int y, const QString& text, int width, int lineHeight, int maxLines = 3)
{
    QStringList lines = wrapped(canvas, text, width);
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        QString& last = lines.back();
        while (!last.isEmpty() && canvas.textWidth(last + QStringLiteral("…")) > width)
            last.chop(1);
        last += QStringLiteral("…");
    }
    for (const QString& l : lines) {
        canvas.textOut(x, y, l);
        y += lineHeight;
    }
    return y;
}

void hline(Canvas& canvas, int x1, int x2, int y)
{
    canvas.moveTo(x1, y);
    canvas.lineTo(x2, y);
}

struct Term {
    const char* caption;
    QString OfferSettings::*member;
};
constexpr Term kTerms[] = {
    { "Условия оплаты", &OfferSettings::payment },
    { "Условия доставки", &OfferSettings::delivery },
    { "Срок изготовления", &OfferSettings::leadTime },
};

QString validUntil(const OfferDocument& o)
{
    return QStringLiteral("Предложение действительно %1 дн. (до %2).")
        .arg(o.settings.validityDays)
        .arg(o.date.addDays(o.settings.validityDays).toString(QStringLiteral("dd.MM.yyyy")));
}

QString vatLine(const OfferDocument& o)
{
    return o.settings.pricesIncludeVat || o.settings.vatRate == 0
        ? QStringLiteral("Цены указаны с учётом НДС %1; сумма НДС — в последнем столбце.")
              .arg(rateText(o.settings.vatRate))
        : QStringLiteral("Цены указаны с учётом НДС %1 (начислен на расчётную цену); сумма НДС — в последнем столбце.")
              .arg(rateText(o.settings.vatRate));
}

QString title(const OfferDocument& o)
{
    return QStringLiteral("Коммерческое предложение № %1 от %2")
        .arg(o.number, o.date.toString(QStringLiteral("dd.MM.yyyy")));
}

QStringList sellerLines(const OfferSettings& s)
{
    QStringList lines;
    if (!s.address.trimmed().isEmpty())
        lines << s.address.trimmed();
    QStringList contact;
    if (!s.phone.trimmed().isEmpty())
        contact << QStringLiteral("тел. ") + s.phone.trimmed();
    if (!s.email.trimmed().isEmpty())
        contact << s.email.trimmed();
    if (!contact.isEmpty())
        lines << contact.join(QStringLiteral(", "));
    if (!s.innKpp.trimmed().isEmpty())
        lines << QStringLiteral("ИНН/КПП ") + s.innKpp.trimmed();
    return lines;
}

QStringList boxLines(const OfferDocument& o)
{
    QStringList lines;
    lines << QStringLiteral("Изделие: ") + o.kind;
    if (!o.dimensions.isEmpty())
        lines << QStringLiteral("Размеры: ") + o.dimensions;
    if (!o.board.isEmpty())
        lines << QStringLiteral("Гофрокартон: ") + o.board;
    if (!o.layers.isEmpty())
        lines << QStringLiteral("Слои: ") + o.layers;
    lines << QStringLiteral("Печать: ") + o.print;
    return lines;
}

const QStringList& tableHeaders()
{
    static const QStringList h = { QStringLiteral("Тираж, шт"), QStringLiteral("Цена за шт., руб."),
        QStringLiteral("Сумма заказа, руб."), QStringLiteral("в т.ч. НДС, руб.") };
    return h;
}

} // namespace

LogoReading readOfferLogo(const QString& path)
{
    LogoReading out;
    if (path.trimmed().isEmpty())
        return out;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        out.message = msg(MsgOfferLogoMissing).arg(shown);
        return out;
    }
    if (info.size() > MaxLogoBytes) {
        out.message = msg(MsgOfferLogoTooLarge).arg(shown).arg(MaxLogoBytes / (1024 * 1024));
        return out;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A small file can still claim a huge picture: refuse more than a poster's pixels.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 40'000'000LL) {
        out.message = msg(MsgOfferLogoNotImage).arg(shown);
        return out;
    }
    if (!reader.read(&out.image) || out.image.isNull()) {
        out.image = QImage();
        out.message = msg(MsgOfferLogoNotImage).arg(shown);
    }
    return out;
}

double priceWithVat(double calculated, const OfferSettings& s)
{
    return kopecks(s.pricesIncludeVat ? calculated : calculated * (100 + s.vatRate) / 100);
}

double vatIn(double withVat, const OfferSettings& s) { return kopecks(withVat * s.vatRate / (100 + s.vatRate)); }

QString offerMoney(double v)
{
    QString t = QString::number(std::fabs(v), 'f', 2);
    const qsizetype point = t.indexOf(u'.');
    t[point] = u',';
    for (qsizetype at = point - 3; at > 0; at -= 3)
        t.insert(at, u' ');
    return v < 0 ? u'-' + t : t;
}

OfferDocument makeOfferDocument(const CostInputs& box, const std::vector<QuantityBreak>& rows,
    const OfferSettings& settings, const QString& number, const QDate& date, const QString& customer,
    const QString& print)
{
    OfferDocument o;
    o.number = number;
    o.date = date;
    o.customer = customer;
    o.settings = settings;
    const QStringList kinds = kindItems();
    o.kind = box.type >= 0 && box.type < kinds.size() ? kinds[box.type] : QString();
    const auto item = [](const QStringList& items, int i) { return i >= 0 && i < items.size() ? items[i] : QString(); };
    const QString times = QStringLiteral(" × ");
    switch (box.kind()) {
    case ProductKind::Roll:
        o.dimensions
            = item(rollKindItems(), box.rollKind) + QStringLiteral(", ") + item(rollLengthItems(), box.rollLength);
        break;
    case ProductKind::Sheet:
        o.dimensions = box.length.trimmed() + times + box.width.trimmed() + QStringLiteral(" мм");
        break;
    default:
        o.dimensions = QStringLiteral("внутренние ") + box.length.trimmed() + times + box.width.trimmed() + times
            + box.height.trimmed() + QStringLiteral(" мм (Д × Ш × В)");
        break;
    }
    if (box.kind() != ProductKind::Roll) {
        o.board = QStringLiteral("профиль ") + item(profileItems(), box.profile) + QStringLiteral(", марка ")
            + item(gradeItems(), box.grade);
        o.layers = item(layerItems(), box.layers);
    }
    if (!print.trimmed().isEmpty()) {
        o.print = print.trimmed();
    } else {
        const auto positive = [](const QString& t) {
            try {
                return ParseNumber(t) > 0;
            } catch (...) {
                return false;
            }
        };
        o.print = positive(box.prnform) || (positive(box.prn) && positive(box.prnsqr)) ? QStringLiteral("с печатью")
                                                                                       : QStringLiteral("без печати");
    }
    for (const QuantityBreak& r : rows) {
        OfferLine line;
        line.quantity = r.quantity;
        if (r.priced()) {
            line.itemPrice = priceWithVat(*r.itemPrice, settings);
            line.orderTotal = kopecks(*line.itemPrice * r.quantity);
            line.vat = vatIn(*line.orderTotal, settings);
        } else {
            line.message = r.message.value_or(QString());
        }
        o.lines.push_back(line);
    }
    return o;
}

void drawOffer(Canvas& canvas, const OfferDocument& o)
{
    canvas.setPenColor(Qt::black);
    canvas.setPenWidth(1);
    canvas.setPenStyle(PenStyle::Solid);
    canvas.setBrushClear();

    // The seller: the logo at the left (within 220 × 110), the texts beside it.
    int textLeft = Left;
    int y = 50;
    int logoBottom = y;
    if (!o.logo.isNull()) {
        const QImage logo = o.logo.scaled(220, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        canvas.drawImage(Left, y, logo);
        textLeft = Left + logo.width() + 30;
        logoBottom = y + logo.height();
    }
    canvas.setFontSize(14);
    if (!o.settings.company.trimmed().isEmpty())
        y = paragraph(canvas, textLeft, y, o.settings.company.trimmed(), Right - textLeft, 26, 2);
    canvas.setFontSize(10);
    for (const QString& line : sellerLines(o.settings))
        y = paragraph(canvas, textLeft, y, line, Right - textLeft, 18, 2);
    y = std::max(y, logoBottom) + 12;
    canvas.setPenWidth(2);
    hline(canvas, Left, Right, y);
    canvas.setPenWidth(1);

    canvas.setFontSize(16);
    y += 30;
    const QString heading = title(o);
    canvas.textOut(std::max(Left, (PageWidth - canvas.textWidth(heading)) / 2), y, heading);
    y += 50;
    canvas.setFontSize(12);
    if (!o.customer.trimmed().isEmpty())
        y = paragraph(canvas, Left, y, QStringLiteral("Заказчик: ") + o.customer.trimmed(), Right - Left, 22, 2);
    y = paragraph(canvas, Left, y, validUntil(o), Right - Left, 22, 1) + 14;
    for (const QString& line : boxLines(o))
        y = paragraph(canvas, Left, y, line, Right - Left, 22, 2);
    y += 18;

    // The table: a quantity column and three money columns.
    const int columns[] = { Left, Left + 150, Left + 330, Left + 520, Right };
    const int rowHeight = 30;
    const auto frameRow = [&](int top) {
        hline(canvas, Left, Right, top);
        hline(canvas, Left, Right, top + rowHeight);
    };
    canvas.setFontSize(11);
    frameRow(y);
    for (int c = 0; c < 4; ++c)
        canvas.textOut(columns[c] + 8, y + 7, tableHeaders()[c]);
    const auto verticals = [&](int top, bool split) {
        for (int c = 0; c < 5; ++c)
            if (split || c == 0 || c == 1 || c == 4) {
                canvas.moveTo(columns[c], top);
                canvas.lineTo(columns[c], top + rowHeight);
            }
    };
    verticals(y, true);
    y += rowHeight;
    canvas.setFontSize(12);
    for (const OfferLine& line : o.lines) {
        frameRow(y);
        verticals(y, line.itemPrice.has_value());
        const QString quantity = offerMoney(line.quantity).chopped(3);
        canvas.textOut(columns[1] - 10 - canvas.textWidth(quantity), y + 7, quantity);
        if (line.itemPrice) {
            const QString cells[]
                = { offerMoney(*line.itemPrice), offerMoney(*line.orderTotal), offerMoney(*line.vat) };
            for (int c = 0; c < 3; ++c)
                canvas.textOut(columns[c + 2] - 10 - canvas.textWidth(cells[c]), y + 7, cells[c]);
        } else {
            canvas.setFontSize(9);
            QString why = QStringLiteral("не рассчитано: ") + line.message.value_or(QString());
            while (why.size() > 1 && canvas.textWidth(why) > columns[4] - columns[1] - 16)
                why = why.chopped(2) + QStringLiteral("…");
            canvas.textOut(columns[1] + 8, y + 9, why);
            canvas.setFontSize(12);
        }
        y += rowHeight;
    }
    y += 14;
    canvas.setFontSize(11);
    y = paragraph(canvas, Left, y, vatLine(o), Right - Left, 20, 2) + 14;

    canvas.setFontSize(12);
    for (const Term& t : kTerms) {
        const QString text = (o.settings.*t.member).trimmed();
        if (!text.isEmpty())
            y = paragraph(
                canvas, Left, y, QString::fromUtf8(t.caption) + QStringLiteral(": ") + text, Right - Left, 22, 3);
    }

    // The signature line, well below the texts but on this page.
    y = std::max(y + 60, 960);
    y = std::min(y, 1060);
    canvas.textOut(Left, y, QStringLiteral("Руководитель"));
    hline(canvas, Left + 150, Left + 400, y + 20);
    canvas.setFontSize(9);
    canvas.textOut(Left + 235, y + 24, QStringLiteral("подпись"));
    canvas.textOut(Left + 500, y + 24, QStringLiteral("расшифровка подписи"));
    canvas.textOut(Left, y + 50, QStringLiteral("М.П."));
    canvas.setFontSize(12);
    hline(canvas, Left + 420, Right, y + 20);
}

bool saveOfferPdf(const QString& path, const OfferDocument& offer, QString* error)
{
    const QByteArray pdf = renderPdfPage([&](Canvas& c) { drawOffer(c, offer); }, title(offer));
    return writeFileAtomically(path, pdf, error);
}

SpreadsheetTable offerTable(const OfferDocument& o)
{
    SpreadsheetTable t;
    t.sheetName = QStringLiteral("КП");
    t.columnWidths = { 16, 20, 22, 18 };
    const auto textRow = [&t](const QString& text, TableCell::Style s = TableCell::Plain) {
        t.rows.push_back({ TableCell::text_(text, s) });
    };
    const auto blank = [&t] { t.rows.push_back({}); };
    if (!o.settings.company.trimmed().isEmpty())
        textRow(o.settings.company.trimmed(), TableCell::Bold);
    for (const QString& line : sellerLines(o.settings))
        textRow(line);
    blank();
    textRow(title(o), TableCell::Bold);
    if (!o.customer.trimmed().isEmpty())
        textRow(QStringLiteral("Заказчик: ") + o.customer.trimmed());
    textRow(validUntil(o));
    blank();
    for (const QString& line : boxLines(o))
        textRow(line);
    blank();
    std::vector<TableCell> header;
    for (const QString& h : tableHeaders())
        header.push_back(TableCell::text_(h, TableCell::Bold));
    t.rows.push_back(header);
    for (const OfferLine& line : o.lines) {
        std::vector<TableCell> row { TableCell::number_(line.quantity, TableCell::Count) };
        if (line.itemPrice) {
            row.push_back(TableCell::number_(*line.itemPrice, TableCell::Money));
            row.push_back(TableCell::number_(*line.orderTotal, TableCell::Money));
            row.push_back(TableCell::number_(*line.vat, TableCell::Money));
        } else {
            row.push_back(TableCell::text_(QStringLiteral("не рассчитано: ") + line.message.value_or(QString())));
        }
        t.rows.push_back(row);
    }
    blank();
    textRow(vatLine(o));
    t.rows.push_back({ TableCell::text_(QStringLiteral("Ставка НДС, %")), TableCell::number_(o.settings.vatRate) });
    for (const Term& term : kTerms) {
        const QString text = (o.settings.*term.member).trimmed();
        if (!text.isEmpty())
            textRow(QString::fromUtf8(term.caption) + QStringLiteral(": ") + text);
    }
    blank();
    textRow(QStringLiteral("Руководитель ____________________ М.П."));
    return t;
}

bool saveOfferXlsx(const QString& path, const OfferDocument& offer, QString* error)
{
    return writeTableXlsx(path, offerTable(offer), error);
}

} // namespace kvorlan
