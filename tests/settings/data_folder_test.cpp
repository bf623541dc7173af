#include "settings/data_folder.h"

#include "platform/text_file.h"
#include "support/fake_platform.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

using test::fakePlatform;

// Puts the process back where it was: entering a data folder moves it.
class DataFolderTest : public ::testing::Test {
protected:
    void TearDown() override { QDir::setCurrent(startedIn_); }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir scratch_;

private:
    QString startedIn_ = QDir::currentPath();
};

TEST(DataFolderSetting, ReadFromTheInstallationFile)
{
    const InstallationSettings s = parseInstallationSettings(
        "DataFolder =  ~/.local/share/kvorlan \r\nlanguagefiles=/usr/share/kvorlan/lang\r\ndatafolder = /second\r\n");
    EXPECT_EQ(s.dataFolder, u"~/.local/share/kvorlan"); // the first occurrence counts
    EXPECT_EQ(s.languageFiles, u"/usr/share/kvorlan/lang");
    EXPECT_FALSE(s.updateSourceConfigured()); // a packaged program never replaces itself
    const InstallationSettings none = parseInstallationSettings("journal = j.sqlite\r\n");
    EXPECT_TRUE(none.dataFolder.isEmpty());
    EXPECT_TRUE(none.languageFiles.isEmpty());
}

TEST(DataFolderSetting, HomeStandsForTheLeadingTilde)
{
    const struct {
        const char* configured;
        const char* expected;
    } cases[] = {
        { "~", "/home/u" },
        { "~/.local/share/kvorlan", "/home/u/.local/share/kvorlan" },
        { "~\\kvorlan", "/home/u/kvorlan" },
        { "/srv/kvorlan/~/x", "/srv/kvorlan/~/x" },
        { "data/here", "data/here" },
        { "~other/x", "~other/x" }, // another user's home is not looked up
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            dataFolderPath(QString::fromUtf8(c.configured), QStringLiteral("/home/u")), QString::fromUtf8(c.expected))
            << c.configured;
}

TEST_F(DataFolderTest, UnsetLeavesTheCurrentDirectory)
{
    const QString before = QDir::currentPath();
    EXPECT_EQ(enterDataFolder(InstallationSettings {}), std::nullopt);
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(DataFolderTest, CreatesAndEntersAFreshFolderWithTheLanguageFiles)
{
    // As installed: the language files in a folder named from the program's.
    const QString languages = fakePlatform().programDir + QStringLiteral("/../share/lang");
    ASSERT_TRUE(QDir().mkpath(languages));
    ASSERT_TRUE(writeFileAtomically(languages + QStringLiteral("/English.lng"), "#English\r\n"));
    ASSERT_TRUE(writeFileAtomically(languages + QStringLiteral("/notes.txt"), "not a language\r\n"));
    InstallationSettings settings;
    settings.dataFolder = scratch_.filePath(QStringLiteral("home/.local/share/kvorlan"));
    settings.languageFiles = QStringLiteral("../share/lang");

    ASSERT_EQ(enterDataFolder(settings), std::nullopt);
    EXPECT_EQ(QDir::current(), QDir(settings.dataFolder));
    EXPECT_EQ(fileBytes(QStringLiteral("English.lng")), "#English\r\n");
    EXPECT_FALSE(QFile::exists(QStringLiteral("notes.txt")));

    // The user's own copy, changed since, is never replaced; nor is the
    // folder's content touched when the installation's languages are gone.
    ASSERT_TRUE(writeFileAtomically(QStringLiteral("English.lng"), "#Mine\r\n"));
    ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
    ASSERT_EQ(enterDataFolder(settings), std::nullopt);
    EXPECT_EQ(QDir::current(), QDir(settings.dataFolder));
    EXPECT_EQ(fileBytes(QStringLiteral("English.lng")), "#Mine\r\n");
    settings.languageFiles = scratch_.filePath(QStringLiteral("gone"));
    EXPECT_EQ(enterDataFolder(settings), std::nullopt);
    EXPECT_EQ(QDir(settings.dataFolder).entryList(QDir::Files), QStringList { QStringLiteral("English.lng") });
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeStopsTheProgramWhereItStands)
{
    ASSERT_TRUE(writeFileAtomically(scratch_.filePath(QStringLiteral("file")), "x"));
    const struct {
        QString folder;
        const char* what;
    } cases[] = {
        { scratch_.filePath(QStringLiteral("file/kvorlan")), "a path through a regular file" },
        { scratch_.filePath(QStringLiteral("file")), "a regular file under the folder's name" },
        { QStringLiteral("/proc/kvorlan-data"), "a parent that takes no folders" },
    };
    for (const auto& c : cases) {
        const QString before = QDir::currentPath();
        InstallationSettings settings;
        settings.dataFolder = c.folder;
        const std::optional<QString> refusal = enterDataFolder(settings);
        ASSERT_TRUE(refusal.has_value()) << c.what;
        EXPECT_TRUE(refusal->contains(QDir::toNativeSeparators(c.folder))) << c.what << ": " << refusal->toStdString();
        EXPECT_TRUE(refusal->contains(QStringLiteral("не создана или недоступна"))) << refusal->toStdString();
        EXPECT_EQ(QDir::currentPath(), before) << c.what;
    }
}

TEST_F(DataFolderTest, AFolderUnderAReadOnlyParentIsRefusedWithTheReason)
{
    test::SmallDisk disk;
    if (!disk.mounted() || !disk.makeReadOnly())
        GTEST_SKIP() << disk.skipReason().toStdString();
    InstallationSettings settings;
    settings.dataFolder = disk.filePath(QStringLiteral("kvorlan"));
    const std::optional<QString> refusal = enterDataFolder(settings);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains(writeFailureText({ WriteReason::ReadOnlyDisk, {} }))) << refusal->toStdString();
    EXPECT_FALSE(QDir(settings.dataFolder).exists());
}

TEST(DataFolderSetting, PalletizerSettingsGoToTheDataFolderWhenOneIsSet)
{
    const QString name = QStringLiteral("palletize.ini");
    EXPECT_EQ(writableProgramDirFile(name), programDirFile(name));
    ASSERT_TRUE(writeFileAtomically(programDirFile(QStringLiteral("install.ini")), "datafolder = ~/kv\r\n"));
    EXPECT_EQ(writableProgramDirFile(name), currentDirFile(name));
    EXPECT_NE(currentDirFile(name), programDirFile(name));
}

} // namespace
} // namespace kvorlan
