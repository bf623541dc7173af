#include "settings/installation_settings.h"

#include "platform/text_file.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

namespace kvorlan {
namespace {

const QByteArray Key32 = QByteArray(32, '\x5a');

TEST(InstallationSettings, DefaultsWithoutAFile)
{
    const InstallationSettings s = readInstallationSettings();
    EXPECT_EQ(s.timeServer, u"pool.ntp.org");
    EXPECT_EQ(s.timePort, 123);
    EXPECT_TRUE(s.updateService.isEmpty());
    EXPECT_FALSE(s.updateSourceConfigured());
}

TEST(InstallationSettings, ReadsEveryKeyBesideTheExecutable)
{
    const QByteArray text = "# time and updates\r\n[network]\r\n  TimeServer =  127.0.0.1 \r\ntimeport=1123\r\n"
                            "updateservice = https://127.0.0.1:8443\nupdatelink = https://example.invalid/d/abc\n"
                            "publisherkey = "
        + Key32.toBase64() + "\ntimeserver = second.invalid\n";
    ASSERT_TRUE(writeFileAtomically(programDirFile(QStringLiteral("install.ini")), text));
    const InstallationSettings s = readInstallationSettings();
    EXPECT_EQ(s.timeServer, u"127.0.0.1"); // the first occurrence counts
    EXPECT_EQ(s.timePort, 1123);
    EXPECT_EQ(s.updateService, u"https://127.0.0.1:8443");
    EXPECT_EQ(s.updateLink, u"https://example.invalid/d/abc");
    EXPECT_EQ(s.publisherKey, Key32);
    EXPECT_TRUE(s.updateSourceConfigured());
}

TEST(InstallationSettings, UnusableValuesKeepTheirDefaults)
{
    struct Case {
        const char* line;
    } cases[] = {
        { "timeport = 0" },
        { "timeport = 65536" },
        { "timeport = -1" },
        { "timeport = 12x" },
        { "timeserver =" },
        { "publisherkey = not base64!" },
        { "publisherkey = AAAA" }, // 3 bytes, not 32
        { "=value without key" },
        { "no equals sign" },
    };
    for (const auto& c : cases) {
        const InstallationSettings s = parseInstallationSettings(QByteArray(c.line) + "\r\nupdateservice = x\r\n");
        EXPECT_EQ(s.timeServer, u"pool.ntp.org") << c.line;
        EXPECT_EQ(s.timePort, 123) << c.line;
        EXPECT_TRUE(s.publisherKey.isEmpty()) << c.line;
        EXPECT_EQ(s.updateService, u"x") << c.line;
    }
}

TEST(InstallationSettings, UpdatesNeedServiceLinkAndKey)
{
    const QByteArray all = "updateservice = https://h\r\nupdatelink = l\r\npublisherkey = " + Key32.toBase64() + "\r\n";
    EXPECT_TRUE(parseInstallationSettings(all).updateSourceConfigured());
    for (const char* drop : { "updateservice", "updatelink", "publisherkey" }) {
        QByteArray text = all;
        text.replace(drop, "ignored");
        EXPECT_FALSE(parseInstallationSettings(text).updateSourceConfigured()) << drop;
    }
}

} // namespace
} // namespace kvorlan
