/*
 * Checks the text conversions, mostly with tables of input, expected success and expected value.
 * The reading tests fill the output with a marker value first, so they also prove that a failed
 * conversion leaves it untouched. Real numbers depend on the global DecimalSeparator, which the
 * tests set through SeparatorScope so that one test's choice does not leak into the next. The
 * later tests cover the search and cutting helpers and the folder part of a path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/uConvert.h"

namespace {
// Restores the separator the test program runs with.
class SeparatorScope {
public:
    // Saved is initialised before the body overwrites the global, so the destructor puts back the
    // earlier value even when an ASSERT leaves the test early.
    explicit SeparatorScope(char separator) : Saved(DecimalSeparator) { DecimalSeparator = separator; }
    ~SeparatorScope() { DecimalSeparator = Saved; }

private:
    char Saved;
};
} // namespace

TEST(ConvertTest, TextIsAnIntegerOnlyWhenItHoldsDigitsAlone)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // 2147483647 is the largest int32_t and one more must fail instead of wrapping. Signs and
    // blanks are refused too, unlike in TextToReal, and the last row holds two bytes above 127,
    // which are not ASCII digits.
    const Case cases[] = {
        {"0", true, 0},          {"007", true, 7},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"", false, 0},           {"-1", false, 0},
        {"+1", false, 0},        {" 1", false, 0},         {"1 ", false, 0},
        {"1.0", false, 0},       {"12a", false, 0},        {"\xd9\xa3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -99, so finding it afterwards means nothing was written.
        int32_t value = -99;
        EXPECT_EQ(TextToInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99); // a failure leaves the value alone
    }
}

TEST(ConvertTest, TextIsARealWithCommaOrPointAsSeparatorUnderEitherSystemSeparator)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks and tabs are accepted around the number but not inside it. Only one separator may
    // occur, so there is no grouping of thousands: "1.234,5" fails. A digit may be missing on one
    // side of the separator, as in ",5" and "5.", but not on both.
    const Case cases[] = {
        {"12,3", true, 12.3},     {"12.3", true, 12.3},    {"-1.5", true, -1.5},
        {"+2", true, 2.0},        {" 4,25 ", true, 4.25},  {"\t7\t", true, 7.0},
        {"1e3", true, 1000.0},    {"1E-2", true, 0.01},    {"2,5e+1", true, 25.0},
        {",5", true, 0.5},        {"5.", true, 5.0},       {"-0", true, -0.0},
        {"1.234,5", false, 0},    {"1,2,3", false, 0},     {"", false, 0},
        {"   ", false, 0},        {"abc", false, 0},       {"12a", false, 0},
        {"1 2", false, 0},        {"1e", false, 0},        {"e5", false, 0},
        {".", false, 0},          {"-", false, 0},         {"1e5.5", false, 0},
        {"nan", false, 0},        {"inf", false, 0},       {"0x10", false, 0},
        {"--1", false, 0},
    };
    // The table runs under both settings because reading accepts comma and point alike; the
    // setting matters only for writing.
    for (char separator : {',', '.'}) {
        SeparatorScope scope(separator);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " with separator " + separator);
            double value = -99.0;
            ASSERT_EQ(TextToReal(c.text, value), c.ok);
            EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99.0);
        }
    }
}

TEST(ConvertTest, RealTooLargeForADoubleIsNoNumberAndOneTooSmallReadsAsZero)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The exponent alone does not decide the range. "99999999999999999999e289" is about 1e309 and
    // too large although 289 looks harmless, while "0,0001e-321" is 1e-325, below the smallest
    // subnormal, and reads as zero. 1e-310 is subnormal but still representable, so it must keep
    // its value.
    const Case cases[] = {
        {"1e999", false, 0},
        {"-1e400", false, 0},
        {"1,8e308", false, 0},
        {"99999999999999999999e289", false, 0},
        {"0,001e312", false, 0},
        {"1e999999999999999999999", false, 0},
        {"1e-400", true, 0.0},
        {"-1.5e-999", true, -0.0},
        {"1000e-330", true, 0.0},
        {"0,0001e-321", true, 0.0},
        {"1,7e308", true, 1.7e308},
        {"1e-310", true, 1e-310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -99.0;
        ASSERT_EQ(TextToReal(c.text, value), c.ok);
        // Negative and positive zero compare equal here, so the sign of an underflowed "-1.5e-999"
        // is not checked.
        EXPECT_EQ(value, c.ok ? c.value : -99.0);
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST(ConvertTest, RealIsShownInGeneralFormatWithTheSystemSeparator)
{
    struct Case {
        double value;
        const char* comma;
    };
    // At most 15 significant digits are written and trailing zeros are dropped. The exponent form
    // starts at 1E+15 and below 0.0001, and the exponent is not padded: 1E-5, not 1E-05.
    const Case cases[] = {
        {0.0, "0"},
        {12.3, "12,3"},
        {-1.5, "-1,5"},
        {13.0, "13"},
        {0.1 + 0.2, "0,3"},                    // 15 significant digits hide the binary rest
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},  // 15 digits: still plain
        {1e15, "1E+15"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
        {1.5e300, "1,5E+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comma);
        {
            SeparatorScope scope(',');
            EXPECT_EQ(RealToText(c.value), c.comma);
        }
        // The expected text for the point is derived from the comma column, so the two forms can
        // differ in nothing but the separator.
        std::string point = c.comma;
        for (char& ch : point)
            if (ch == ',')
                ch = '.';
        SeparatorScope scope('.');
        EXPECT_EQ(RealToText(c.value), point);
    }
}

TEST(ConvertTest, RealTextReadsBackToTheSameValue)
{
    for (char separator : {',', '.'}) {
        SeparatorScope scope(separator);
        for (double v : {12.3, -0.004, 1.0 / 7.0, 6.02e23, -1e-9}) {
            double back = 0;
            ASSERT_TRUE(TextToReal(RealToText(v), back)) << RealToText(v);
            // Fifteen digits do not identify every double, so the comparison is relative. 1/7 is
            // written as 0,142857142857143, which is off by about 1.4e-16, within the allowed
            // 1.4e-15.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
        }
    }
}

TEST(ConvertTest, ColoursAreWrittenAsDollarAndEightUpperCaseHexDigits)
{
    EXPECT_EQ(ColorToText(0xC0C0C0), "$00C0C0C0");
    EXPECT_EQ(ColorToText(0), "$00000000");
    // All 32 bits are written, including the top byte that is not part of a plain colour.
    EXPECT_EQ(ColorToText(0xFFFFFFFF), "$FFFFFFFF");
    EXPECT_EQ(ColorToText(0x1C46F0), "$001C46F0");
}

TEST(ConvertTest, ColoursAreReadFromDecimalOrDollarHexText)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t color;
    };
    // Decimal text covers the 32-bit range, and "-1" gives the same bits as 4294967295; one more
    // than that fails. After the dollar sign one to eight hex digits of either case are accepted,
    // so a lone "$", nine digits or a sign fail.
    const Case cases[] = {
        {"$00C0C0C0", true, 0xC0C0C0}, {"$ffffff", true, 0xFFFFFF}, {"15000804", true, 15000804},
        {"-1", true, 0xFFFFFFFF},      {"4294967295", true, 0xFFFFFFFF},
        {"4294967296", false, 0},      {"$", false, 0},             {"$123456789", false, 0},
        {"$12G", false, 0},            {"", false, 0},              {"+5", false, 0},
        {" 5", false, 0},              {"$-1", false, 0},           {"12x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t color = 7;
        EXPECT_EQ(TextToColor(c.text, color), c.ok);
        EXPECT_EQ(color, c.ok ? c.color : 7u);
    }
}

TEST(ConvertTest, SearchHelpersCountPositionsFromOne)
{
    // Positions in this text: a is 1, b 2, the semicolon 3, the blank 4, c 5 and d 6. A result of
    // 0 means not found, which is why counting starts at 1.
    const std::string_view s = "ab; cd";
    EXPECT_EQ(PosCharIn(s, 1, ";"), 3);
    EXPECT_EQ(PosCharIn(s, 4, ";"), 0);
    EXPECT_EQ(PosCharIn(s, 0, "a"), 1); // a start before the text starts at its first character
    EXPECT_EQ(PosCharIn(s, 7, "d"), 0);
    // Skips the semicolon at 3 and the blank at 4 and stops at c.
    EXPECT_EQ(PosCharNotIn(s, 3, "; "), 5);
    EXPECT_EQ(PosCharNotIn("   ", 1, " "), 0);
    EXPECT_TRUE(WordAt(s, 5, "cd"));
    EXPECT_FALSE(WordAt(s, 5, "cde"));
    EXPECT_FALSE(WordAt(s, 0, "ab"));
    EXPECT_TRUE(WordAt(s, 1, ""));
    // Both ends are included: 2 to 4 is three characters. An end past the text is clipped, and a
    // start after the end or past the text gives an empty result.
    EXPECT_EQ(TextBetween(s, 2, 4), "b; ");
    EXPECT_EQ(TextBetween(s, 5, 99), "cd");
    EXPECT_EQ(TextBetween(s, 4, 3), "");
    EXPECT_EQ(TextBetween(s, 9, 12), "");
}

TEST(ConvertTest, CutTextCountsCharactersNotBytes)
{
    EXPECT_EQ(CutText("abcdef", 3), "abc");
    EXPECT_EQ(CutText("ab", 3), "ab");
    EXPECT_EQ(CutText("", 3), "");
    // Each of these letters takes two bytes in UTF-8, so counting bytes would return only the
    // first one. The euro sign below takes three.
    EXPECT_EQ(CutText("äöüß", 2), "äö");
    EXPECT_EQ(CutText("a€b", 2), "a€");
    EXPECT_EQ(CutText("abc", 0), "");
}

TEST(ConvertTest, TrimRightDropsControlCodesAndBlanksAtTheEnd)
{
    // Only the end is trimmed; the next case keeps its leading blank.
    EXPECT_EQ(TrimRight("ab \r\n\t"), "ab");
    EXPECT_EQ(TrimRight(" a b "), " a b");
    EXPECT_EQ(TrimRight("  "), "");
    EXPECT_EQ(TrimRight("ä"), "ä"); // bytes of a UTF-8 character are above 32
}

TEST(ConvertTest, ShortDecimalsReadExactlyAsTheFullConversionReadsThem)
{
    // Up to 15 digits without exponent take a shorter road; it must give the same double.
    std::mt19937_64 random(7);
    // The fixed seed gives the same 20000 texts on each run. Odd n uses the comma and every third
    // text is negative, so both separators occur with both signs.
    for (int n = 0; n < 20000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 15);
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += static_cast<char>('0' + random() % 10);
        // The position may be 0 or the very end, which produces texts such as ",5" and "5." as
        // well.
        const size_t separator = random() % (text.size() + 1);
        text.insert(separator, 1, n % 2 ? ',' : '.');
        if (n % 3 == 0)
            text.insert(0, 1, '-');
        std::string pointed = text;
        std::replace(pointed.begin(), pointed.end(), ',', '.');
        // from_chars knows only the point as separator, hence the replaced copy. The sign is taken
        // off and applied afterwards, which also yields -0.0 for a negative zero.
        const size_t sign = pointed[0] == '-' ? 1 : 0;
        double expected = 0;
        std::from_chars(pointed.data() + sign, pointed.data() + pointed.size(), expected);
        if (sign)
            expected = -expected;
        double value = 0;
        ASSERT_TRUE(TextToReal(text, value)) << text;
        // Exact equality on purpose: a result one unit in the last place away is a failure.
        ASSERT_EQ(value, expected) << text;
    }
}

TEST(ExtractFolderTest, ReturnsTheFolderOnlyWhenTheLastPartHasAnExtension)
{
    // The last part needs a dot with at least one character after it: "projekt." fails, while
    // "projekt.." passes because the second dot follows the first. Dots in folder names do not
    // count. Slash and backslash both separate, even mixed, and the closing separator stays in the
    // result.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/anna/projekt.orvp", "/home/anna/"},
        {"C:\\Daten\\projekt.orvp", "C:\\Daten\\"},
        {"C:\\Daten/mixed\\p.orvp", "C:\\Daten/mixed\\"},
        {"/home/an.na/projekt.orvp", "/home/an.na/"},
        {"/home/an.na/projekt", ""},
        {"/home/anna/projekt.", ""},
        {"/home/anna/projekt..", "/home/anna/"},
        {"/home/anna/p.tar.gz", "/home/anna/"},
        {"/home/anna/.orvp", "/home/anna/"},
        {"projekt.orvp", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(ExtractFolder(name), folder) << name;
}
