#include "offer/ui/offer_dialog.h"

#include "core/number_rules.h"
#include "offer/offer_journal.h"
#include "offer/ui/offer_settings_dialog.h"
#include "platform/platform.h"
#include "settings/message_table.h"
#include "ui_offer_dialog.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace kvorlan {

OfferDialog::OfferDialog(const CostInputs& box, const PackingInputs& packing, Services services, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::OfferDialog>())
    , box_(box)
    , packing_(packing)
    , services_(std::move(services))
{
    ui_->setupUi(this);
    ui_->QuantitiesEdit->setText(quantityListText(defaultOfferQuantities()));
    ui_->QuantityTable->verticalHeader()->setVisible(false);
    ui_->QuantityTable->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = { 90, 110, 130, 100 };
    for (int c = 0; c < 4; ++c)
        ui_->QuantityTable->setColumnWidth(c, widths[c]);
    const OfferSettingsReading reading = loadOfferSettings(services_.settingsFolder);
    settings_ = reading.settings;
    settingsMessage_ = reading.message;
    showVatNote();
    connect(ui_->CalculateButton, &QPushButton::clicked, this, [this] { CalculateButtonClick(); });
    connect(ui_->QuantitiesEdit, &QLineEdit::returnPressed, this, [this] { CalculateButtonClick(); });
    connect(ui_->PdfButton, &QPushButton::clicked, this, [this] { PdfButtonClick(); });
    connect(ui_->XlsxButton, &QPushButton::clicked, this, [this] { XlsxButtonClick(); });
    connect(ui_->SettingsButton, &QPushButton::clicked, this, [this] { SettingsButtonClick(); });
    connect(ui_->CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // What the box gives at the default quantities is there at once.
    CalculateButtonClick();
}

OfferDialog::~OfferDialog() = default;

void OfferDialog::showVatNote()
{
    ui_->VatLabel->setText(
        msg(settings_.pricesIncludeVat ? MsgOfferVatIncluded : MsgOfferVatAdded).arg(formatGeneral(settings_.vatRate)));
}

void OfferDialog::CalculateButtonClick()
{
    const QuantityList list = parseQuantityList(ui_->QuantitiesEdit->text());
    if (list.message) {
        platform().showMessage(*list.message, MessageKind::Error);
        return;
    }
    rows_ = calculateQuantityBreaks(box_, packing_, list.quantities);
    savedNumber_.reset();
    savedQuote_.reset();
    showVatNote();
    showRows();
}

void OfferDialog::showRows()
{
    QTableWidget* table = ui_->QuantityTable;
    table->clearSpans();
    table->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QuantityBreak& row = rows_[size_t(r)];
        const auto cell = [&](int c, const QString& text, bool right = true) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
            table->setItem(r, c, item);
            return item;
        };
        cell(0, quantityListText({ row.quantity }));
        if (row.message) {
            QTableWidgetItem* why = cell(1, *row.message, false);
            why->setToolTip(*row.message);
            why->setForeground(Qt::red);
            table->setSpan(r, 1, 1, 4);
            continue;
        }
        cell(1, row.cost.boxTotal.value_or(QString()));
        cell(2, row.cost.orderTotal.value_or(QString()));
        cell(3, row.cost.boardPerOrderM2.value_or(QString()));
        cell(4, row.cost.dieRuns.value_or(QString()));
    }
}

void OfferDialog::showSaved(const Quote& quote)
{
    savedQuote_ = quote;
    rows_.clear();
    savedNumber_ = QString::number(quote.id);
    savedCustomer_ = quote.customer;
    const QuoteOffer offer = quote.offer.value_or(QuoteOffer {});
    ui_->CustomerEdit->setText(quote.customer);
    ui_->PrintEdit->setText(offer.print);
    std::vector<std::int32_t> quantities;
    for (const QuoteOfferLine& l : offer.lines)
        quantities.push_back(l.quantity);
    ui_->QuantitiesEdit->setText(quantityListText(quantities));
    const QDate date = quote.created.isValid() ? quote.created.toLocalTime().date() : QDate::currentDate();
    ui_->VatLabel->setText(
        msg(MsgOfferSavedNote)
            .arg(*savedNumber_, date.toString(QStringLiteral("dd.MM.yyyy")), formatGeneral(offer.vatRate)));
    QTableWidget* table = ui_->QuantityTable;
    table->clearSpans();
    table->setRowCount(int(offer.lines.size()));
    for (int r = 0; r < int(offer.lines.size()); ++r) {
        const QuoteOfferLine& l = offer.lines[size_t(r)];
        const auto cell = [&](int c, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignVCenter | Qt::AlignRight);
            table->setItem(r, c, item);
        };
        cell(0, quantityListText({ l.quantity }));
        cell(1, l.itemPrice ? offerMoney(*l.itemPrice) : l.message.value_or(QString()));
        cell(2, l.orderTotal ? offerMoney(*l.orderTotal) : QString());
        cell(3, QString());
        cell(4, QString());
    }
}

