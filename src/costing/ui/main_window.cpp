#include "costing/ui/main_window.h"

#include "costing/board_choices.h"
#include "costing/price_list.h"
#include "drawing/blank_dxf.h"
#include "drawing/order_documents.h"
#include "drawing/painter_canvas.h"
#include "drawing/picture_hooks.h"
#include "packing/ui/packing_window.h"
#include "pallet/palletize_ini.h"
#include "platform/text_file.h"
#include "platform/ui/run_handler.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/up_down.h"
#include "settings/data_folder.h"
#include "settings/language_file.h"
#include "settings/message_table.h"
#include "settings/network_date.h"
#include "settings/program_update.h"
#include "settings/settings_file.h"
#include "settings/update_reply.h"
#include "strength/ui/strength_tab.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QThread>
#include <mutex>

namespace kvorlan {

// The window the date's thread hands its result to, while there is one.
struct TForm1::DateRelay {
    std::mutex mutex;
    TForm1* form = nullptr;
};

// What the calculation asks of the window while it runs.
class TForm1::Hooks : public PictureHooks {
public:
    explicit Hooks(TForm1& form) : PictureHooks(form.ui_->Image1->size()), form_(form) {}

    bool drew = false;

    void switchToSheet(CostInputs& inputs) override
    {
        const QSignalBlocker block(form_.ui_->ComboBox1);
        form_.ui_->ComboBox1->setCurrentIndex(int(ProductKind::Sheet));
        form_.ComboBox1Change();
        inputs = form_.gatherInputs();
    }
    void drawBox(const BoxBlank& blank) override
    {
        PictureHooks::drawBox(blank);
        drew = true;
    }
    void drawSheet(long double L, long double B) override
    {
        PictureHooks::drawSheet(L, B);
        drew = true;
    }

protected:
    void restoreWindow() override { form_.showNormal(); }

private:
    TForm1& form_;
};

TForm1::TForm1(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm1>())
{
    ui_->setupUi(this);
    // Tahoma 11 px; where it is missing, a narrowed sans face keeps the
    // captions within their columns.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    if (!QFontInfo(font).exactMatch())
        font.setStretch(QFont::SemiCondensed);
    setFont(font);
    autoSizeLabels();
    resize(1171, 714);

    // Ten tabs do not fit the 541 px of the tab control with room around their
    // captions: they keep readable padding, and scroll buttons reach the rest.
    QTabBar* tabBar = ui_->PageControl1->tabBar();
    tabBar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 8px; }"));
    tabBar->setUsesScrollButtons(true);
    tabBar->setElideMode(Qt::ElideNone);
    tabBar->setExpanding(false);
    ui_->ComboBox1->addItems(kindItems());
    ui_->ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ui_->ComboBox1->setCurrentIndex(-1);
    ui_->ComboBox1->setEditText(msg(2));

    ui_->RadioGroup1->setItems(profileItems());
    ui_->RadioGroup2->setItems(gradeItems());
    ui_->RadioGroup3->setItems(layerItems());
    ui_->RadioGroup4->setItems(rollKindItems());
    ui_->RadioGroup5->setItems(rollLengthItems());
    for (RadioGroup* g : {ui_->RadioGroup1, ui_->RadioGroup2, ui_->RadioGroup3, ui_->RadioGroup4, ui_->RadioGroup5})
        g->setItemIndexSilently(0);

    ui_->UpDown1->setBuddy(ui_->Edit15);
    ui_->UpDown1->setRange(0, 100);
    ui_->UpDown1->setPosition(0);

    picture_ = blankPicture(ui_->Image1->width(), ui_->Image1->height());
    showPicture();

