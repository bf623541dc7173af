#include "pallet/ui/palletizer_window.h"

#include "core/number_rules.h"
#include "drawing/painter_canvas.h"
#include "pallet/dimension_text.h"
#include "pallet/pack_calculation.h"
#include "pallet/pallet_calculation.h"
#include "pallet/pallet_scheme.h"
#include "pallet/palletize_ini.h"
#include "platform/ui/digits_only.h"
#include "platform/ui/run_handler.h"
#include "settings/data_folder.h"
#include "settings/message_table.h"
#include "ui_palletizer_window.h"

#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <atomic>

namespace kvorlan {
namespace {

QString settingsPath() { return writableProgramDirFile(QString::fromLatin1(kPalletizeIniName)); }

} // namespace

// What a running search needs and gives back: the calculation it improves,
// the flag that stops it, and what to do with its result.
struct TSDIAppForm::LayerSearch {
    PalletCalculation shown; // the two-block calculation on screen meanwhile
    QString packsText; // MaskEdit13 when the calculation ran
    QString lengthUnit; // the overhang lines' unit word then
    bool copyWhenFound = false; // the scheme goes to the clipboard (N3, N14, showing)
    std::atomic<bool> cancel { false };
};

TSDIAppForm::TSDIAppForm(QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::TSDIAppForm>())
{
    ui_->setupUi(this);
    QFont system;
    system.setFamilies({ QStringLiteral("System"), QStringLiteral("DejaVu Sans Condensed") });
    system.setPixelSize(13);
    setFont(system);
    fitCaptions();
    // The client area can grow beyond its 983 x 564, not shrink below it.
    ui_->FormLayout->setSizeConstraint(QLayout::SetMinimumSize);
    ui_->ClientArea->installEventFilter(this);

    edits_ = { ui_->MaskEdit1, ui_->MaskEdit2, ui_->MaskEdit3, ui_->MaskEdit4, ui_->MaskEdit5, ui_->MaskEdit6,
        ui_->MaskEdit7, ui_->MaskEdit8, ui_->MaskEdit9, ui_->MaskEdit10, ui_->MaskEdit11, ui_->MaskEdit12,
        ui_->MaskEdit13, ui_->MaskEdit14 };
    for (size_t i = 0; i < edits_.size(); ++i)
        builtInTexts_[i] = edits_[i]->text();
    for (int i = 0; i < ui_->ComboBox1->count(); ++i)
        builtInProfiles_.append(ui_->ComboBox1->itemText(i));

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu_->addActions({ ui_->N3, ui_->N14, ui_->N1, ui_->N13, ui_->N2 });

    mainMenu_ = new QMenuBar(this);
    mainMenu_->setObjectName(QStringLiteral("MainMenu1"));
    auto* input = new QMenu(this);
    input->addActions({ ui_->N4, ui_->N15, ui_->N10, ui_->N16, ui_->N17 });
    ui_->N5->setMenu(input);
    // "Расчет" holds the calculation and the program's own choice of how to
    // calculate: the search for a better layer.
    auto* calculation = new QMenu(this);
    calculation->addAction(ui_->N6);
    calculation->addSeparator();
    calculation->addAction(ui_->N18);
    ui_->N19->setMenu(calculation);
    auto* output = new QMenu(this);
    output->addActions({ ui_->N11, ui_->N12 });
    ui_->N7->setMenu(output);
    mainMenu_->addActions({ ui_->N5, ui_->N19, ui_->N7, ui_->N8, ui_->N9 });
    ui_->FormLayout->setMenuBar(mainMenu_);

    connect(ui_->N3, &QAction::triggered, this, &TSDIAppForm::N3Click);
    connect(ui_->N4, &QAction::triggered, this, &TSDIAppForm::N3Click);
    connect(ui_->N14, &QAction::triggered, this, &TSDIAppForm::N14Click);
    connect(ui_->N15, &QAction::triggered, this, &TSDIAppForm::N14Click);
    connect(ui_->N1, &QAction::triggered, this, &TSDIAppForm::N1Click);
    connect(ui_->N10, &QAction::triggered, this, &TSDIAppForm::N1Click);
    connect(ui_->N13, &QAction::triggered, this, &TSDIAppForm::N13Click);
    connect(ui_->N16, &QAction::triggered, this, &TSDIAppForm::N13Click);
    connect(ui_->N17, &QAction::triggered, this, &TSDIAppForm::Button2Click);
    connect(ui_->N6, &QAction::triggered, this, &TSDIAppForm::Button1Click);
    connect(ui_->N2, &QAction::triggered, this, &TSDIAppForm::N2Click);
    connect(ui_->N8, &QAction::triggered, this, &TSDIAppForm::N8Click);
    connect(ui_->N9, &QAction::triggered, this, &TSDIAppForm::N9Click);
    // N12 and N18 are checkable: the menu toggles their marks itself. N11 has
    // no action.

    connect(ui_->Button1, &QPushButton::clicked, this, &TSDIAppForm::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TSDIAppForm::Button2Click);
    for (QLineEdit* edit : { ui_->MaskEdit1, ui_->MaskEdit2, ui_->MaskEdit3 })
        connect(edit, &QLineEdit::textChanged, this, &TSDIAppForm::MaskEdit3Change);

    // Only digits can be typed into the fourteen fields (a paste stays as
    // pasted); F1 typed into a field stays there.
    for (QLineEdit* edit : edits_) {
        DigitsOnly::apply(edit);
        edit->installEventFilter(this);
    }
    ui_->ComboBox1->installEventFilter(this);
    ui_->Image2->installEventFilter(this);

    // The window's own menu, also in place of the edit menu of every field
    // but the pallet's three.
    const auto popUp = [this](QWidget* owner) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
            [this, owner](const QPoint& at) { popupMenu_->popup(owner->mapToGlobal(at)); });
    };
    popUp(this);
    for (QLineEdit* edit : edits_)
        if (edit != ui_->MaskEdit4 && edit != ui_->MaskEdit5 && edit != ui_->MaskEdit6)
            popUp(edit);
}

