#include "packing/ui/packing_window.h"
#include "settings/settings_file.h"

#include "core/number_rules.h"
#include "packing/main_window_link.h"
#include "pallet/pallet_pattern.h"
#include "pallet/ui/palletizer_window.h"
#include "platform/ui/run_handler.h"
#include "settings/settings_file.h"
#include "ui_packing_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace kvorlan {

TForm2::TForm2(MainWindowLink& mainWindow, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::TForm2>())
    , mainWindow_(mainWindow)
{
    ui_->setupUi(this);
    // Tahoma 11 px; where it is missing a narrow face keeps the captions
    // clear of the fields beside them.
    QFont tahoma;
    tahoma.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed") });
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setFixedSize(705, 294);
    fitCaptions();
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(ui_->Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(ui_->Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
}

TForm2::~TForm2() = default;

// Captions take the width of their text; the result labels keep theirs. A
// caption too long for the room before its field (in a face wider than
// Tahoma, or in another language) is narrowed until it clears the field.
void TForm2::fitCaptions()
{
    const std::pair<QLabel*, QWidget*> rows[]
        = { { ui_->Label1, ui_->Edit1 }, { ui_->Label2, ui_->Edit2 }, { ui_->Label15, ui_->Edit9 },
              { ui_->Label3, ui_->Edit3 }, { ui_->Label4, ui_->Edit4 }, { ui_->Label5, ui_->Edit5 },
              { ui_->Label6, ui_->Edit6 }, { ui_->Label7, ui_->Edit7 }, { ui_->Label8, ui_->Edit8 } };
    constexpr int Gap = 4;
    for (const auto& [caption, field] : rows) {
        caption->setFont(QFont());
        caption->adjustSize();
        const int room = field->x() - Gap - caption->x();
        QFont narrowed = caption->font();
        for (int stretch = 99; caption->width() > room && stretch >= 75; --stretch) {
            narrowed.setStretch(stretch);
            caption->setFont(narrowed);
            caption->adjustSize();
        }
    }
    // Each caption stands level with its field.
    for (const auto& [caption, field] : rows)
        caption->move(caption->x(), field->y() + (field->height() - caption->height()) / 2);
    for (QLabel* caption : { ui_->Label9, ui_->Label10, ui_->Label11 })
        caption->adjustSize();
    fitButtons();
}

// The four buttons share one width, the widest their texts need (at least the
// built-in 97), and keep their right edge; they stay clear of the "..." button.
void TForm2::fitButtons()
{
    QPushButton* const buttons[] = { ui_->Button1, ui_->Button3, ui_->Button4, ui_->Button2 };
    constexpr int Right = 600 + 97, Width = 97, Gap = 8;
    int width = Width;
    for (QPushButton* button : buttons)
        width = std::max(width, button->sizeHint().width());
    width = std::min(width, Right - (ui_->Button5->geometry().right() + 1 + Gap));
    for (QPushButton* button : buttons)
        button->setGeometry(Right - width, button->y(), width, button->height());
}

void TForm2::FormCreate()
{
    const PackingWindowSettings reading = readPackingWindowSettings();
    for (const SettingsAssignment& a : reading.edits)
        if (auto* edit = findChild<QLineEdit*>(a.control))
            edit->setText(a.value);
    if (const auto message = reading.messageShown())
        platform().showMessage(*message, MessageKind::Error);
}

void TForm2::rebuild()
{
    // Every caption, entry and result label holds a text of the form.
    ui_->retranslateUi(this);
    fitCaptions();
    lastCalculation_.reset();
    FormCreate();
}

PackingInputs TForm2::inputs() const
{
    PackingInputs in;
    in.pallete = ui_->Edit1->text();
    in.batch = ui_->Edit2->text();
    in.quantity = ui_->Edit9->text();
    in.stretchprice = ui_->Edit3->text();
    in.stretch = ui_->Edit4->text();
    in.cornerprice = ui_->Edit5->text();
    in.corners = ui_->Edit6->text();
    in.stripprice = ui_->Edit7->text();
    in.strip = ui_->Edit8->text();
    return in;
}

void TForm2::setInputs(const PackingInputs& in)
{
    ui_->Edit1->setText(in.pallete);
    ui_->Edit2->setText(in.batch);
    ui_->Edit9->setText(in.quantity);
    ui_->Edit3->setText(in.stretchprice);
    ui_->Edit4->setText(in.stretch);
    ui_->Edit5->setText(in.cornerprice);
    ui_->Edit6->setText(in.corners);
    ui_->Edit7->setText(in.stripprice);
    ui_->Edit8->setText(in.strip);
}

QString TForm2::palletCountText() const { return ui_->Label12->text(); }
QString TForm2::costPerPalletText() const { return ui_->Label13->text(); }
QString TForm2::costPerOrderText() const { return ui_->Label14->text(); }

PackingResults TForm2::runCalculation()
{
    const PackingResults r = calculatePacking(inputs(), mainWindow_.orderQuantity());
    lastCalculation_.reset();
    if (!r.message)
        lastCalculation_ = Calculation{inputs(), r};
    if (r.palletCount)
        ui_->Label12->setText(*r.palletCount);
    if (r.costPerPallet)
        ui_->Label13->setText(*r.costPerPallet);
    if (r.costPerOrder)
        ui_->Label14->setText(*r.costPerOrder);
    return r;
}

void TForm2::Button1Click()
{
    const PackingResults r = runCalculation();
    if (r.message)
        platform().showMessage(*r.message, MessageKind::Error);
}

void TForm2::Button2Click() { reject(); }

void TForm2::Button3Click()
{
    mainWindow_.setPackingCost(ui_->Label14->text());
    accept();
}

void TForm2::Button4Click()
{
    for (QLineEdit* usedPerPallet : { ui_->Edit2, ui_->Edit4, ui_->Edit6, ui_->Edit8, ui_->Edit9 })
        usedPerPallet->setText(QStringLiteral("0"));
}

void TForm2::Button5Click()
{
    runHandler([this] { handOverToPalletizer(); });
}

void TForm2::handOverToPalletizer()
{
    if (!palletizer_)
        return;
    TSDIAppForm& p = *palletizer_;
    if (mainWindow_.boxHeight() != u"0") {
        p.maskEdit(9)->setText(mainWindow_.boxLength());
        p.maskEdit(10)->setText(mainWindow_.boxWidth());
        p.maskEdit(11)->setText(mainWindow_.boxHeight());
    } else {
        // A flat product: the pack is a stack of `batch` sheets of the board's thickness.
        p.maskEdit(1)->setText(mainWindow_.boxLength());
        p.maskEdit(2)->setText(mainWindow_.boxWidth());
        const std::int64_t packHeight
            = std::int64_t(readWholeNumber(ui_->Edit2->text())) * readWholeNumber(mainWindow_.boardThickness());
        p.maskEdit(3)->setText(QString::number(packHeight));
    }
    p.maskEdit(14)->setText(mainWindow_.orderQuantity());
    p.maskEdit(12)->setText(ui_->Edit2->text());
    p.profileBox()->setCurrentIndex(mainWindow_.fluteProfile());
    p.exec();
    ui_->Edit9->setText(QString::number(PacksPerPallet));
}

} // namespace kvorlan
