// The simulator's commands byte for byte: channel numbers without leading zeros, numbers with
// the chosen decimal separator, text and console commands, the flood's numbered values.
#include <gtest/gtest.h>

#include "common/uConvert.h"
#include "protocol/uCutters.h"
#include "sim/uSimCommands.h"

namespace {

// DecimalSeparator is shared by the whole test program, so a test that changes it must put it
// back. The destructor sets the comma again, not the value found before, and does so even when an
// ASSERT leaves the test early.
struct SeparatorGuard {
    explicit SeparatorGuard(char separator) { DecimalSeparator = separator; }
    ~SeparatorGuard() { DecimalSeparator = ','; }
};

TEST(SimCommandsTest, NumberCommandsCarryTheChannelInDecimalAndTheChosenSeparator)
{
    struct Case {
        char Separator;
        int Channel;
        double Value;
        const char* Expected;
    };
    const Case cases[] = {
        {',', 5, 12.3, "#5F12,3;"},     {'.', 5, 12.3, "#5F12.3;"},
        {',', 999, -1.5, "#999F-1,5;"}, {',', 7, 10, "#7F10;"},
        {',', 42, 0, "#42F0;"},         {',', 1, 5e20, "#1F5E+20;"},
        {'.', 1, 0.001, "#1F0.001;"},   {',', 3, 123456.789, "#3F123456,789;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // Lives for one pass of the loop, so the comma is back before the next case picks its own
        // separator.
        SeparatorGuard guard(c.Separator);
        EXPECT_EQ(NumberCommand(c.Channel, c.Value), c.Expected);
    }
}

TEST(SimCommandsTest, NumberPayloadsReadBackAsTheValueTheySend)
{
    for (double value : {0.1, -273.15, 1e-7, 98765.4321, 3.0}) {
        const std::string command = NumberCommand(5, value);
        TStreamCutter cutter;
        bool complete = false;
        // Only the answer to the last character is kept, so it is the closing ";" that has to
        // complete the command.
        for (char c : command)
            complete = cutter.Feed(c);
        ASSERT_TRUE(complete) << command;
        // Cuts away "#5F" in front and ";" at the end, four characters in all: "#5F3;" has five,
        // which leaves the one character "3". The offset 3 holds for one-digit channels only.
        const std::string_view payload = cutter.Command().substr(3, command.size() - 4);
        double back = 0;
        ASSERT_TRUE(TextToReal(payload, back)) << command;
        EXPECT_DOUBLE_EQ(back, value) << command;
    }
}

TEST(SimCommandsTest, TextAndConsoleCommandsAreExact)
{
    EXPECT_EQ(TextCommand(9, "Bereit"), "#9SBereit;");
    EXPECT_EQ(TextCommand(25, ""), "#25S;");
    EXPECT_EQ(TextCommand(8, "14:03:27"), "#8S14:03:27;");
    // The expected text ends in a backslash and the letter n, two characters, not in a line feed.
    EXPECT_EQ(ConsoleLineCommand("Hallo"), "#0SHallo\\n;");
    EXPECT_EQ(ConsoleLineCommand("a;b"), "#0Sa,b\\n;"); // ";" would end the command early
    // The echoed command loses its own ";", which would otherwise close the console command too
    // early.
    EXPECT_EQ(EchoCommand("#13F1;"), "#0SEmpfangen: #13F1\\n;");
    EXPECT_EQ(EchoCommand("#25STest;"), "#0SEmpfangen: #25STest\\n;");
}

TEST(SimCommandsTest, ALongConsoleLineIsCutToOneCommandAtACharacterBoundary)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\xc3\xa4"; // "ä", two bytes each
    const std::string command = ConsoleLineCommand(text);
    EXPECT_LE(command.size(), MaxCommandLength);
    EXPECT_EQ(command.substr(command.size() - 3), "\\n;");
    // Without "#0S" in front and "\n;" behind, only two-byte characters remain, so their byte
    // count must be even. With 249 bytes of room the cut has to fall at 248.
    EXPECT_EQ((command.size() - 3 - 3) % 2, 0u) << "a character was split";
}

TEST(SimCommandsTest, TextsWithASemicolonOrTooLongForOneCommandDoNotFit)
{
    EXPECT_TRUE(TextFits(9, "Bereit"));
    EXPECT_FALSE(TextFits(9, "a;b"));
    EXPECT_TRUE(TextFits(999, std::string(249, 'x')));  // "#999S" + 249 + ";" = 255
    EXPECT_FALSE(TextFits(999, std::string(250, 'x')));
    // A one-digit channel leaves two more characters for the text: "#1S" + 251 + ";" = 255.
    EXPECT_TRUE(TextFits(1, std::string(251, 'x')));
    EXPECT_FALSE(TextFits(1, std::string(252, 'x')));
}

TEST(SimCommandsTest, RoundingKeepsTheGivenPlacesAndNeverWritesMinusZero)
{
    EXPECT_DOUBLE_EQ(RoundTo(0.70710678, 3), 0.707);
    EXPECT_DOUBLE_EQ(RoundTo(2.5e-4, 3), 0.0);
    // -0.0004 rounds to zero from below, and a kept sign would put "-0" into the command.
    EXPECT_EQ(NumberCommand(1, RoundTo(-0.0004, 3)), "#1F0;");
    // A negative number of places leaves the value unrounded.
    EXPECT_DOUBLE_EQ(RoundTo(1.23456, -1), 1.23456);
}

TEST(SimCommandsTest, FloodCommandsAreNumberedIntegers)
{
    char buffer[FloodCommandRoom];
    struct Case {
        int Channel;
        int64_t Number;
        const char* Expected;
    };
    const Case cases[] = {{5, 1, "#5F1;"},
                          {5, 100000, "#5F100000;"},
                          {999, -3, "#999F-3;"},
                          {1, 999999999999999, "#1F999999999999999;"}};
    for (const Case& c : cases) {
        // The text is taken by the returned length, so the check does not depend on a terminating
        // zero in the buffer.
        const size_t length = WriteFloodCommand(buffer, c.Channel, c.Number);
        EXPECT_EQ(std::string(buffer, length), c.Expected);
    }
}

} // namespace