TSDIAppForm::~TSDIAppForm() { stopLayerSearch(); }

// Captions take the width of their text.
void TSDIAppForm::fitCaptions()
{
    for (QLabel* caption :
        { ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label18, ui_->Label4, ui_->Label5, ui_->Label6, ui_->Label7,
            ui_->Label8, ui_->Label13, ui_->Label14, ui_->Label15, ui_->Label20, ui_->Label17, ui_->Label16 })
        caption->adjustSize();
}

void TSDIAppForm::rebuild()
{
    stopLayerSearch();
    // Captions and menu items of the form.
    ui_->retranslateUi(this);
    fitCaptions();
    // Every field, the profile list, the check box and the marks as created.
    for (size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->setText(builtInTexts_[i]);
    ui_->ComboBox1->clear();
    ui_->ComboBox1->addItems(builtInProfiles_);
    ui_->ComboBox1->setCurrentIndex(0);
    ui_->CheckBox1->setChecked(false);
    ui_->N12->setChecked(true);
    ui_->N18->setChecked(false);
    for (QLabel* result : { ui_->Label10, ui_->Label11, ui_->Label12, ui_->Label19, ui_->Label21 })
        result->setVisible(false);
    scheme_ = QImage();
    lastCalculation_.reset();
    ui_->Image2->clear();
    // "Расчет" as created; the next showing enables it by the pack fields.
    ui_->Button1->setEnabled(true);
    ui_->N6->setEnabled(true);
    // The size it was first shown at, its scheme back in place (a window never
    // shown has kept it).
    if (createdSize_.isValid())
        resize(createdSize_);
}

QLineEdit* TSDIAppForm::maskEdit(int n) const { return n >= 1 && n <= 14 ? edits_[size_t(n - 1)] : nullptr; }

QComboBox* TSDIAppForm::profileBox() const { return ui_->ComboBox1; }

void TSDIAppForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!createdSize_.isValid())
        createdSize_ = size();
    if (!event->spontaneous())
        FormShow();
}

void TSDIAppForm::done(int result)
{
    // Closing ends a running search: what the window shows stays.
    if (searching()) {
        stopLayerSearch();
        ui_->Label21->setText(msg(MsgLayerSearchCancelled));
    }
    FormClose();
    QDialog::done(result);
}

void TSDIAppForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        N8Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSDIAppForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into a focused field do not reach the window's key handler:
    // F1 there opens no help.
    if (event->type() == QEvent::KeyPress && watched != ui_->Image2 && watched != ui_->ClientArea
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
        return true;
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui_->Image2) {
        Image2DblClick();
        return true;
    }
    if (event->type() == QEvent::Resize && watched == ui_->ClientArea)
        followAnchors();
    return QDialog::eventFilter(watched, event);
}