    connect(ui_->Button1, &QPushButton::clicked, this, [this] { runHandler([this] { Button1Click(); }); });
    connect(ui_->Button2, &QPushButton::clicked, this, [this] { runHandler([this] { Button2Click(); }); });
    connect(ui_->Button3, &QPushButton::clicked, this, [this] { runHandler([this] { Button3Click(); }); });
    connect(ui_->Button4, &QPushButton::clicked, this, [this] { runHandler([this] { Button4Click(); }); });
    connect(ui_->Button5, &QPushButton::clicked, this, [this] { runHandler([this] { Button5Click(); }); });
    connect(ui_->Button8, &QPushButton::clicked, this, [this] { runHandler([this] { Button8Click(); }); });
    ui_->Button8->setEnabled(false);
    connect(ui_->SaveQuoteButton, &QPushButton::clicked, this, [this] {
        runHandler([this] {
            if (journalActions_.save)
                journalActions_.save();
        });
    });
    connect(ui_->JournalButton, &QPushButton::clicked, this, [this] {
        runHandler([this] {
            if (journalActions_.open)
                journalActions_.open();
        });
    });
    setJournalActions({}, QString());
    journalNoteTimer_.setSingleShot(true);
    journalNoteTimer_.setInterval(8000);
    connect(&journalNoteTimer_, &QTimer::timeout, ui_->JournalStatusLabel, &QWidget::hide);
    ui_->JournalStatusLabel->setStyleSheet(QStringLiteral("color: rgb(0, 110, 0);"));
    connect(ui_->Button7, &QPushButton::clicked, this, [this] { runHandler([this] { Label61DblClick(); }); });
    ui_->Label61->installEventFilter(this);
    connect(ui_->Button6, &QPushButton::clicked, this, [this] { runHandler([this] { Button6Click(); }); });
    connect(ui_->ComboBox1, &QComboBox::activated, this, [this] { runHandler([this] { ComboBox1Change(); }); });
    connect(ui_->ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing into the list leaves no kind selected.
        {
            const QSignalBlocker block(ui_->ComboBox1);
            ui_->ComboBox1->setCurrentIndex(-1);
            ui_->ComboBox1->setEditText(text);
        }
        runHandler([this] { ComboBox1Change(); });
    });
    connect(ui_->RadioGroup1, &RadioGroup::selectionChanged, this, [this] { runHandler([this] { RadioGroup1Click(); }); });
    connect(ui_->RadioGroup2, &RadioGroup::selectionChanged, this, [this] { runHandler([this] { RadioGroup2Click(); }); });
    connect(ui_->RadioGroup3, &RadioGroup::selectionChanged, this, [this] { runHandler([this] { RadioGroup3Click(); }); });
    connect(ui_->RadioGroup4, &RadioGroup::selectionChanged, this, [this] { runHandler([this] { RadioGroup4Click(); }); });
    connect(ui_->RadioGroup5, &RadioGroup::selectionChanged, this, [this] { runHandler([this] { RadioGroup4Click(); }); });

    strength_ = std::make_unique<StrengthTab>(*ui_, [this] { return gatherInputs(); });
    // Beside the download's progress bar while an update downloads.
    cancelDownload_ = new QPushButton(msg(MsgUpdateCancel), this);
    cancelDownload_->setObjectName(QStringLiteral("CancelDownloadButton"));
    cancelDownload_->setAutoDefault(false);
    cancelDownload_->hide();
    connect(cancelDownload_, &QPushButton::clicked, this, [this] {
        if (const auto cancel = cancelDownloadAction_)
            cancel();
    });

    // The notice in the bar's place while start-up checks for an update.
    startupStatus_ = new QLabel(this);
    startupStatus_->setObjectName(QStringLiteral("StartupStatusLabel"));
    startupStatus_->hide();
    dateRelay_ = std::make_shared<DateRelay>();
    dateRelay_->form = this;

    connectLanguageList();
    setUpAnchors();
    downloadBar_ = ui_->ProgressBar1->geometry();
}

TForm1::~TForm1()
{
    const std::lock_guard lock(dateRelay_->mutex);
    dateRelay_->form = nullptr;
}

CostInputs TForm1::gatherInputs()
{
    CostInputs in;
    in.type = ui_->ComboBox1->currentIndex();
    in.length = ui_->Edit1->text();
    in.width = ui_->Edit2->text();
    in.height = ui_->Edit3->text();
    in.heightShown = !ui_->Edit3->isHidden();
    in.gofr = ui_->Edit4->text();
    in.clapan = ui_->Edit5->text();
    in.format = ui_->Edit6->text();
    in.price = ui_->Edit7->text();
    in.prnform = ui_->Edit8->text();
    in.prn = ui_->Edit14->text();
    in.prnsqr = ui_->Edit12->text();
    in.stamp = ui_->Edit16->text();
    in.numitems = ui_->UpDown1->position();
    in.cutout = ui_->Edit17->text();
    in.delivery = ui_->Edit9->text();
    in.packing = ui_->Edit11->text();
    in.order = ui_->Edit10->text();
    in.billetlmin = ui_->Edit21->text();
    in.billetlmax = ui_->Edit26->text();
    in.billetbmin = ui_->Edit22->text();
    in.billetbmax = ui_->Edit27->text();
    in.lmin = ui_->Edit23->text();
    in.lmax = ui_->Edit28->text();
    in.bmin = ui_->Edit24->text();
    in.bmax = ui_->Edit29->text();
    in.valvedistmin = ui_->Edit25->text();
    in.valvedistmax = ui_->Edit30->text();
    in.profile = ui_->RadioGroup1->itemIndex();
    in.grade = ui_->RadioGroup2->itemIndex();
    in.layers = ui_->RadioGroup3->itemIndex();
    in.rollKind = ui_->RadioGroup4->itemIndex();
    in.rollLength = ui_->RadioGroup5->itemIndex();
    in.deliveryAddress = ui_->Edit18->text();
    in.city = ui_->Edit20->text();
    in.chartNumber = ui_->Edit19->text();
    return in;
}

