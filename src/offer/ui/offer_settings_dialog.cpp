#include "offer/ui/offer_settings_dialog.h"

#include "core/number_rules.h"
#include "platform/platform.h"
#include "settings/message_table.h"
#include "ui_offer_settings_dialog.h"

namespace kvorlan {

OfferSettingsDialog::OfferSettingsDialog(const OfferSettings& s, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::OfferSettingsDialog>())
{
    ui_->setupUi(this);
    ui_->CompanyEdit->setText(s.company);
    ui_->AddressEdit->setText(s.address);
    ui_->PhoneEdit->setText(s.phone);
    ui_->EmailEdit->setText(s.email);
    ui_->InnKppEdit->setText(s.innKpp);
    ui_->LogoEdit->setText(s.logoPath);
    ui_->VatRateEdit->setText(formatGeneral(s.vatRate));
    ui_->VatIncludedCheck->setChecked(s.pricesIncludeVat);
    ui_->ValidityEdit->setText(QString::number(s.validityDays));
    ui_->PaymentEdit->setText(s.payment);
    ui_->DeliveryEdit->setText(s.delivery);
    ui_->LeadTimeEdit->setText(s.leadTime);
    connect(ui_->OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

OfferSettingsDialog::~OfferSettingsDialog() = default;

std::optional<OfferSettings> OfferSettingsDialog::settings(QString* message) const
{
    // The fields go through offer.ini's own reading, so the dialog accepts
    // exactly what the file may hold.
    OfferSettings typed;
    typed.company = ui_->CompanyEdit->text();
    typed.address = ui_->AddressEdit->text();
    typed.phone = ui_->PhoneEdit->text();
    typed.email = ui_->EmailEdit->text();
    typed.innKpp = ui_->InnKppEdit->text();
    typed.logoPath = ui_->LogoEdit->text();
    typed.pricesIncludeVat = ui_->VatIncludedCheck->isChecked();
    typed.payment = ui_->PaymentEdit->text();
    typed.delivery = ui_->DeliveryEdit->text();
    typed.leadTime = ui_->LeadTimeEdit->text();
    QString fault;
    const auto rate = parseOfferSettings(
        QByteArray("[Prices]\r\nVatRate=") + ui_->VatRateEdit->text().toUtf8().replace(',', '.') + "\r\n", &fault);
    if (!rate) {
        *message = msg(MsgOfferVatRateBad).arg(ui_->VatRateEdit->text());
        return std::nullopt;
    }
    const auto days = parseOfferSettings(
        QByteArray("[Prices]\r\nValidityDays=") + ui_->ValidityEdit->text().toUtf8() + "\r\n", &fault);
    if (!days) {
        *message = msg(MsgOfferValidityBad).arg(ui_->ValidityEdit->text());
        return std::nullopt;
    }
    typed.vatRate = rate->vatRate;
    typed.validityDays = days->validityDays;
    return typed;
}

void OfferSettingsDialog::OkButtonClick()
{
    QString message;
    if (!settings(&message)) {
        platform().showMessage(message, MessageKind::Error);
        return;
    }
    accept();
}

} // namespace kvorlan
