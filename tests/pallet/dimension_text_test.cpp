#include "pallet/dimension_text.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using kvorlan::ParseDimensionText;

TEST(DimensionText, ClipboardAndCommandLineTexts)
{
    struct Case {
        const char* name;
        QStringList texts;
        std::array<const char*, 3> fields;
    } cases[] = {
        { "crossed", { QStringLiteral("600x400x300") }, { "600", "400", "300" } },
        { "spaced", { QStringLiteral("600 x 400 x 300") }, { "600", "400", "300" } },
        { "cyrillicCross", { QStringLiteral("600х400х300") }, { "600", "400", "300" } },
        { "oneNumberRepeats", { QStringLiteral("600") }, { "600", "600", "600" } },
        { "twoNumbersRepeatTheLast", { QStringLiteral("600x400") }, { "600", "400", "400" } },
        { "noDigits", { QStringLiteral("abc") }, { "0", "0", "0" } },
        { "empty", { QString() }, { "0", "0", "0" } },
        { "lineBreakAfterACopiedCell", { QStringLiteral("600\r\n") }, { "600", "600", "600" } },
        { "leadingBlanksAndZeros", { QStringLiteral("  0600*0400*0300") }, { "600", "400", "300" } },
        { "textBeforeTheNumbers", { QStringLiteral("box 600x400x300") }, { "0", "600", "400" } },
        { "signDropped", { QStringLiteral("-600x+400x300") }, { "600", "400", "300" } },
        { "decimalCutOff", { QStringLiteral("600.5x400,7x300") }, { "600", "400", "300" } },
        { "tooLongStaysAsTyped", { QStringLiteral("99999999999999999999x1x2") }, { "99999999999999999999", "1", "2" } },
        { "threeArguments", { QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("300") },
            { "600", "400", "300" } },
        { "twoArgumentsThirdFromTheSecond", { QStringLiteral("600"), QStringLiteral("400x300") },
            { "600", "400", "300" } },
        { "moreArgumentsIgnored",
            { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4") }, { "1", "2", "3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fields = ParseDimensionText(c.texts);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fields[size_t(i)], QString::fromLatin1(c.fields[size_t(i)])) << "field " << i;
    }
}