void TForm1::setInputs(const CostInputs& in)
{
    {
        const QSignalBlocker block(ui_->ComboBox1);
        ui_->ComboBox1->setCurrentIndex(in.type >= 0 && in.type <= 2 ? in.type : -1);
        if (in.type < 0 || in.type > 2)
            ui_->ComboBox1->setEditText(msg(2));
    }
    ui_->Edit1->setText(in.length);
    ui_->Edit2->setText(in.width);
    ui_->Edit3->setText(in.height);
    ui_->Edit4->setText(in.gofr);
    ui_->Edit5->setText(in.clapan);
    ui_->Edit6->setText(in.format);
    ui_->Edit7->setText(in.price);
    ui_->Edit8->setText(in.prnform);
    ui_->Edit14->setText(in.prn);
    ui_->Edit12->setText(in.prnsqr);
    ui_->Edit16->setText(in.stamp);
    ui_->UpDown1->setPosition(in.numitems);
    ui_->Edit17->setText(in.cutout);
    ui_->Edit9->setText(in.delivery);
    ui_->Edit11->setText(in.packing);
    ui_->Edit10->setText(in.order);
    ui_->Edit21->setText(in.billetlmin);
    ui_->Edit26->setText(in.billetlmax);
    ui_->Edit22->setText(in.billetbmin);
    ui_->Edit27->setText(in.billetbmax);
    ui_->Edit23->setText(in.lmin);
    ui_->Edit28->setText(in.lmax);
    ui_->Edit24->setText(in.bmin);
    ui_->Edit29->setText(in.bmax);
    ui_->Edit25->setText(in.valvedistmin);
    ui_->Edit30->setText(in.valvedistmax);
    ui_->RadioGroup1->setItemIndexSilently(in.profile);
    ui_->RadioGroup2->setItemIndexSilently(in.grade);
    ui_->RadioGroup3->setItemIndexSilently(in.layers);
    ui_->RadioGroup4->setItemIndexSilently(in.rollKind);
    ui_->RadioGroup5->setItemIndexSilently(in.rollLength);
    ui_->Edit18->setText(in.deliveryAddress);
    ui_->Edit20->setText(in.city);
    ui_->Edit19->setText(in.chartNumber);
}

void TForm1::Button1Click()
{
    Hooks hooks(*this);
    const CostResults results = calculateCost(gatherInputs(), hooks);
    if (hooks.drew) {
        picture_ = hooks.picture();
        lastDrawn_ = hooks.lastDrawn();
        showPicture();
        // Drawn in a maximised window that the drawing has just restored: the
        // picture that stays is the one for the restored size.
        fitPictureToImage();
    }
    // The DXF button offers the blank the picture shows now.
    lastBlank_ = hooks.drew ? hooks.lastBlank() : std::nullopt;
    ui_->Button8->setEnabled(lastBlank_.has_value());
    // A calculation that ran to its end is a quote for the journal: the
    // inputs as it leaves them (the kind may have switched) and its results.
    lastCalculation_.reset();
    lastCalculationSaved_ = false;
    if (!results.message)
        lastCalculation_ = CalculationSnapshot{gatherInputs(), results};
    updateJournalButtons();
    applyResults(results);
    // The strength of the box as it now stands; its message goes into a box
    // only when the tab is in front and the calculation showed none.
    strength_->update(ui_->PageControl1->currentWidget() == ui_->StrengthTab && !results.message);
}

void TForm1::setJournalActions(JournalActions actions, const QString& unavailableReason)
{
    journalActions_ = std::move(actions);
    journalReason_ = unavailableReason;
    updateJournalButtons();
}

void TForm1::updateJournalButtons()
{
    const bool canSave = static_cast<bool>(journalActions_.save);
    ui_->SaveQuoteButton->setEnabled(canSave && lastCalculation_ && !lastCalculationSaved_);
    ui_->SaveQuoteButton->setToolTip(canSave ? QString() : journalReason_);
    ui_->JournalButton->setEnabled(static_cast<bool>(journalActions_.open));
    ui_->JournalButton->setToolTip(journalActions_.open ? QString() : journalReason_);
}

