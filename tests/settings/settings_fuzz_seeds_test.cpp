// Replays the settings fuzzer's seed corpus in the ordinary build.
#include "../../fuzz/settings_fuzz_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(SettingsFuzzSeeds, EverySeedKeepsTheReaderProperties)
{
    const QDir dir(QStringLiteral(KVORLAN_FIXTURES "/fuzz/settings"));
    const QStringList seeds = dir.entryList(QDir::Files);
    ASSERT_GE(seeds.size(), 5);
    for (const QString& name : seeds) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(kvorlan::fuzz::checkSettingsInput(file.readAll())) << name.toStdString();
    }
}
