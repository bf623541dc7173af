// The commercial offer at the calculator's windows, through the real widgets:
// "КП…" prices the main window's box at each quantity with the packing
// window's entries, refuses a bad list, writes the documents (the offer kept
// in the journal under its number) and edits offer.ini. With
// KVORLAN_SCREENSHOT_DIR set, the dialog is kept there as a PNG.
#include "offer/ui/offer_link.h"

#include "journal/ui/journal_link.h"
#include "ui_journal_window.h"
#include <QTableView>

#include "costing/ui/main_window.h"
#include "journal/quote_journal.h"
#include "offer/offer_journal.h"
#include "offer/ui/offer_settings_dialog.h"
#include "packing/ui/packing_window.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"
#include "support/screenshots.h"
#include "ui_main_window.h"
#include "ui_offer_dialog.h"
#include "ui_offer_settings_dialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

QString here(const QString& name) { return QDir(fakePlatform().currentDir).filePath(name); }

class OfferDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageTable::restoreBuiltIn();
        main.show();
        main.ui()->ComboBox1->setCurrentIndex(int(ProductKind::Box));
        main.ComboBox1Change();
        main.ui()->Edit1->setText(QStringLiteral("420"));
        main.ui()->Edit8->setText(QStringLiteral("1500")); // a printing plate: a fixed cost of the order
        packing.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("25"));
    }

    OfferDialog& open()
    {
        main.ui()->OfferButton->click();
        EXPECT_TRUE(link.dialog() && link.dialog()->isVisible());
        return *link.dialog();
    }

    TForm1 main;
    TForm2 packing { main };
    QuoteJournal journal { here(QStringLiteral("journal.sqlite")) };
    JournalLink journalLink { journal, main, packing, nullptr };
    OfferLink link { &journal, main, packing, &journalLink };
};

TEST_F(OfferDialogTest, EachRowIsTheMainWindowsCalculationAtThatQuantity)
{
    OfferDialog& dialog = open();
    QTableWidget* table = dialog.ui()->QuantityTable;
    ASSERT_EQ(table->rowCount(), 5);
    const std::vector<std::int32_t> quantities = { 500, 1000, 3000, 5000, 10000 };
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(quantities[size_t(r)]);
        // What the user would see: the quantity typed into Edit10, the packing
        // window's "Расчет" and its cost taken over, then "Расчет".
        main.ui()->Edit10->setText(QString::number(quantities[size_t(r)]));
        packing.Button1Click();
        packing.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        main.Button1Click();
        EXPECT_EQ(table->item(r, 1)->text(), main.ui()->Label34->text());
        EXPECT_EQ(table->item(r, 2)->text(), main.ui()->Label47->text());
        EXPECT_EQ(table->item(r, 3)->text(), main.ui()->Label39->text());
        EXPECT_EQ(table->item(r, 4)->text(), main.ui()->Label50->text());
    }
    test::keepScreenshot(dialog.grab(), "offer_dialog.png");
    test::keepScreenshot(main.grab(QRect(310, 395, 240, 160)), "main_window_offer_button.png");
}

TEST_F(OfferDialogTest, ABadListIsRefusedNamingTheEntryAndTheTableStays)
{
    OfferDialog& dialog = open();
    dialog.ui()->QuantitiesEdit->setText(QStringLiteral("500, 1 000, 1000"));
    dialog.ui()->CalculateButton->click();
    ASSERT_FALSE(fakePlatform().messages.isEmpty());
    EXPECT_EQ(fakePlatform().messages.back(), msg(MsgOfferQuantityTwice).arg(QStringLiteral("1000")));
    EXPECT_EQ(dialog.ui()->QuantityTable->rowCount(), 5);

    // A packing entry that cannot be read stops every row with its message.
    packing.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("5O"));
    OfferDialog& again = open();
    QTableWidget* table = again.ui()->QuantityTable;
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->item(0, 1)->text(), *calculatePacking(packing.inputs(), QStringLiteral("500")).message);
}

