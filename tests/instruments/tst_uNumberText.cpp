/*
 * Checks how a double becomes display text in two steps: ValueToText writes the number, then
 * FormatDecimals cuts or pads the decimals of that text. Both steps run under a chosen global
 * DecimalSeparator, which a scope object sets and puts back. Because the second step works on text
 * alone, it is also tested with hand-written strings and with values that have no decimals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/uConvert.h"
#include "instruments/uNumberText.h"

namespace {
class SeparatorScope {
public:
    // Saved is initialised before the body overwrites the global, so the destructor restores the
    // earlier separator even when a failed ASSERT leaves the test early.
    explicit SeparatorScope(char separator) : Saved(DecimalSeparator) { DecimalSeparator = separator; }
    ~SeparatorScope() { DecimalSeparator = Saved; }

private:
    char Saved;
};

std::string WithSeparator(std::string text, char separator)
{
    for (char& c : text)
        if (c == ',')
            c = separator;
    return text;
}

// The display text of a value, as the numeric display builds it.
std::string Display(double value, int places, bool fixed)
{
    std::string text;
    if (!ValueToText(value, text))
        return "<failed>";
    return FormatDecimals(text, places, fixed);
}
} // namespace

TEST(NumberTextTest, ValueIsShownWithItsDecimalsCutOrPaddedUnderEitherSeparator)
{
    struct Case {
        double value;
        int places;
        bool fixed;
        const char* shown; // with "," standing for the system separator
    };
    // Decimals are cut, not rounded: -12.999 with 1 place gives "-12,9". The sign survives a cut
    // to "-0", -1 places acts like 0, and an exponent stays behind the shortened mantissa, as in
    // "-2,5E-7".
    const Case cases[] = {
        {13.3, 2, false, "13,3"},   {13.3, 2, true, "13,30"},    {12.345, 2, false, "12,34"},
        {12.345, 0, false, "12"},   {12.345, 0, true, "12"},     {12.0, 0, true, "12"},
        {12.0, 2, true, "12,00"},   {12.0, 2, false, "12"},      {-0.5, 0, false, "-0"},
        {-0.5, 1, true, "-0,5"},    {0.0, 2, true, "0,00"},      {0.0, 0, false, "0"},
        {-12.999, 1, false, "-12,9"}, {1.0 / 3.0, 4, true, "0,3333"}, {0.25, 5, true, "0,25000"},
        {5.0, -1, true, "5"},       {1e20, 2, true, "1,00E+20"}, {-2.56e-7, 1, false, "-2,5E-7"},
        {1.5e300, 0, false, "1E+300"},
    };
    for (char separator : {',', '.'}) {
        SeparatorScope scope(separator);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.shown) + " with separator " + separator);
            EXPECT_EQ(Display(c.value, c.places, c.fixed), WithSeparator(c.shown, separator));
        }
    }
}

TEST(NumberTextTest, FormatDecimalsWorksOnTheTextWhateverItsSeparator)
{
    SeparatorScope scope(',');
    EXPECT_EQ(FormatDecimals("1.23456", 3, false), "1.234"); // cuts at the first "," or "."
    EXPECT_EQ(FormatDecimals("1.2", 3, true), "1.200");
    EXPECT_EQ(FormatDecimals("7", 2, true), "7,00");         // appends the system separator
    EXPECT_EQ(FormatDecimals("7,", 2, true), "7,00");
    EXPECT_EQ(FormatDecimals("7,5", 0, false), "7");
    // Empty text stays empty; even fixed padding adds no separator or zeros.
    EXPECT_EQ(FormatDecimals("", 2, true), "");
}

TEST(NumberTextTest, NotANumberAndInfinityAreShownWithoutDecimals)
{
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        std::string text;
        ASSERT_TRUE(ValueToText(value, text));
        EXPECT_FALSE(text.empty());
        // Fixed with 2 places would pad a plain number, so unchanged text shows that these values
        // are left out of padding.
        EXPECT_EQ(FormatDecimals(text, 2, true), text);
    }
}