void TSDIAppForm::followAnchors()
{
    // Image1 is aligned to the left edge: it keeps its width and takes the
    // whole height. Image2 is anchored top, right and bottom: it keeps its
    // width, follows the right edge and grows downward.
    const QSize area = ui_->ClientArea->size();
    ui_->Image1->setGeometry(0, 0, 569, area.height());
    ui_->Image2->setGeometry(area.width() - 417, 0, 417, area.height());
}

bool TSDIAppForm::MaskEdit2KeyPress(QChar typed)
{
    // Control characters (backspace, the editing shortcuts) pass; every
    // printable character but a digit is discarded.
    return !typed.isPrint() || !DigitsOnly::digitsOf(typed).isEmpty();
}

void TSDIAppForm::FormShow()
{
    runHandler([this] { formShow(); });
}
void TSDIAppForm::FormClose()
{
    runHandler([this] { writeSettingsFile(); });
}
void TSDIAppForm::MaskEdit3Change() { enableCalculation(); }
void TSDIAppForm::Button1Click()
{
    runHandler([this] { calculatePallet(); });
}
void TSDIAppForm::Button2Click()
{
    runHandler([this] { calculatePack(); });
}
void TSDIAppForm::N1Click()
{
    runHandler([this] { pasteDimensions(1); });
}
void TSDIAppForm::N13Click()
{
    runHandler([this] { pasteDimensions(9); });
}
void TSDIAppForm::N2Click() { copySchemeToClipboard(); }
void TSDIAppForm::Image2DblClick() { copySchemeToClipboard(); }
void TSDIAppForm::N12Click() { ui_->N12->toggle(); }
void TSDIAppForm::N8Click() { platform().openDocument(programDirFile(QStringLiteral("guide.docx"))); }
void TSDIAppForm::N9Click() { close(); }

void TSDIAppForm::N3Click()
{
    runHandler([this] {
        pasteDimensions(1);
        calculatePallet();
        copySchemeToClipboard();
        if (search_)
            search_->copyWhenFound = true;
    });
}

void TSDIAppForm::N14Click()
{
    runHandler([this] {
        pasteDimensions(9);
        calculatePack();
        calculatePallet();
        copySchemeToClipboard();
        if (search_)
            search_->copyWhenFound = true;
    });
}

void TSDIAppForm::enableCalculation()
{
    const bool given
        = !ui_->MaskEdit1->text().isEmpty() && !ui_->MaskEdit2->text().isEmpty() && !ui_->MaskEdit3->text().isEmpty();
    ui_->Button1->setEnabled(given);
    ui_->N6->setEnabled(given);
}

bool TSDIAppForm::packIsGiven() const
{
    if (ui_->MaskEdit1->text().isEmpty() || ui_->MaskEdit2->text().isEmpty() || ui_->MaskEdit3->text().isEmpty())
        return false;
    // The sign of the product, without multiplying three 32-bit values.
    int negatives = 0;
    for (QLineEdit* edit : { ui_->MaskEdit1, ui_->MaskEdit2, ui_->MaskEdit3 }) {
        const std::int32_t v = readWholeNumber(edit->text());
        if (v == 0)
            return false;
        negatives += v < 0;
    }
    return negatives % 2 == 0;
}

void TSDIAppForm::formShow()
{
    enableCalculation();
    if (!arguments_.isEmpty()) {
        const auto pack = ParseDimensionText(arguments_);
        for (int i = 0; i < 3; ++i)
            edits_[size_t(i)]->setText(pack[size_t(i)]);
    }
    calculatePack();
    if (packIsGiven()) {
        calculatePallet();
        copySchemeToClipboard();
        if (search_)
            search_->copyWhenFound = true;
    }
    // Read last, so the file's values count from the next calculation on.
    readSettingsFile();
}

void TSDIAppForm::readSettingsFile()
{
    const auto file = ProfileFile::load(settingsPath());
    if (!file)
        return;
    const PalletizerSettings s = readPalletizerSettings(*file);
    ui_->MaskEdit4->setText(s.palletLength);
    ui_->MaskEdit5->setText(s.palletWidth);
    ui_->MaskEdit6->setText(s.maxHeight);
    ui_->CheckBox1->setChecked(s.includePallet);
    ui_->MaskEdit7->setText(s.overhangLength);
    ui_->MaskEdit8->setText(s.overhangWidth);
    ui_->ComboBox1->setEditText(s.profile);
    ui_->MaskEdit14->setText(s.boxCount);
    ui_->N12->setChecked(s.addText);
    ui_->N18->setChecked(s.bestPattern);
    ui_->MaskEdit13->setText(s.packCount);
    ui_->MaskEdit12->setText(s.boxesPerPack);
}

