// The caption line rule shared by the analog gauge and the time charts.
#include <gtest/gtest.h>

#include "instruments/uCaptionLine.h"

namespace {

TEST(CaptionLineTest, JoinsNameUnitAndFormulaAsTheirFlagsAsk)
{
    struct Case {
        bool ShowName;
        bool ShowUnit;
        bool ShowSource;
        const char* Unit;
        bool Shown;
        const char* Text;
    };
    const Case cases[] = {
        {true, true, true, "bar", true, "P in bar =#5"},
        {true, false, false, "bar", true, "P"},
        {false, true, false, "bar", true, " in bar"},
        {false, false, true, "bar", true, " =#5"},
        {true, true, false, "", true, "P"}, // an empty unit adds nothing
        {false, true, false, "", true, ""}, // but the line is still shown, empty
        {false, false, false, "bar", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TCaptionLine line = CaptionLineOf("P", c.ShowName, c.Unit, c.ShowUnit, "#5", c.ShowSource);
        EXPECT_EQ(line.Shown, c.Shown);
        EXPECT_EQ(line.Text, c.Text);
    }
}

} // namespace
