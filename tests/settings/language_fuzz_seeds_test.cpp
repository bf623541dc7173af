// Replays the language-file fuzzer's seed corpus in the ordinary build.
#include "../../fuzz/language_fuzz_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(LanguageFuzzSeeds, EverySeedKeepsTheReaderProperties)
{
    const QDir dir(QStringLiteral(KVORLAN_FIXTURES "/fuzz/language"));
    const QStringList seeds = dir.entryList(QDir::Files);
    ASSERT_GE(seeds.size(), 2);
    for (const QString& name : seeds) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(kvorlan::fuzz::checkLanguageInput(file.readAll())) << name.toStdString();
    }
}