void TSDIAppForm::writeSettingsFile()
{
    const QString path = settingsPath();
    auto file = ProfileFile::load(path);
    if (!file)
        return;
    PalletizerSettings s;
    s.palletLength = ui_->MaskEdit4->text();
    s.palletWidth = ui_->MaskEdit5->text();
    s.maxHeight = ui_->MaskEdit6->text();
    s.includePallet = ui_->CheckBox1->isChecked();
    s.overhangLength = ui_->MaskEdit7->text();
    s.overhangWidth = ui_->MaskEdit8->text();
    s.profile = ui_->ComboBox1->currentText();
    s.boxCount = ui_->MaskEdit14->text();
    s.addText = ui_->N12->isChecked();
    s.bestPattern = ui_->N18->isChecked();
    s.packCount = ui_->MaskEdit13->text();
    s.boxesPerPack = ui_->MaskEdit12->text();
    writePalletizerSettings(*file, s);
    QString error;
    if (!file->save(path, &error))
        throw ioFailure(msg(MsgPalletFileNotWritten).arg(QDir::toNativeSeparators(path), error));
}

void TSDIAppForm::pasteDimensions(int firstField)
{
    const QString text = platform().clipboardText();
    if (text.isEmpty()) {
        platform().showMessage(msg(49));
        return;
    }
    const auto fields = ParseDimensionText({ text });
    for (int i = 0; i < 3; ++i)
        edits_[size_t(firstField - 1 + i)]->setText(fields[size_t(i)]);
}

void TSDIAppForm::calculatePack()
{
    PackFieldTexts in;
    in.boxLength = ui_->MaskEdit9->text();
    in.boxWidth = ui_->MaskEdit10->text();
    in.boxHeight = ui_->MaskEdit11->text();
    in.profile = ui_->ComboBox1->currentText();
    in.boxesPerPack = ui_->MaskEdit12->text();
    in.boxes = ui_->MaskEdit14->text();
    const PackResults r = kvorlan::calculatePack(in);
    if (r.packLength)
        ui_->MaskEdit1->setText(*r.packLength);
    if (r.packWidth)
        ui_->MaskEdit2->setText(*r.packWidth);
    if (r.packHeight)
        ui_->MaskEdit3->setText(*r.packHeight);
    if (r.packs)
        ui_->MaskEdit13->setText(*r.packs);
    if (r.message)
        throw conversionFailure(*r.message);
}

void TSDIAppForm::calculatePallet()
{
    // A new calculation ends the search of the previous one.
    stopLayerSearch();
    PalletFieldTexts in;
    in.packLength = ui_->MaskEdit1->text();
    in.packWidth = ui_->MaskEdit2->text();
    in.packHeight = ui_->MaskEdit3->text();
    in.palletLength = ui_->MaskEdit4->text();
    in.palletWidth = ui_->MaskEdit5->text();
    in.maxHeight = ui_->MaskEdit6->text();
    in.includePallet = ui_->CheckBox1->isChecked();
    in.overhangLengthMax = ui_->MaskEdit7->text();
    in.overhangWidthMax = ui_->MaskEdit8->text();
    in.packs = ui_->MaskEdit13->text();
    in.lengthUnit = unitWordOf(ui_->Label7->text());
    // The two-block result at once; the better layer, when asked for, from
    // a search that runs meanwhile.
    const PalletCalculation r = kvorlan::calculatePallet(in);
    if (r.plan) {
        lastCalculation_ = Calculation{in, r, ui_->MaskEdit9->text(), ui_->MaskEdit10->text(), ui_->MaskEdit11->text()};
        // The better layer, when it is searched for, replaces the result below.
        lastCalculation_->fields.bestPattern = ui_->N18->isChecked();
    }
    if (r.started) {
        scheme_ = blankPicture(ui_->Image2->width(), ui_->Image2->height());
        ui_->Image2->setPixmap(QPixmap::fromImage(scheme_));
    }
    if (r.plan && r.plan->exchanged) {
        const QString length = ui_->MaskEdit4->text();
        ui_->MaskEdit4->setText(ui_->MaskEdit5->text());
        ui_->MaskEdit5->setText(length);
        const QString overhangLength = ui_->MaskEdit7->text();
        ui_->MaskEdit7->setText(ui_->MaskEdit8->text());
        ui_->MaskEdit8->setText(overhangLength);
    }
    showCalculation(r);
    if (r.plan) {
        const bool better = ui_->N18->isChecked() && !r.message;
        ui_->Label21->setVisible(better);
        if (better) {
            ui_->Label21->setText(msg(MsgLayerSearchRunning));
            startLayerSearch(r, false);
        }
    }
    if (r.message)
        throw conversionFailure(*r.message);
}

