#include "offer/offer_settings.h"

#include "platform/text_file.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

OfferSettings awkward()
{
    OfferSettings s;
    s.company = QStringLiteral("ООО «Гофра-Юг» \"A=B\"");
    s.address = QStringLiteral("  г. Ростов-на-Дону, ул. Заводская, 5; корп. 2  ");
    s.phone = QStringLiteral("+7 (863) 000-00-00");
    s.email = QStringLiteral("sales@example.ru");
    s.innKpp = QStringLiteral("6100000000 / 610001001");
    s.logoPath = QStringLiteral("C:\\Логотипы\\logo.png");
    s.vatRate = 20.5;
    s.pricesIncludeVat = true;
    s.validityDays = 0;
    s.payment = QStringLiteral(";100 % предоплата");
    s.delivery = QString();
    s.leadTime = QStringLiteral("[10] рабочих дней");
    return s;
}

} // namespace

TEST(OfferSettings, WrittenAndReadBackUnchangedInWindows1251WithCrLf)
{
    for (const OfferSettings& s : { OfferSettings {}, awkward() }) {
        const QByteArray bytes = offerSettingsBytes(s);
        EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));
        EXPECT_EQ(decodeAnsi(bytes).contains(QStringLiteral("Гофра")), s.company.contains(QStringLiteral("Гофра")));
        QString fault;
        const auto back = parseOfferSettings(bytes, &fault);
        ASSERT_TRUE(back) << fault.toStdString();
        EXPECT_TRUE(*back == s);
    }
    // A line break typed into a field cannot break the file.
    OfferSettings broken;
    broken.payment = QStringLiteral("50 %\r\n[Prices]\nVatRate=0");
    QString fault;
    const auto back = parseOfferSettings(offerSettingsBytes(broken), &fault);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->vatRate, 22);
    EXPECT_EQ(OfferSettings {}.vatRate, 22);
}

TEST(OfferSettings, DamagedFileIsKeptAsBadAndTheDefaultsAreUsed)
{
    MessageTable::restoreBuiltIn();
    const QByteArray good = offerSettingsBytes(awkward());
    const std::pair<const char*, QByteArray> damaged[] = {
        { "no NAME=VALUE", good + "garbage\r\n" },
        { "unknown section", QByteArray("[Other]\r\n") },
        { "unknown name", QByteArray("[Seller]\r\nLogotype=a.png\r\n") },
        { "name outside its section", QByteArray("[Terms]\r\nVatRate=20\r\n") },
        { "rate above 100", QByteArray("[Prices]\r\nVatRate=120\r\n") },
        { "rate not a number", QByteArray("[Prices]\r\nVatRate=22%\r\n") },
        { "include not 0 or 1", QByteArray("[Prices]\r\nPricesIncludeVat=да\r\n") },
        { "days negative", QByteArray("[Prices]\r\nValidityDays=-1\r\n") },
        { "binary", QByteArray("\x00\x01\x02\xff", 4) },
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = offerSettingsPath(dir.path());
        put(path, bytes);
        const OfferSettingsReading r = loadOfferSettings(dir.path());
        EXPECT_TRUE(r.settings == OfferSettings {});
        ASSERT_TRUE(r.message);
        EXPECT_TRUE(r.message->contains(QStringLiteral("offer.ini.bad")));
        EXPECT_EQ(bytesOf(path + QStringLiteral(".bad")), bytes);
        EXPECT_EQ(bytesOf(path), offerSettingsBytes(OfferSettings {}));
    }

    QTemporaryDir dir;
    EXPECT_FALSE(loadOfferSettings(dir.path()).message); // no file: defaults, silently
    QString error;
    ASSERT_TRUE(saveOfferSettings(dir.path(), awkward(), &error));
    const OfferSettingsReading r = loadOfferSettings(dir.path());
    EXPECT_FALSE(r.message);
    EXPECT_TRUE(r.settings == awkward());
}

TEST(OfferSettings, AFileThatCannotBeKeptOrReadIsNeverReplaced)
{
    MessageTable::restoreBuiltIn();
    // offer.ini.bad cannot be written (a folder of that name): the damaged
    // file stays as it was.
    QTemporaryDir dir;
    const QString path = offerSettingsPath(dir.path());
    put(path, "[Nonsense]\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("offer.ini.bad")));
    const OfferSettingsReading r = loadOfferSettings(dir.path());
    ASSERT_TRUE(r.message);
    EXPECT_EQ(bytesOf(path), QByteArray("[Nonsense]\r\n"));
    EXPECT_TRUE(r.settings == OfferSettings {});

    // Too large to be read: left alone, unread.
    QTemporaryDir other;
    const QString large = offerSettingsPath(other.path());
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxInputFileBytes + 1));
    }
    const OfferSettingsReading l = loadOfferSettings(other.path());
    EXPECT_EQ(l.message, msg(MsgOfferSettingsUnreadable).arg(QDir::toNativeSeparators(large)));
    EXPECT_EQ(QFileInfo(large).size(), MaxInputFileBytes + 1);
    EXPECT_FALSE(QFile::exists(large + QStringLiteral(".bad")));
}
