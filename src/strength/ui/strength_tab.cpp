#include "strength/ui/strength_tab.h"

#include "core/number_rules.h"
#include "costing/board_choices.h"
#include "platform/platform.h"
#include "platform/ui/radio_group.h"
#include "settings/message_table.h"
#include "ui_main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kvorlan {
namespace {

// A force as whole newtons and kilogram-force to a tenth: "817 / 83.3".
QString forceText(double newtons)
{
    return QString::number(std::llround(newtons)) + QStringLiteral(" / ")
        + formatGeneral(std::round(newtons / kStandardGravity * 10) / 10);
}

} // namespace

StrengthTab::StrengthTab(Ui::TForm1& ui, std::function<CostInputs()> box, QObject* parent)
    : QObject(parent)
    , ui_(ui)
    , box_(std::move(box))
{
    for (QLineEdit* e : { ui_.StrengthEditMass, ui_.StrengthEditStack, ui_.StrengthEditStackHeight,
             ui_.StrengthEditDays, ui_.StrengthEditHumidity, ui_.StrengthEditThickness })
        connect(e, &QLineEdit::textChanged, this, [this] { update(); });
    for (QRadioButton* b : { ui_.StrengthStackByCount, ui_.StrengthStackByHeight })
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                update();
        });
    for (QCheckBox* c : { ui_.StrengthCheckInterlocked, ui_.StrengthCheckPallet })
        connect(c, &QCheckBox::toggled, this, [this] { update(); });
    // The notes under the results (a message, the ECT table's problem, grades
    // without a price, cautions) stand one under the other, as many as are
    // shown, each wrapped to the tab's width.
    notes_ = new QScrollArea(ui_.StrengthTab);
    notes_->setObjectName(QStringLiteral("StrengthNotes"));
    notes_->setFrameShape(QFrame::NoFrame);
    notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (QLabel* note :
        { ui_.StrengthMessage, ui_.StrengthEctProblem, ui_.StrengthUnpriced, ui_.StrengthCautionThickness,
            ui_.StrengthCautionSquat, ui_.StrengthCautionTall, ui_.StrengthCautionStorage }) {
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addStretch(1);
    notes_->setWidget(column);
    notes_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    stackNotes();

    // A profile chosen on the tab "Картон" brings its usual thickness, as it
    // brings its flute height into the costing's field; the user may type
    // the measured one over it.
    connect(ui_.RadioGroup1, &RadioGroup::selectionChanged, this, [this] {
        const QString typical = typicalThicknessText(ui_.RadioGroup1->itemIndex());
        if (!typical.isEmpty())
            ui_.StrengthEditThickness->setText(typical);
    });
    // The box and the board are chosen on other tabs: the answer is brought
    // up to date whenever this tab comes to the front.
    connect(ui_.PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui_.PageControl1->widget(index) == ui_.StrengthTab)
            update();
    });
}

StrengthInputs StrengthTab::inputs() const
{
    StrengthInputs in;
    in.boxmass = ui_.StrengthEditMass->text();
    in.stackby = ui_.StrengthStackByHeight->isChecked() ? 1 : 0;
    in.stack = ui_.StrengthEditStack->text();
    in.stackheight = ui_.StrengthEditStackHeight->text();
    in.storagedays = ui_.StrengthEditDays->text();
    in.humidity = ui_.StrengthEditHumidity->text();
    in.stacking = ui_.StrengthCheckInterlocked->isChecked() ? 1 : 0;
    in.pallet = ui_.StrengthCheckPallet->isChecked() ? 1 : 0;
    in.thickness = ui_.StrengthEditThickness->text();
    return in;
}

void StrengthTab::setInputs(const StrengthInputs& in)
{
    const QSignalBlocker blockers[] = { QSignalBlocker(ui_.StrengthEditMass), QSignalBlocker(ui_.StrengthEditStack),
        QSignalBlocker(ui_.StrengthEditStackHeight), QSignalBlocker(ui_.StrengthEditDays),
        QSignalBlocker(ui_.StrengthEditHumidity), QSignalBlocker(ui_.StrengthStackByCount),
        QSignalBlocker(ui_.StrengthStackByHeight), QSignalBlocker(ui_.StrengthCheckInterlocked),
        QSignalBlocker(ui_.StrengthCheckPallet), QSignalBlocker(ui_.StrengthEditThickness) };
    ui_.StrengthEditMass->setText(in.boxmass);
    ui_.StrengthEditStack->setText(in.stack);
    ui_.StrengthEditStackHeight->setText(in.stackheight);
    ui_.StrengthEditDays->setText(in.storagedays);
    ui_.StrengthEditHumidity->setText(in.humidity);
    (in.stackby == 1 ? ui_.StrengthStackByHeight : ui_.StrengthStackByCount)->setChecked(true);
    ui_.StrengthCheckInterlocked->setChecked(in.stacking == 1);
    ui_.StrengthCheckPallet->setChecked(in.pallet == 1);
    ui_.StrengthEditThickness->setText(in.thickness);
}

