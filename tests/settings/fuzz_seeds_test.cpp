// The committed fuzzing seeds, replayed in every build with the properties the
// fuzzers check, so compilers without libFuzzer exercise them too.
#include "settings/installation_settings.h"
#include "settings/network_date.h"
#include "settings/update_reply.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

QList<QByteArray> seeds(const char* name)
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(KVORLAN_FIXTURES "/fuzz/") + QString::fromLatin1(name));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            out.append(f.readAll());
    }
    return out;
}

TEST(FuzzSeeds, Sntp)
{
    const auto all = seeds("sntp");
    ASSERT_FALSE(all.isEmpty());
    int dates = 0;
    for (const QByteArray& d : all) {
        const auto date = parseSntpReply(d);
        if (!date)
            continue;
        ++dates;
        EXPECT_EQ(d.size(), 48);
        EXPECT_GE(*date, 25569.0);
        EXPECT_LT(*date, 25569.0 + 4294967296.0 / 86400.0);
    }
    EXPECT_GT(dates, 0);
}

TEST(FuzzSeeds, UpdateReply)
{
    const auto all = seeds("update_reply");
    ASSERT_FALSE(all.isEmpty());
    int offers = 0;
    for (const QByteArray& d : all) {
        const UpdateReply r = parseUpdateReply(d);
        if (!r.link)
            continue;
        ++offers;
        EXPECT_FALSE(r.link->contains(u'"'));
        EXPECT_FALSE(r.fileName.contains(u'&'));
        EXPECT_FALSE(r.sizeText.contains(u"&hid"));
        if (isPlainFileName(r.fileName)) {
            EXPECT_FALSE(r.fileName.contains(u'/'));
            EXPECT_FALSE(r.fileName.contains(u'\\'));
            EXPECT_NE(r.fileName, u"..");
        }
    }
    EXPECT_GT(offers, 0);
}

TEST(FuzzSeeds, InstallationSettings)
{
    const auto all = seeds("installation_settings");
    ASSERT_FALSE(all.isEmpty());
    for (const QByteArray& d : all) {
        const InstallationSettings s = parseInstallationSettings(d);
        EXPECT_FALSE(s.timeServer.isEmpty());
        EXPECT_NE(s.timePort, 0);
        EXPECT_TRUE(s.publisherKey.isEmpty() || s.publisherKey.size() == 32);
    }
}

} // namespace
} // namespace kvorlan