void TForm1::markCalculationSaved()
{
    lastCalculationSaved_ = true;
    updateJournalButtons();
}

void TForm1::showJournalNote(const QString& text)
{
    journalNote_ = text;
    fitJournalNote();
    ui_->JournalStatusLabel->show();
    journalNoteTimer_.start();
}

void TForm1::fitJournalNote()
{
    QLabel* note = ui_->JournalStatusLabel;
    constexpr int Margin = 8;
    const int room = std::max(0, width() - note->x() - Margin);
    QString line = journalNote_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = note->fontMetrics().elidedText(line, Qt::ElideRight, room);
    note->setText(shown);
    note->setToolTip(shown == line ? QString() : journalNote_);
    note->adjustSize();
}

void TForm1::restoreInputs(const CostInputs& inputs)
{
    // The kind's layout and captions without its board handlers, which
    // would fetch a price and align the grade: the texts stay as saved.
    setInputs(inputs);
    showKind(false);
    setInputs(inputs);
    ui_->Edit3->setVisible(inputs.heightShown);
    ui_->Label3->setVisible(inputs.heightShown);
    lastCalculation_.reset();
    updateJournalButtons();
}

void TForm1::applyResults(const CostResults& r)
{
    const std::array<QLabel*, 15> labels = {ui_->Label41, ui_->Label43, ui_->Label15, ui_->Label16, ui_->Label17,
                                            ui_->Label39, ui_->Label55, ui_->Label50, ui_->Label24, ui_->Label26,
                                            ui_->Label28, ui_->Label30, ui_->Label32, ui_->Label34, ui_->Label47};
    for (size_t i = 0; i < labels.size(); ++i)
        if (const auto& text = r.*resultFields()[i].member)
            labels[i]->setText(*text);
    const std::array<QLabel*, CostResults::WarningCount> warnings = {ui_->Label10, ui_->Label8, ui_->Label9,
                                                                     ui_->Label7, ui_->Label11};
    for (int w = 0; w < CostResults::WarningCount; ++w)
        if (r.warnings[w])
            warnings[w]->setVisible(*r.warnings[w]);
    if (r.dieRunsShown) {
        ui_->Label49->setVisible(*r.dieRunsShown);
        ui_->Label50->setVisible(*r.dieRunsShown);
    }
    if (r.totalCaption)
        ui_->Label31->setText(*r.totalCaption);
    autoSizeLabels();
    if (r.message) {
        platform().showMessage(*r.message, r.messageIsError ? MessageKind::Error : MessageKind::Information);
        // The order is asked for: what is typed next replaces the old quantity.
        if (r.focusOrder) {
            ui_->Edit10->setFocus();
            ui_->Edit10->selectAll();
        }
    }
}

// Labels take the width of their text, as the captions and results change.
void TForm1::autoSizeLabels()
{
    for (QLabel* label : findChildren<QLabel*>())
        if (label != ui_->Image1)
            label->adjustSize();
}

void TForm1::showPicture() { ui_->Image1->setPixmap(QPixmap::fromImage(picture_)); }

// A picture larger than Image1 would be cut off on screen and in both
// documents: the last blank is drawn again for Image1's size, with no new
// calculation and no message.
void TForm1::fitPictureToImage()
{
    const QSize size = ui_->Image1->size();
    if (picture_.width() <= size.width() && picture_.height() <= size.height())
        return;
    picture_ = lastDrawn_ ? PictureHooks::redrawn(*lastDrawn_, size) : blankPicture(size.width(), size.height());
    showPicture();
}

void TForm1::Button2Click()
{
    PriceChoice choice;
    choice.roll = !ui_->RadioGroup4->isHidden();
    if (choice.roll) {
        choice.first = ui_->RadioGroup4->itemText();
        choice.second = ui_->RadioGroup5->itemText();
    } else {
        choice.first = ui_->RadioGroup1->itemText();
        choice.second = ui_->RadioGroup2->itemText();
    }
    savePrice(choice, ui_->Edit7->text());
}

void TForm1::Button3Click()
{
    if (openPacking_)
        openPacking_();
}

