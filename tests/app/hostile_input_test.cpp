// Files the program reads that are far larger than any it writes: each
// reader refuses them with a message naming the file, before reading them.
#include "costing/price_list.h"
#include "pallet/profile_file.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "settings/json_reader.h"
#include "settings/language_file.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

// A sparse file: its size on the disk is nothing, reading it would not be.
void putHugeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
}

QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Failure& f) {
        return f.message();
    }
    return QString();
}

TEST(HostileInput, HugeFilesAreRefusedByEveryReader)
{
    const QString data = currentDirFile(QStringLiteral("data.txt"));
    const QString prices = currentDirFile(QStringLiteral("prlist.txt"));
    const QString language = currentDirFile(QStringLiteral("Huge.lng"));
    const QString ini = programDirFile(QStringLiteral("palletize.ini"));
    for (const QString& path : { data, prices, language, ini })
        putHugeFile(path);

    const QStringList languages = { QStringLiteral("Default") };
    const MainWindowSettings main = readMainWindowSettings(languages);
    ASSERT_TRUE(main.message);
    EXPECT_TRUE(main.message->contains(QDir::toNativeSeparators(data))) << main.message->toStdString();
    EXPECT_TRUE(main.keptAtClose);
    EXPECT_TRUE(readPackingWindowSettings().message->contains(QDir::toNativeSeparators(data)));
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QString());

    const struct {
        QString path;
        std::function<void()> read;
    } readers[] = {
        { prices, [] { LookUpListPrice(QStringLiteral("В Т21")); } },
        { prices,
            [] {
                savePrice({ false, QStringLiteral("В"), QStringLiteral("Т21") }, QStringLiteral("1"));
            } },
        { language, [] { readLanguageFile(QStringLiteral("Huge")); } },
        { ini, [&] { ProfileFile::load(ini); } },
    };
    for (const auto& r : readers) {
        const QString message = failureOf(r.read);
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(r.path)))
            << r.path.toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("слишком велик"))) << message.toStdString();
    }
    // The refused price list is left as it was.
    EXPECT_EQ(QFile(prices).size(), 100LL * 1024 * 1024);
}

TEST(HostileInput, SettingsOfTooManyValuesAreNotTaken)
{
    // The object, its array and n numbers in it.
    const auto withNumbers = [](qsizetype n) {
        QString text = QStringLiteral("{\"a\":[0");
        for (qsizetype i = 1; i < n; ++i)
            text += QStringLiteral(",0");
        return text + QStringLiteral("]}");
    };
    EXPECT_TRUE(parseJsonObject(withNumbers(kMaxJsonValues - 2)));
    EXPECT_FALSE(parseJsonObject(withNumbers(kMaxJsonValues - 1)));
    // The main window then says the file is unreadable, and that it will be kept.
    const MainWindowSettings main
        = mainWindowSettingsFromText(withNumbers(kMaxJsonValues), { QStringLiteral("Default") });
    EXPECT_EQ(main.message, QStringLiteral("Ошибка чтения файла данных!"));
    EXPECT_TRUE(main.keptAtClose);
}

} // namespace
} // namespace kvorlan