// The scheme and the result lines of a calculation (Label21 aside).
void TSDIAppForm::showCalculation(const PalletCalculation& r)
{
    if (r.plan) {
        // A calculation that stopped at the pallet-count line ends before the
        // lines are written onto the scheme.
        const QStringList lines = ui_->N12->isChecked() && !r.message ? r.schemeLines() : QStringList();
        scheme_ = palletSchemePicture(*r.plan, r.inputs.packLength, r.inputs.packWidth, r.inputs.packHeight, lines,
            SchemeDetail::Bounded, ui_->Image2->size());
        ui_->Image2->setPixmap(QPixmap::fromImage(scheme_));
    }
    const std::pair<QLabel*, const std::optional<QString>*> lines[]
        = { { ui_->Label10, &r.label10 }, { ui_->Label11, &r.label11 }, { ui_->Label12, &r.label12 } };
    for (const auto& [label, text] : lines)
        if (*text) {
            label->setText(**text);
            label->setVisible(true);
        }
    if (r.plan) {
        ui_->Label19->setVisible(r.label19.has_value());
        if (r.label19)
            ui_->Label19->setText(*r.label19);
    }
}

void TSDIAppForm::startLayerSearch(const PalletCalculation& shown, bool copyWhenFound)
{
    auto search = std::make_shared<LayerSearch>();
    search->shown = shown;
    search->packsText = ui_->MaskEdit13->text();
    search->lengthUnit = unitWordOf(ui_->Label7->text());
    search->copyWhenFound = copyWhenFound;
    search_ = search;
    const PalletPlan& plan = *shown.plan;
    const double X = plan.effectiveLength, Y = plan.effectiveWidth;
    const auto a = std::int64_t(shown.inputs.packLength), b = std::int64_t(shown.inputs.packWidth);
    // The thread holds the search's state, not the window: the window waits
    // for it before it goes (stopLayerSearch), and a result that arrives for a
    // window already gone is dropped by Qt with its receiver.
    searchThread_.reset(QThread::create([this, search, X, Y, a, b] {
        BestLayerLimits limits;
        limits.cancel = &search->cancel;
        BestLayer layer = FindBestLayer(X, Y, a, b, limits);
        QMetaObject::invokeMethod(
            this, [this, search, layer = std::move(layer)] { showFoundLayer(search, layer); }, Qt::QueuedConnection);
    }));
    searchThread_->start();
}

void TSDIAppForm::stopLayerSearch()
{
    if (search_)
        search_->cancel = true;
    if (searchThread_) {
        searchThread_->wait();
        searchThread_.reset();
    }
    search_.reset();
}

void TSDIAppForm::showFoundLayer(const std::shared_ptr<LayerSearch>& search, const BestLayer& layer)
{
    // A search cancelled, or replaced by a newer calculation, shows nothing.
    if (search != search_ || layer.stop == BestLayerStop::Cancelled)
        return;
    stopLayerSearch();
    runHandler([&] {
        PalletCalculation r = search->shown;
        takeBestLayer(*r.plan, layer, r.inputs.packHeight);
        r.bestLayer = layer;
        r.bestLine = bestLayerLine(layer);
        setResultLines(r, search->packsText, search->lengthUnit);
        showCalculation(r);
        if (lastCalculation_)
            lastCalculation_->result = r;
        ui_->Label21->setText(*r.bestLine);
        ui_->Label21->setVisible(true);
        if (search->copyWhenFound)
            copySchemeToClipboard();
    });
}

void TSDIAppForm::copySchemeToClipboard()
{
    if (!scheme_.isNull())
        platform().setClipboardImage(scheme_);
}

} // namespace kvorlan