void StrengthTab::refreshEctTable()
{
    const QFileInfo file(ectTablePath());
    FileStamp stamp;
    stamp.exists = file.exists();
    if (stamp.exists) {
        stamp.modified = file.lastModified();
        stamp.size = file.size();
    }
    if (tableStamp_ == stamp)
        return;
    tableStamp_ = stamp;
    const EctTableReading reading = readEctTable();
    table_ = reading.table;
    tableFromFile_ = reading.fromFile;
    tableMessage_ = reading.message;
}

void StrengthTab::update(bool inBox)
{
    refreshEctTable();
    result_ = checkStrength(box_(), inputs(), table_);
    show(result_);
    if (inBox && result_.message)
        platform().showMessage(*result_.message, MessageKind::Error);
}

void StrengthTab::show(const StrengthResult& r)
{
    const bool verdict = !r.message;
    const QString none = verdict ? QStringLiteral("—") : QString();
    ui_.StrengthMessage->setText(r.message.value_or(QString()));
    ui_.StrengthMessage->setVisible(!verdict);
    ui_.StrengthValueEct->setText(verdict ? formatGeneral(r.ect) : QString());
    // The built-in figures are typical ones: the tooltip says where the
    // plant's measured values go.
    const QString ectTip = (tableFromFile_ ? msg(MsgEctMeasuredTooltip) : msg(MsgEctTypicalTooltip))
                               .arg(QDir::toNativeSeparators(ectTablePath()));
    ui_.StrengthLabelEct->setToolTip(ectTip);
    ui_.StrengthValueEct->setToolTip(ectTip);
    ui_.StrengthEctProblem->setText(tableMessage_.value_or(QString()));
    ui_.StrengthEctProblem->setVisible(tableMessage_.has_value());
    ui_.StrengthValuePredicted->setText(verdict ? forceText(r.predicted) : QString());
    ui_.StrengthValueRequired->setText(verdict ? forceText(r.required) : QString());
    ui_.StrengthValueMargin->setText(verdict && r.margin ? QString::number(*r.margin, 'f', 2) : none);
    ui_.StrengthValueLoadRatio->setText(verdict && r.loadRatio ? QString::number(*r.loadRatio, 'f', 2) : none);
    ui_.StrengthHolds->setVisible(verdict && r.holds);
    ui_.StrengthFails->setVisible(verdict && !r.holds);

    // Only grades the price list prices compete; those that would hold
    // without a readable price are named.
    bool anyHolds = false;
    for (const GradeStrength& grade : r.grades)
        anyHolds = anyHolds || grade.holds;
    QString cheapest;
    if (verdict && r.cheapestGrade)
        cheapest = gradeItems()[*r.cheapestGrade] + QStringLiteral(" (") + r.grades[size_t(*r.cheapestGrade)].price.text
            + u')';
    ui_.StrengthValueCheapest->setText(cheapest);
    ui_.StrengthValueCheapest->setVisible(!cheapest.isEmpty());
    ui_.StrengthNoGrade->setVisible(verdict && !anyHolds);
    ui_.StrengthNoPrice->setVisible(verdict && anyHolds && !r.cheapestGrade);
    QStringList unpriced;
    if (verdict) {
        const auto names = [](const QList<int>& grades) {
            QStringList out;
            for (int g : grades)
                out.append(gradeItems()[g]);
            return out.join(QStringLiteral(", "));
        };
        if (r.priceListMessage)
            unpriced.append(msg(MsgStrengthPriceListUnread).arg(*r.priceListMessage));
        const QList<int> missing = r.unpricedHolding();
        if (!missing.isEmpty())
            unpriced.append(
                (missing.size() == 1 ? msg(MsgStrengthUnpricedOne) : msg(MsgStrengthUnpricedMany)).arg(names(missing)));
        for (int g : r.unreadableHolding())
            unpriced.append(msg(MsgStrengthPriceUnreadable).arg(gradeItems()[g], r.grades[size_t(g)].price.text));
    }
    ui_.StrengthUnpriced->setText(unpriced.join(QStringLiteral("; ")));
    ui_.StrengthUnpriced->setVisible(!unpriced.isEmpty());

    ui_.StrengthCautionThickness->setText(verdict ? thicknessCautionText(r.thickness, r.profile) : QString());
    ui_.StrengthCautionThickness->setVisible(verdict && r.cautions.thickness);
    ui_.StrengthCautionSquat->setVisible(verdict && r.cautions.squat);
    ui_.StrengthCautionTall->setVisible(verdict && r.cautions.tall);
    ui_.StrengthCautionStorage->setVisible(verdict && r.cautions.longStorage);
    for (QLabel* value : { ui_.StrengthValueEct, ui_.StrengthValuePredicted, ui_.StrengthValueRequired,
             ui_.StrengthValueMargin, ui_.StrengthValueLoadRatio, ui_.StrengthValueCheapest })
        value->adjustSize();
    stackNotes();
}

void StrengthTab::stackNotes()
{
    // From below the last result row to the foot of the tab; what does not
    // fit there scrolls.
    const int x = ui_.StrengthLabelMass->x();
    const int y = ui_.StrengthLabelCheapest->geometry().bottom() + 5;
    notes_->setGeometry(x, y, ui_.StrengthTab->width() - 2 * x, std::max(0, ui_.StrengthTab->height() - y - 2));
}

} // namespace kvorlan