TEST_F(OfferDialogTest, DocumentsAreWrittenAndTheOfferIsKeptUnderItsNumber)
{
    OfferDialog& dialog = open();
    dialog.ui()->CustomerEdit->setText(QStringLiteral("АО «Молоко»"));
    fakePlatform().saveNames.push_back(here(QStringLiteral("offer.pdf")));
    dialog.ui()->PdfButton->click();
    fakePlatform().saveNames.push_back(here(QStringLiteral("offer.xlsx")));
    dialog.ui()->XlsxButton->click();
    EXPECT_EQ(fakePlatform().openedDocuments,
        QStringList({ here(QStringLiteral("offer.pdf")), here(QStringLiteral("offer.xlsx")) }));
    EXPECT_GT(QFile(here(QStringLiteral("offer.pdf"))).size(), 1000);
    // Both documents are one offer: saved once, as quote 1.
    QString error;
    const auto quote = journal.load(1, &error);
    ASSERT_TRUE(quote) << error.toStdString();
    ASSERT_TRUE(quote->offer);
    EXPECT_EQ(quote->customer, QStringLiteral("АО «Молоко»"));
    EXPECT_EQ(quote->offer->lines.size(), 5u);
    EXPECT_FALSE(journal.load(2, &error));
    EXPECT_EQ(nextOfferNumber(journal), QStringLiteral("2"));
    const QByteArray firstXlsx = [&] {
        QFile f(here(QStringLiteral("offer.xlsx")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // The journal window opens the kept offer again; its documents are the
    // same offer, under the same number, without a new quote.
    dialog.close();
    main.ui()->JournalButton->click();
    JournalWindow* w = journalLink.journalWindow();
    ASSERT_TRUE(w);
    QTableView* table = w->ui()->QuoteTable;
    table->selectionModel()->setCurrentIndex(
        table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->ui()->OfferButton->click();
    ASSERT_TRUE(link.dialog());
    OfferDialog& again = *link.dialog();
    EXPECT_EQ(again.ui()->CustomerEdit->text(), QStringLiteral("АО «Молоко»"));
    EXPECT_EQ(again.ui()->QuantityTable->rowCount(), 5);
    const auto document = again.offerDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->number, QStringLiteral("1"));
    ASSERT_EQ(document->lines.size(), 5u);
    EXPECT_EQ(document->lines[2].itemPrice, quote->offer->lines[2].itemPrice);
    fakePlatform().saveNames.push_back(here(QStringLiteral("again.xlsx")));
    again.ui()->XlsxButton->click();
    EXPECT_FALSE(journal.load(2, &error));
    QFile f(here(QStringLiteral("again.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_GT(f.size(), firstXlsx.size() / 2);
}

TEST_F(OfferDialogTest, SettingsAreEditedIntoOfferIniAndAFaultyFieldIsRefused)
{
    OfferSettings edited;
    edited.company = QStringLiteral("ООО «Гофротара»");
    edited.vatRate = 10;
    edited.pricesIncludeVat = true;
    link.setSettingsEditor([&](const OfferSettings&, QWidget*) { return edited; });
    OfferDialog& dialog = open();
    dialog.ui()->SettingsButton->click();
    EXPECT_TRUE(loadOfferSettings(fakePlatform().currentDir).settings == edited);
    EXPECT_EQ(dialog.ui()->VatLabel->text(), msg(MsgOfferVatIncluded).arg(QStringLiteral("10")));

    // The settings dialog itself: what it shows is what it hands back; a rate
    // out of range is refused with its message and the dialog stays open.
    OfferSettingsDialog settings(edited);
    settings.show();
    QString message;
    EXPECT_TRUE(settings.settings(&message) == edited);
    settings.ui()->VatRateEdit->setText(QStringLiteral("120"));
    settings.ui()->OkButton->click();
    EXPECT_EQ(fakePlatform().messages.back(), msg(MsgOfferVatRateBad).arg(QStringLiteral("120")));
    EXPECT_TRUE(settings.isVisible());
    settings.ui()->VatRateEdit->setText(QStringLiteral("20"));
    settings.ui()->ValidityEdit->setText(QStringLiteral("14"));
    settings.ui()->OkButton->click();
    EXPECT_EQ(settings.result(), QDialog::Accepted);
    EXPECT_EQ(settings.settings(&message)->validityDays, 14);
}

TEST_F(OfferDialogTest, EnglishReachesTheOfferButtonAndDialogs)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVORLAN_FIXTURES "/../../lang/English.lng"),
        fakePlatform().currentDir + QStringLiteral("/English.lng")));
    main.listLanguages();
    main.applyLanguageAtStart(main.ui()->ComboBox2->findText(QStringLiteral("English")));
    EXPECT_EQ(main.ui()->OfferButton->text(), QStringLiteral("Offer…"));
    OfferDialog& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Commercial offer"));
    EXPECT_EQ(dialog.ui()->CalculateButton->text(), QStringLiteral("Calculate"));
    EXPECT_EQ(dialog.ui()->SettingsButton->text(), QStringLiteral("Seller and terms…"));
}

} // namespace
} // namespace kvorlan