std::optional<OfferDocument> OfferDialog::offerDocument()
{
    if (savedQuote_) {
        Quote shown = *savedQuote_;
        shown.customer = ui_->CustomerEdit->text().trimmed();
        if (shown.offer)
            shown.offer->print = ui_->PrintEdit->text();
        OfferDocument offer = offerDocumentOfQuote(shown, settings_);
        const LogoReading logo = readOfferLogo(settings_.logoPath);
        if (logo.message)
            platform().showMessage(*logo.message, MessageKind::Information);
        offer.logo = logo.image;
        return offer;
    }
    if (rows_.empty()) {
        platform().showMessage(msg(MsgOfferNothingCalculated), MessageKind::Error);
        return std::nullopt;
    }
    const QString customer = ui_->CustomerEdit->text().trimmed();
    const QString print = ui_->PrintEdit->text();
    OfferDocument offer = makeOfferDocument(box_, rows_, settings_,
        savedNumber_.value_or(services_.nextNumber ? services_.nextNumber() : QStringLiteral("1")),
        QDate::currentDate(), customer, print);
    // Kept with its quote once; a changed customer makes it a new offer.
    if (services_.saveQuote && (!savedNumber_ || savedCustomer_ != customer)) {
        Quote quote = offerQuote(box_, rows_, offer, customer);
        QString error;
        if (const auto id = services_.saveQuote(quote, &error)) {
            savedNumber_ = QString::number(*id);
            savedCustomer_ = customer;
            offer.number = *savedNumber_;
        } else {
            platform().showMessage(msg(MsgOfferJournalNotSaved).arg(error), MessageKind::Error);
        }
    }
    const LogoReading logo = readOfferLogo(settings_.logoPath);
    if (logo.message)
        platform().showMessage(*logo.message, MessageKind::Information);
    offer.logo = logo.image;
    return offer;
}

void OfferDialog::writeDocument(const QString& filter, const QString& extension,
    const std::function<bool(const QString&, const OfferDocument&, QString*)>& save)
{
    std::optional<OfferDocument> offer = offerDocument();
    if (!offer)
        return;
    const QString suggested = QStringLiteral("КП %1.%2").arg(offer->number, extension);
    const std::optional<QString> path = platform().askSaveFileName(suggested, filter);
    if (!path)
        return;
    QString error;
    if (!save(*path, *offer, &error)) {
        platform().showMessage(msg(MsgOfferNotWritten).arg(QDir::toNativeSeparators(*path), error), MessageKind::Error);
        return;
    }
    platform().openDocument(*path);
}

void OfferDialog::PdfButtonClick()
{
    writeDocument(QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), saveOfferPdf);
}

void OfferDialog::XlsxButtonClick()
{
    writeDocument(QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"), saveOfferXlsx);
}

std::optional<OfferSettings> OfferDialog::askSettings(
    const OfferSettings& start, QWidget* parent, const std::function<void(QWidget*)>& languageWindow)
{
    OfferSettingsDialog dialog(start, parent);
    if (languageWindow)
        languageWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString message;
    return dialog.settings(&message);
}

void OfferDialog::SettingsButtonClick()
{
    const auto edited = services_.editSettings ? services_.editSettings(settings_, this)
                                               : askSettings(settings_, this, services_.languageWindow);
    if (!edited)
        return;
    QString error;
    if (!saveOfferSettings(services_.settingsFolder, *edited, &error)) {
        platform().showMessage(
            msg(MsgOfferNotWritten).arg(QDir::toNativeSeparators(offerSettingsPath(services_.settingsFolder)), error),
            MessageKind::Error);
        return;
    }
    settings_ = *edited;
    showVatNote();
}

} // namespace kvorlan
