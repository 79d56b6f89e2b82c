// The device header's 32-bit path, as on an 8-bit AVR where double is a 32-bit float, built
// here on the host with the float type forced: the number table against printf of the float
// widened to double, and the parser's numbers at float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "device/DeviceTestSupport.h"

namespace f32 {
#define ORV_DOUBLE_IS_FLOAT
#include "../../device/orvento.h"
} // namespace f32

using DeviceTest::TSink;

TEST(DeviceFloat32Test, FixedNotationIsWhatPrintfPrintsForTheFloatWidened)
{
    for (double sample : DeviceTest::SampleValues(20000, 17)) {
        const float value = static_cast<float>(sample);
        // The range is checked after narrowing, because a finite double can become infinity as a
        // float, and 999999999.9 becomes exactly 1e9f. From that magnitude on the exponent form is
        // expected, which the next test covers.
        if (!std::isfinite(value) || std::fabs(value) >= 1e9f)
            continue;
        for (int decimals = 0; decimals <= 9; ++decimals) {
            TSink sink;
            ASSERT_EQ(f32::orv_send_number(&TSink::Write, &sink, 5, value, decimals), f32::ORV_OK);
            ASSERT_EQ(sink.Bytes, DeviceTest::PrintfFixed(double(value), decimals))
                << "value " << value << " decimals " << decimals;
        }
    }
}

TEST(DeviceFloat32Test, LargeFloatsUseTheExponentFormAsPrintfRoundsThem)
{
    // 1e9f is the first value the fixed-notation test leaves out, and -3.4028235e38f has the
    // largest finite magnitude. 1234567890.0f is stored as 1234567936, so the expected text comes
    // from the stored float, not from the literal.
    const float cases[] = {1e9f, -3.4028235e38f, 1234567890.0f, 9.9999e12f, 2.5e20f};
    for (float value : cases)
        for (int decimals = 0; decimals <= 9; ++decimals) {
            TSink sink;
            ASSERT_EQ(f32::orv_send_number(&TSink::Write, &sink, 5, value, decimals), f32::ORV_OK);
            EXPECT_EQ(sink.Bytes, DeviceTest::PrintfExponent(double(value), decimals));
        }
}

TEST(DeviceFloat32Test, AValueBeyondTheFloatRangeIsRefusedAsInfinity)
{
    TSink sink;
    // 1e39 is finite as a double but above the float maximum of about 3.4e38, so it only turns
    // into infinity on narrowing.
    EXPECT_EQ(f32::orv_send_number(&TSink::Write, &sink, 5, 1e39, 2), f32::ORV_ERR_VALUE);
    // A refused value must leave no partial message behind.
    EXPECT_EQ(sink.Bytes, "");
}

TEST(DeviceFloat32Test, TheParserReadsNumbersToFloatPrecision)
{
    struct TLast {
        // NaN marks that no number has arrived: if the callback never runs, the comparison below
        // fails.
        double Value = NAN;
        static void Number(void* ctx, unsigned, double value) { static_cast<TLast*>(ctx)->Value = value; }
    };
    // The first case has a decimal comma and must read as 12.3.
    const struct {
        const char* command;
        double value;
    } cases[] = {{"#5F12,3;", 12.3}, {"#5F-0.001;", -0.001}, {"#5F123456789012;", 123456789012.0},
                 {"#5F1e30;", 1e30}, {"#5F3.4e38;", 3.4e38}, {"#5F1.5e-30;", 1.5e-30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TLast last;
        f32::orv_parser parser;
        f32::orv_parser_init(&parser, &TLast::Number, nullptr, &last);
        for (const char* p = c.command; *p; ++p)
            f32::orv_parser_feed(&parser, *p);
        // The tolerance is relative: for 12.3 it is about 4.9e-6, roughly five steps between
        // neighbouring floats.
        EXPECT_NEAR(float(last.Value), float(c.value), std::fabs(c.value) * 4e-7);
    }
}

// Up to nine significant digits the mantissa is whole, and the parser's float is the nearest
// one as strtof finds it, ties to even, subnormals, zero and overflow to infinity included.
TEST(DeviceFloat32Test, TheParserReadsUpToNineDigitsAsTheNearestFloat)
{
    struct TLast {
        double Value = NAN;
        static void Number(void* ctx, unsigned, double value) { static_cast<TLast*>(ctx)->Value = value; }
    };
    // 16777217 lies midway between two floats and goes down to 16777216, while 16777219 goes up to
    // 16777220. 7.1e-46 is just over half the smallest subnormal and rounds up to it; 7e-46
    // becomes zero.
    std::vector<std::string> payloads = {"0",        "-0",          "1",          "16777217",
                                         "16777219", "3.4028235e38", "3.4028236e38", "3.5e38",
                                         "1e39",     "1.4e-45",     "7.1e-46",    "7e-46",
                                         "1.17549435e-38", "0.1",   "-2.5e-3",    "999999999e-56",
                                         "123456789e30", "5e-324"};
    // The fixed seed repeats the same payloads on every run.
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        const unsigned digits = 1 + random() % 9;
        std::string text;
        for (unsigned d = 0; d < digits; ++d)
            text += char('0' + random() % 10);
        // Exponents run from -60 to 39; the cast comes before the subtraction because unsigned
        // arithmetic would wrap.
        text += "e" + std::to_string(static_cast<int>(random() % 100) - 60);
        payloads.push_back(text);
    }
    for (const std::string& payload : payloads) {
        SCOPED_TRACE(payload);
        TLast last;
        f32::orv_parser parser;
        f32::orv_parser_init(&parser, &TLast::Number, nullptr, &last);
        for (char c : "#5F" + payload + ";")
            f32::orv_parser_feed(&parser, c);
        const float expected = std::strtof(payload.c_str(), nullptr);
        const float got = static_cast<float>(last.Value);
        // Comparing bytes tells -0 from 0, which == would not.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " against " << expected;
    }
}
