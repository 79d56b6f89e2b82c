// The number writer of recordings and exports against the formatted print it replaces: the same
// bytes for every value, with either decimal separator.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

#include "common/uConvert.h"
#include "common/uNumberFormat.h"
#include "support/PrintfNumberText.h"

namespace {

// Compares AppendReal and RealToText with the print for both separators. An ASSERT leaves only
// this helper, so the caller's loop goes on to the next value.
void ExpectSameReal(double value)
{
    for (char separator : {',', '.'}) {
        // The leading "x" proves that the text is appended to and not replaced.
        std::string appended = "x";
        AppendReal(appended, value, separator);
        ASSERT_EQ(appended, "x" + PrintedReal(value, separator))
            << "value " << value << " separator " << separator;
        DecimalSeparator = separator;
        ASSERT_EQ(RealToText(value), PrintedReal(value, separator));
    }
    // RealToText reads the global separator, so the loop has to set it; the comma is put back for
    // whatever runs next.
    DecimalSeparator = ',';
}

TEST(NumberFormatTest, RealsAreWrittenByteForByteAsTheFormattedPrintWroteThem)
{
    // The values sit at the edges of the format: the switch to the exponent form, rounding that
    // carries into a new digit, ties, subnormals and the non-finite values. Comparing text instead
    // of numbers makes the sign of zero and NaN testable.
    const double table[] = {
        0.1 + 0.2,                                    // 0,3
        1e15,                                         // 1E+15
        1e-5,                                         // 1E-5
        1e20,                                         // 1E+20
        -0.0,                                         // -0
        0.0,
        4.9406564584124654e-324,                      // the smallest subnormal
        2.2250738585072009e-308,                      // the largest subnormal
        DBL_MAX,
        -DBL_MIN,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        12.3,
        -4,
        1.0 / 3.0,
        2.0 / 3.0,
        123456789012345.0,                            // 15 digits, still plain
        999999999999999.4,
        999999999999999.5,                            // rounds up to 1E+15
        1234567890123455.0,                           // an exact tie at the 16th digit: to even
        1234567890123445.0,
        0.0001,
        0.00009999999999999999,
        1e100,
        -2.5e-7,
        1.5e300,
        6.02214076e23,
    };
    for (double value : table)
        ExpectSameReal(value);
}

TEST(NumberFormatTest, RandomBitPatternsAndDecimalValuesAreWrittenAsTheFormattedPrintWroteThem)
{
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 100000; ++i) {
        // One random number serves twice. Its bits are first taken as a double, which can give
        // NaN, infinities and subnormals. Below, it becomes a whole number from -1000000 to
        // 1000000 divided by a power of ten from 0 to 15, chosen by its top four bits.
        const uint64_t bits = random();
        double value;
        // memcpy reinterprets the bits without breaking the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        ExpectSameReal(value);
        // Values as devices send them: few digits, moderate magnitudes.
        ExpectSameReal(static_cast<double>(static_cast<int64_t>(bits % 2000001) - 1000000) /
                       std::pow(10.0, static_cast<int>(bits >> 60)));
    }
}

TEST(NumberFormatTest, FixedDecimalsAreWrittenAsTheFormattedPrintWroteThem)
{
    // Several values look like ties but are not. 1.005 is stored slightly below that number, so
    // two places give 1,00; a writer that multiplies by 100 and rounds could get 1,01.
    const double table[] = {0, 0.4, 1.005, 0.0005, 0.0015, 2.675, 12345.6785, 1e15 + 0.25,
                            9223372036854.775, -0.0, -3.14159, 1e40};
    for (double value : table) {
        for (int decimals : {0, 2, 3, 6}) {
            for (char separator : {',', '.'}) {
                std::string text;
                AppendFixed(text, value, decimals, separator);
                EXPECT_EQ(text, PrintedFixed(value, decimals, separator))
                    << value << " with " << decimals << " places";
            }
        }
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // Whole milliseconds up to 99999999.999 seconds, checked with three places.
        const double seconds = static_cast<double>(random() % 100000000000) / 1000.0;
        std::string text;
        AppendFixed(text, seconds, 3, ',');
        ASSERT_EQ(text, PrintedFixed(seconds, 3, ','));
    }
    std::string none = "x";
    // Infinity and 1e41 must add nothing at all, not a shortened number; 1e40 in the table above
    // is still compared with the print.
    AppendFixed(none, std::numeric_limits<double>::infinity(), 3, ',');
    AppendFixed(none, 1e41, 3, ',');
    EXPECT_EQ(none, "x") << "no digits for what the room does not hold";
}

TEST(NumberFormatTest, IntegersAreWrittenInDecimal)
{
    // INT64_MIN has no positive counterpart in int64_t, so a writer that simply negates the value
    // would overflow.
    for (int64_t value : {int64_t(0), int64_t(7), int64_t(-42), INT64_MAX, INT64_MIN}) {
        std::string text;
        AppendInteger(text, value);
        EXPECT_EQ(text, std::to_string(value));
    }
}

} // namespace