QString TForm1::boxLength() const { return ui_->Edit1->text(); }
QString TForm1::boxWidth() const { return ui_->Edit2->text(); }
QString TForm1::boxHeight() const { return ui_->Edit3->text(); }
QString TForm1::boardThickness() const { return ui_->Edit4->text(); }
QString TForm1::orderQuantity() const { return ui_->Edit10->text(); }
int TForm1::fluteProfile() const { return ui_->RadioGroup1->itemIndex(); }
void TForm1::setPackingCost(const QString& text) { ui_->Edit11->setText(text); }

MainWindowTexts TForm1::documentTexts()
{
    MainWindowTexts t;
    t.fields = gatherInputs();
    t.numitemsText = ui_->Edit15->text();
    t.kindText = ui_->ComboBox1->currentText();
    const auto item = [](const RadioGroup* g) -> std::optional<QString> {
        if (g->itemIndex() < 0)
            return std::nullopt;
        return g->itemText();
    };
    t.profileItem = item(ui_->RadioGroup1);
    t.gradeItem = item(ui_->RadioGroup2);
    t.layersItem = item(ui_->RadioGroup3);
    t.label1 = ui_->Label1->text();
    t.label2 = ui_->Label2->text();
    t.label3 = ui_->Label3->text();
    t.label4 = ui_->Label4->text();
    t.label5 = ui_->Label5->text();
    t.label6 = ui_->Label6->text();
    t.radioGroup1 = ui_->RadioGroup1->title();
    t.radioGroup2 = ui_->RadioGroup2->title();
    t.radioGroup3 = ui_->RadioGroup3->title();
    t.label36 = ui_->Label36->text();
    t.label37 = ui_->Label37->text();
    t.label48 = ui_->Label48->text();
    t.label21 = ui_->Label21->text();
    t.label51 = ui_->Label51->text();
    t.label40 = ui_->Label40->text();
    t.label42 = ui_->Label42->text();
    t.label12 = ui_->Label12->text();
    t.label13 = ui_->Label13->text();
    t.label14 = ui_->Label14->text();
    t.label38 = ui_->Label38->text();
    t.label54 = ui_->Label54->text();
    t.label49 = ui_->Label49->text();
    t.label41 = ui_->Label41->text();
    t.label43 = ui_->Label43->text();
    t.label15 = ui_->Label15->text();
    t.label16 = ui_->Label16->text();
    t.label17 = ui_->Label17->text();
    t.label39 = ui_->Label39->text();
    t.label55 = ui_->Label55->text();
    t.label50 = ui_->Label50->text();
    t.label34 = ui_->Label34->text();
    t.label47 = ui_->Label47->text();
    return t;
}

