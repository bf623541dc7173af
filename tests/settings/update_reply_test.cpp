#include "settings/update_reply.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace kvorlan {
namespace {

TEST(UpdateReply, CutsLinkNameAndSize)
{
    const QByteArray reply
        = R"({"href":"https://dl.invalid/d/abc?uid=0&filename=Kvorlan.exe&disposition=attachment&fsize=3145728&hid=9f","method":"GET"})";
    const UpdateReply r = parseUpdateReply(reply);
    ASSERT_TRUE(r.link.has_value());
    EXPECT_EQ(
        *r.link, u"https://dl.invalid/d/abc?uid=0&filename=Kvorlan.exe&disposition=attachment&fsize=3145728&hid=9f");
    EXPECT_EQ(r.fileName, u"Kvorlan.exe");
    EXPECT_EQ(r.sizeText, u"3145728");
}

TEST(UpdateReply, OffersNothingWithoutHrefQuoteOrFileName)
{
    struct Case {
        const char* name;
        QByteArray reply;
    } cases[] = {
        { "error reply", R"({"error":"NotFound","message":"Не найдено"})" },
        { "blank before colon", R"({"href" : "https://h/d?filename=K.exe&fsize=1&hid=1"})" },
        { "no closing quote", R"({"href":"https://h/d?filename=K.exe&fsize=1&hid=1)" },
        { "no filename", R"({"href":"https://h/d?fsize=1&hid=1"})" },
        { "filename outside the link", R"({"href":"https://h/d?fsize=1&hid=1","x":"filename=K.exe"})" },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        const UpdateReply r = parseUpdateReply(c.reply);
        EXPECT_FALSE(r.link.has_value()) << c.name;
        EXPECT_TRUE(r.fileName.isEmpty()) << c.name;
    }
}

TEST(UpdateReply, SizeTextNeedsFsizeAndHid)
{
    EXPECT_EQ(parseUpdateReply(R"({"href":"https://h/d?filename=K.exe&fsize=12"})").sizeText, u"");
    EXPECT_EQ(parseUpdateReply(R"({"href":"https://h/d?hid=0&filename=K.exe&fsize=12&hid=1"})").sizeText, u"12");
    // A name without '&' after it runs to the link's end.
    EXPECT_EQ(parseUpdateReply(R"({"href":"https://h/d?fsize=1&hid=2&filename=K.exe"})").fileName, u"K.exe");
}

TEST(UpdateReply, PlainFileNames)
{
    for (const char* good : { "Kvorlan.exe", "kvorlan", "Квор лан.exe", "a..b" })
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(good))) << good;
    for (const char* bad : { "", ".", "..", "../kvorlan", "..\\Kvorlan.exe", "dir/Kvorlan.exe", "C:Kvorlan.exe",
             "Kvorlan.exe\r\ndel x", "tab\tname", "a*b", "name.", "name ", "x\"y", "a|b" })
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(isPlainFileName(QString(256, u'a')));
}

TEST(UpdateReply, RequestKeepsThePublicLinkUnencoded)
{
    const QUrl url
        = updateRequestUrl(QStringLiteral("https://127.0.0.1:8443/"), QStringLiteral("https://pub.invalid/d/Ab-9_x"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
        u"https://127.0.0.1:8443/v1/disk/public/resources/download?public_key=https://pub.invalid/d/Ab-9_x");
}

TEST(UpdateProgress, PositionsForTenBlocks)
{
    QList<int> positions;
    for (int block = 0; block <= 10; ++block)
        positions.append(downloadProgressPosition(block, 10240));
    EXPECT_EQ(positions, (QList<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));
    EXPECT_EQ(downloadProgressPosition(25, 10240), 100); // the bar keeps 100
    EXPECT_EQ(downloadProgressPosition(1, 409600), 0); // 0.25 rounds to 0
    EXPECT_EQ(downloadProgressPosition(1, 204800), 0); // 0.5 to the even 0
    EXPECT_EQ(downloadProgressPosition(3, 204800), 2); // 1.5 to the even 2
    EXPECT_EQ(downloadProgressPosition(5, 0), 0); // program file not found
}

TEST(ReplacementScript, WindowsBatch)
{
    const ReplacementScript s = windowsReplacementScript();
    EXPECT_EQ(s.fileName, u"ren.bat");
    EXPECT_EQ(s.bytes,
        QByteArray("@echo off\r\ntimeout /t 2\r\ndel Kvorlan.exe \r\nren Kvorlan.exe.new Kvorlan.exe \r\n"
                   "Kvorlan.exe\r\ndel ren.bat \r\n"));
}

TEST(ReplacementScript, PosixShellQuotesItsNames)
{
    const ReplacementScript s = posixReplacementScript(QStringLiteral("/opt/it's here"), QStringLiteral("kvorlan"));
    EXPECT_EQ(s.fileName, u"ren.sh");
    EXPECT_EQ(s.bytes,
        QByteArray("#!/bin/sh\nsleep 2\n"
                   "mv -f -- '/opt/it'\\''s here/kvorlan.new' '/opt/it'\\''s here/kvorlan' || exit 1\n"
                   "'/opt/it'\\''s here/kvorlan' >/dev/null 2>&1 &\n"
                   "rm -f -- \"$0\"\n"));
}

TEST(UpdateSwitch, Captions)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        { u"Проверять обновления:: Yes", u"Проверять обновления:: No" },
        { u"Проверять обновления:: No", u"Проверять обновления:: Yes" },
        { u"Проверять обновления:", u"Проверять обновления:" },
        { u"Check updates: yes", u"Check updates: yes" }, // case-sensitive
        { u"No and Yes", u"Yes and Yes" }, // the first "No" wins
        { u"Yes, Yes", u"No, Yes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(switchUpdateCaption(QString::fromUtf16(c.before)), QString::fromUtf16(c.after));
    const QString start = QStringLiteral("Проверять обновления:: Yes");
    EXPECT_EQ(switchUpdateCaption(switchUpdateCaption(start)), start);
}

} // namespace
} // namespace kvorlan
