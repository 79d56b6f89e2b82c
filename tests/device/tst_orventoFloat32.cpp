// The device header's 32-bit path, as on an 8-bit AVR where double is a 32-bit float, built
// here on the host with the float type forced: the number table against printf of the float
// widened to double, and the parser's numbers at float precision.
#include <gtest/gtest.h>

#include <cmath>
#include <stdint.h>
#include <string.h>
#include <string>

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
    EXPECT_EQ(f32::orv_send_number(&TSink::Write, &sink, 5, 1e39, 2), f32::ORV_ERR_VALUE);
    EXPECT_EQ(sink.Bytes, "");
}

TEST(DeviceFloat32Test, TheParserReadsNumbersToFloatPrecision)
{
    struct TLast {
        double Value = NAN;
        static void Number(void* ctx, unsigned, double value) { static_cast<TLast*>(ctx)->Value = value; }
    };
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
        EXPECT_NEAR(float(last.Value), float(c.value), std::fabs(c.value) * 4e-7);
    }
}