// The save dialogs offer the name chosen last time, or the default name.
static std::optional<QString> askDocumentName(QString& last, const QString& defaultName)
{
    auto name = platform().askSaveFileName(last.isEmpty() ? defaultName : last, QStringLiteral("PDF (*.pdf)"));
    if (!name)
        return std::nullopt;
    if (!name->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        *name += QStringLiteral(".pdf");
    last = *name;
    return name;
}

void TForm1::Button4Click()
{
    const auto name = askDocumentName(lastReportName_, QStringLiteral("Отчет.pdf"));
    if (!name)
        return;
    const MainWindowTexts texts = documentTexts();
    saveAndOpenDocument(*name, [&](const QString& path, QString* error) { return SavePDF(path, texts, picture_, error); });
}

void TForm1::Button5Click()
{
    const auto name = askDocumentName(lastChartName_, QStringLiteral("Техкарта.pdf"));
    if (!name)
        return;
    const MainWindowTexts texts = documentTexts();
    const auto runPacking = [this]() -> PackingFigures {
        if (!runPackingForChart_)
            throw Failure(QStringLiteral("Exception"), msg(MsgPackingWindowMissing));
        return runPackingForChart_();
    };
    saveAndOpenDocument(*name, [&](const QString& path, QString* error) {
        return SaveTechChart(path, texts, runPacking, todayShortDate(), picture_, error);
    });
}

void TForm1::Button8Click()
{
    if (lastBlank_)
        exportBlankDxf(*lastBlank_);
}

void TForm1::Label61DblClick() { ui_->Label61->setText(switchUpdateCaption(ui_->Label61->text())); }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Label61 && event->type() == QEvent::MouseButtonDblClick) {
        runHandler([this] { Label61DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm1::Button6Click()
{
    for (QLineEdit* e : {ui_->Edit8, ui_->Edit14, ui_->Edit11, ui_->Edit12, ui_->Edit10, ui_->Edit16})
        e->setText(QStringLiteral("0"));
    ui_->UpDown1->setPosition(0);
    ui_->Edit17->setText(QStringLiteral("0"));
    ui_->Edit9->setText(QStringLiteral("0"));
    ui_->Edit18->clear();
    ui_->Edit19->clear();
}

void TForm1::ComboBox1Change() { showKind(true); }

void TForm1::showKind(bool runBoardHandlers)
{
    const int index = ui_->ComboBox1->currentIndex();
    const ProductKind k = index >= 0 && index <= 2 ? ProductKind(index) : ProductKind::None;
    const KindLayout layout = kindLayout(k);
    if (layout.heightBecomesZero)
        ui_->Edit3->setText(QStringLiteral("0"));
    ui_->Edit3->setVisible(layout.heightShown);
    ui_->Label3->setVisible(layout.heightShown);
    ui_->RadioGroup4->setVisible(layout.rollChoicesShown);
    ui_->RadioGroup5->setVisible(layout.rollChoicesShown);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->RadioGroup1, ui_->RadioGroup2, ui_->RadioGroup3, ui_->Image1})
        w->setVisible(layout.boardShown);
    if (layout.rollChoicesShown && runBoardHandlers)
        RadioGroup4Click();
    if (layout.boardShown && runBoardHandlers)
        RadioGroup3Click();
    if (layout.captions) {
        for (size_t i = 0; i < kCaptionLabels.size(); ++i)
            if (auto* label = findChild<QLabel*>(QString::fromLatin1(kCaptionLabels[i])))
                label->setText((*layout.captions)[i]);
    }
    for (const QString& name : boardControlNames())
        if (auto* w = findChild<QWidget*>(name))
            w->setVisible(layout.boardShown);
    autoSizeLabels();
}

BoardChoices TForm1::boardState() const
{
    BoardChoices b;
    b.profile = ui_->RadioGroup1->itemIndex();
    b.grade = ui_->RadioGroup2->itemIndex();
    b.layers = ui_->RadioGroup3->itemIndex();
    b.rollKind = ui_->RadioGroup4->itemIndex();
    b.rollLength = ui_->RadioGroup5->itemIndex();
    b.gofr = ui_->Edit4->text();
    b.format = ui_->Edit6->text();
    b.price = ui_->Edit7->text();
    b.lookUp = [](const QString& key) { return LookUpListPrice(key); };
    return b;
}

void TForm1::applyBoardState(const BoardChoices& b)
{
    ui_->RadioGroup1->setItemIndexSilently(b.profile);
    ui_->RadioGroup2->setItemIndexSilently(b.grade);
    ui_->RadioGroup3->setItemIndexSilently(b.layers);
    ui_->RadioGroup4->setItemIndexSilently(b.rollKind);
    ui_->RadioGroup5->setItemIndexSilently(b.rollLength);
    ui_->Edit4->setText(b.gofr);
    ui_->Edit6->setText(b.format);
    ui_->Edit7->setText(b.price);
}

// A board handler runs on the choices as the controls hold them (the clicked
// group already shows its new item) and the outcome is put back at once.
void TForm1::runBoardHandler(void (BoardChoices::*handler)())
{
    BoardChoices b = boardState();
    try {
        (b.*handler)();
    } catch (...) {
        applyBoardState(b);
        throw;
    }
    applyBoardState(b);
}

void TForm1::RadioGroup1Click() { runBoardHandler(&BoardChoices::RadioGroup1Click); }
void TForm1::RadioGroup2Click() { runBoardHandler(&BoardChoices::RadioGroup2Click); }
void TForm1::RadioGroup3Click() { runBoardHandler(&BoardChoices::RadioGroup3Click); }
void TForm1::RadioGroup4Click() { runBoardHandler(&BoardChoices::RadioGroup4Click); }

// What saves killed mid-way (a crash, a power cut) left beside the files the
// program writes itself: data.txt and its kept copy, prlist.txt, the update's script and
// download, palletize.ini.
static void removeLeftoversOfSaves()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QString& path : { settingsFilePath(), keptSettingsPath(), priceListPath(),
             currentDirFile(QStringLiteral("ren.bat")), currentDirFile(QStringLiteral("ren.sh")),
             programDirFile(program + QStringLiteral(".new")),
             writableProgramDirFile(QString::fromLatin1(kPalletizeIniName)) })
        removeLeftoverTemporaryFiles(path);
}

