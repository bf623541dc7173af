#include "pallet/pack_calculation.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

PackFieldTexts box(
    const char* L, const char* B, const char* H, const char* profile, const char* perPack, const char* boxes)
{
    PackFieldTexts f;
    f.boxLength = QString::fromUtf8(L);
    f.boxWidth = QString::fromUtf8(B);
    f.boxHeight = QString::fromUtf8(H);
    f.profile = QString::fromUtf8(profile);
    f.boxesPerPack = QString::fromUtf8(perPack);
    f.boxes = QString::fromUtf8(boxes);
    return f;
}

std::optional<QString> text(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

} // namespace

TEST(PackCalculation, Cases)
{
    struct Case {
        const char* name;
        PackFieldTexts in;
        const char *length, *width, *height, *packs, *message;
    };
    const Case cases[] = {
        { "worked example", box("300", "200", "100", "B - 3.1", "10", "1000"), "505", "306", "62", "100", nullptr },
        { "profile C", box("400", "300", "250", "C - 3.7", "", ""), "706", "557", nullptr, nullptr, nullptr },
        { "half down to even", box("246", "246", "10", "B+C - 7", "", ""), "502", "270", nullptr, nullptr, nullptr },
        { "half up to even", box("247", "246", "10", "B+C - 7", "", ""), "504", "270", nullptr, nullptr, nullptr },
        { "packs rounded up", box("300", "200", "100", "B - 3.1", "10", "1001"), "505", "306", "62", "101", nullptr },
        { "no boxes per pack", box("300", "200", "100", "B - 3.1", "", "1000"), "505", "306", nullptr, nullptr,
            nullptr },
        { "zero boxes per pack", box("300", "200", "100", "B - 3.1", "0", "1000"), "505", "306", nullptr, nullptr,
            nullptr },
        { "empty box side", box("300", "", "100", "B - 3.1", "10", "1000"), nullptr, nullptr, nullptr, nullptr,
            nullptr },
        { "zero box side", box("300", "0", "100", "B - 3.1", "10", "1000"), nullptr, nullptr, nullptr, nullptr,
            nullptr },
        // 65536 x 65536 would make a 32-bit product of the sides 0.
        { "product that wraps", box("65536", "65536", "1", "E - 1.7", "", ""), "131075", "65540", nullptr, nullptr,
            nullptr },
        // Not cut to 16 bits.
        { "wide pack", box("40000", "30000", "100", "B - 3.1", "", ""), "70005", "30106", nullptr, nullptr, nullptr },
        { "bad box side", box("30x", "200", "100", "B - 3.1", "10", "1000"), nullptr, nullptr, nullptr, nullptr,
            "'30x' is not a valid integer value" },
        { "bad boxes per pack", box("300", "200", "100", "B - 3.1", "ten", "1000"), "505", "306", nullptr, nullptr,
            "'ten' is not a valid integer value" },
        { "bad order", box("300", "200", "100", "B - 3.1", "10", "1e3"), "505", "306", "62", nullptr,
            "'1e3' is not a valid integer value" },
        { "profile without a number", box("300", "200", "100", "abc", "10", "1000"), "500", "300", "0", "100",
            nullptr },
    };
    for (const Case& k : cases) {
        const PackResults r = calculatePack(k.in);
        EXPECT_EQ(r.packLength, text(k.length)) << k.name;
        EXPECT_EQ(r.packWidth, text(k.width)) << k.name;
        EXPECT_EQ(r.packHeight, text(k.height)) << k.name;
        EXPECT_EQ(r.packs, text(k.packs)) << k.name;
        EXPECT_EQ(r.message, text(k.message)) << k.name;
    }
}

TEST(PackCalculation, FluteHeightFromTheTail)
{
    const std::pair<const char*, long double> cases[] = {
        { "B - 3.1", 3.1L },
        { "C - 3.7", 3.7L },
        { "E - 1.7", 1.7L },
        { "B+C - 7", 7 },
        { "B+E - 5", 5 },
        { "B-3.1", -3.1L },
        { "B - 3,1", 1 },
        { "abc", 0 },
        { "", 0 },
        { "B - 0", 0 },
        { "  4.5", 4.5L },
        { "x 2e1", 20 },
    };
    for (const auto& [profile, t] : cases)
        EXPECT_EQ(ReadFluteHeight(QString::fromUtf8(profile)), t) << profile;
    // The text's length is kept to 8 bits: of 303 characters only the tails
    // starting among the first 47 are tried.
    EXPECT_EQ(ReadFluteHeight(QString(300, u'x') + QStringLiteral("3.1")), 0);
    EXPECT_EQ(ReadFluteHeight(QString(250, u'x') + QStringLiteral("3.1")), 3.1L);
}
