// The settings of every offer (seller, VAT, validity, terms) as a small
// dialog: it shows what offer.ini holds and hands back what was typed.
#pragma once

#include "offer/offer_settings.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class OfferSettingsDialog;
}

namespace kvorlan {

class OfferSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OfferSettingsDialog(const OfferSettings& start, QWidget* parent = nullptr);
    ~OfferSettingsDialog() override;

    Ui::OfferSettingsDialog* ui() const { return ui_.get(); }
    // The fields as settings; nullopt with the reason when the rate or the
    // days are not numbers in their ranges.
    std::optional<OfferSettings> settings(QString* message) const;
    // "Сохранить": accepted only when the fields read.
    void OkButtonClick();

private:
    std::unique_ptr<Ui::OfferSettingsDialog> ui_;
};

} // namespace kvorlan