bool TForm1::FormCreate(const StartupServices& services)
{
    removeLeftoversOfSaves();
    // 1. The update check, unless switched off. The window is up meanwhile
    // but takes nothing except "Отмена" until data.txt is read: what was
    // typed would be overwritten by the file, and a close then must not
    // write built-in values over the user's file.
    if (readSettingsKey(QStringLiteral("updates")) != u"No" && services.checkForUpdate) {
        blockForStartup(true);
        services.checkForUpdate();
        if (closedDuringStartup_) {
            blockForStartup(false);
            return false;
        }
    }
    // 2. Today's date, shown when the time server has answered; nothing
    // after this step depends on it.
    if (services.networkDate)
        startNetworkDate(services.networkDate);
    readSettingsAtStart();
    blockForStartup(false);
    return true;
}

void TForm1::readSettingsAtStart()
{
    // 3. The language list, "Default" selected.
    listLanguages();
    QStringList entries;
    for (int i = 0; i < ui_->ComboBox2->count(); ++i)
        entries.append(ui_->ComboBox2->itemText(i));
    // 4-11. The saved inputs, stopping at the first missing member.
    const MainWindowSettings s = readMainWindowSettings(entries);
    // The tab "Прочность" keeps its own section, which older files lack.
    strength_->setInputs(readStrengthSettings(strength_->inputs()));
    if (!s.fileExists) {
        autoSizeLabels();
        strength_->update();
        return;
    }
    for (const SettingsAssignment& a : s.edits) {
        if (a.control == u"Edit15") {
            ui_->Edit15->setText(a.value);
            ui_->UpDown1->position();
        } else if (auto* edit = findChild<QLineEdit*>(a.control)) {
            edit->setText(a.value);
        }
    }
    if (s.typeIndex) {
        const QSignalBlocker block(ui_->ComboBox1);
        ui_->ComboBox1->setCurrentIndex(*s.typeIndex);
        if (*s.typeIndex < 0)
            ui_->ComboBox1->setEditText(msg(2));
    }
    // 12. Language, the update switch and the version.
    if (s.languageIndex)
        applyLanguageAtStart(*s.languageIndex);
    if (s.updates)
        ui_->Label61->setText(ui_->Label61->text() + QStringLiteral(": ") + *s.updates);
    if (s.appendVersion)
        ui_->Label69->setText(ui_->Label69->text() + QStringLiteral(": ") + programVersion());
    if (const auto message = s.messageShown())
        platform().showMessage(*message, MessageKind::Error);
    // 13. The layer choice, which may fetch the board price.
    runHandler([this] { RadioGroup3Click(); });
    autoSizeLabels();
    strength_->update();
}

void TForm1::blockForStartup(bool blocked)
{
    if (blocked == startupBlocked_)
        return;
    startupBlocked_ = blocked;
    if (blocked) {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isWindow() || w == cancelDownload_ || w == startupStatus_ || !w->isEnabled())
                continue;
            w->setEnabled(false);
            blockedAtStartup_.emplace_back(w);
        }
        startupStatus_->setText(msg(MsgUpdateChecking));
        startupStatus_->setVisible(ui_->ProgressBar1->isHidden());
        layOutDownloadBar();
        if (!isVisible())
            show();
        return;
    }
    for (const QPointer<QWidget>& w : blockedAtStartup_)
        if (w)
            w->setEnabled(true);
    blockedAtStartup_.clear();
    startupStatus_->hide();
}

void TForm1::startNetworkDate(const std::function<NetworkDateLookup()>& lookup)
{
    // A name lookup that never ends holds only this thread, which is left
    // to end with the process: nothing owns it, and it deletes itself when
    // it ends.
    QThread* thread = QThread::create([relay = dateRelay_, lookup] {
        const NetworkDateLookup result = lookup();
        const std::lock_guard lock(relay->mutex);
        if (TForm1* form = relay->form)
            QMetaObject::invokeMethod(
                form, [form, result] { form->showNetworkDate(result); }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TForm1::showNetworkDate(const NetworkDateLookup& lookup)
{
    reportNetworkDateFailure(lookup);
    ui_->Label59->setText(shortDateText(lookup.date));
    ui_->Label59->adjustSize();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (startupBlocked_) {
        closedDuringStartup_ = true;
        if (const auto cancel = cancelDownloadAction_)
            cancel();
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

QString TForm1::programVersion() const { return fileVersionOf(QCoreApplication::applicationFilePath()); }

void TForm1::FormClose()
{
    SettingsData d;
    d.cost = gatherInputs();
    d.cost.type = ui_->ComboBox1->currentIndex();
    d.numitems = ui_->Edit15->text();
    if (packingWindow_)
        d.packing = packingWindow_->inputs();
    d.updates = updatesSwitchFromCaption(ui_->Label61->text());
    d.language = ui_->ComboBox2->currentText();
    d.strength = strength_->inputs();
    saveSettingsFile(d);
}

void TForm1::done(int result)
{
    if (startupBlocked_) {
        // Before data.txt was read the window holds only built-in values.
        closedDuringStartup_ = true;
        if (const auto cancel = cancelDownloadAction_)
            cancel();
    } else {
        FormClose();
    }
    QDialog::done(result);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // A dialog rejects itself on Esc; the main window holds the whole order.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm1::setUpAnchors()
{
    // right/bottom: moves with that edge; wide/tall: grows with the window.
    auto add = [this](QWidget* w, bool right, bool bottom, bool wide = false, bool tall = false) {
        anchors_.push_back({w, w->geometry(), right, bottom, wide, tall});
    };
    add(ui_->Image1, false, false, true, true);
    add(ui_->ProgressBar1, false, true, true, false);
    // Below the tab control everything keeps its distance to the bottom: the
    // button "Расчет", the result rows and the middle column at the left, the
    // warnings and the date at the right.
    const QRect tabs = ui_->PageControl1->geometry();
    int lowestTop = height();
    int rightmostLeft = width();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w == ui_->Image1 || w == ui_->ProgressBar1 || w->y() <= tabs.bottom())
            continue;
        const bool right = w->x() >= ui_->Label10->x();
        add(w, right, true);
        lowestTop = std::min(lowestTop, w->y());
        if (right)
            rightmostLeft = std::min(rightmostLeft, w->x());
    }
    // The smallest window: what moves with the bottom stays below the tab
    // control, what moves with the right edge stays right of it (the warnings
    // then still clear the middle column and the longest result values).
    setMinimumSize(width() - (rightmostLeft - (tabs.right() + 2)), height() - (lowestTop - (tabs.bottom() + 2)));
}

UpdateHooks TForm1::updateHooks()
{
    UpdateHooks hooks;
    hooks.writeSettingsKey = [](const QString& key, const QString& value) {
        QString error;
        if (!writeSettingsKey(key, value, settingsFilePath(), &error))
            platform().showMessage(
                msg(40) + u'\n' + QDir::toNativeSeparators(settingsFilePath()) + QStringLiteral(": ") + error,
                MessageKind::Error);
    };
    hooks.setBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.showProgress = [this](bool visible) {
        // The check runs before the window is first shown: the download's
        // bar and its cancel button need the window on screen.
        if (visible && !isVisible()) {
            show();
            shownForDownload_ = true;
        }
        ui_->ProgressBar1->setVisible(visible);
        startupStatus_->setVisible(startupBlocked_ && !visible);
        if (!visible && shownForDownload_) {
            hide();
            shownForDownload_ = false;
        }
    };
    hooks.setProgress = [this](int position) { ui_->ProgressBar1->setValue(position); };
    hooks.offerCancel = [this](const std::function<void()>& cancel) {
        cancelDownloadAction_ = cancel;
        cancelDownload_->setVisible(bool(cancel));
        layOutDownloadBar();
        // The arrow with the hourglass while the button can be pressed.
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(cancel ? Qt::BusyCursor : Qt::WaitCursor);
    };
    return hooks;
}

void TForm1::layOutDownloadBar()
{
    if (cancelDownload_->isHidden()) {
        ui_->ProgressBar1->setGeometry(downloadBar_);
        startupStatus_->setGeometry(downloadBar_);
        return;
    }
    constexpr int Gap = 6;
    const QSize button(90, 25);
    ui_->ProgressBar1->setGeometry(downloadBar_.adjusted(0, 0, -(button.width() + Gap), 0));
    startupStatus_->setGeometry(ui_->ProgressBar1->geometry());
    cancelDownload_->setGeometry(
        QRect(QPoint(downloadBar_.right() - button.width() + 1, downloadBar_.center().y() - button.height() / 2 + 1),
            button));
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int dw = width() - 1171;
    const int dh = height() - 714;
    for (const Anchor& a : anchors_) {
        QRect g = a.design;
        if (a.wide)
            g.setWidth(std::max(1, g.width() + dw));
        if (a.tall)
            g.setHeight(std::max(1, g.height() + dh));
        g.translate(a.right ? dw : 0, (a.bottom && !a.tall) ? dh : 0);
        // Labels keep the width their text gave them.
        if (!a.wide && !a.tall)
            a.widget->move(g.topLeft());
        else
            a.widget->setGeometry(g);
        if (a.widget == ui_->ProgressBar1)
            downloadBar_ = g;
    }
    fitPictureToImage();
    layOutDownloadBar();
    fitJournalNote();
}

} // namespace kvorlan
