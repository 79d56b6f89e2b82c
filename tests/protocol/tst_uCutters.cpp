/*
 * Feeds raw bytes to the two cutters and checks which commands, from "#" to ";", come out. The
 * stream cutter takes one byte per call and keeps an unfinished command between calls, so a
 * command may arrive in pieces; the datagram cutter takes a whole packet and yields at most its
 * first command. The last tests pass the cut commands to the decoder under its lock and look at
 * the channels and the log.
 */
#include <gtest/gtest.h>

#include "protocol/TerminalFixture.h"
#include "protocol/uCutters.h"

namespace {
// Blanks each byte before feeding it and copies a command the moment Feed reports it, because
// later bytes go into the same cutter. The cutter belongs to the caller, so an unfinished command
// carries over to the next call.
std::vector<std::string> CutStream(TStreamCutter& cutter, std::string_view bytes)
{
    std::vector<std::string> commands;
    for (char c : bytes)
        if (cutter.Feed(BlankControl(c)))
            commands.emplace_back(cutter.Command());
    return commands;
}

using Commands = std::vector<std::string>;
} // namespace

TEST(StreamCutterTest, CutsTheSerialStreamIntoCommands)
{
    // With the leading "#" and the ";" 253 letters make 255 characters, the longest command that
    // is cut. With 254 letters position 255 is not a ";", so the command is dropped and cutting
    // resumes at the next "#".
    const std::string a253(253, 'a');
    const std::string a254(254, 'a');
    struct Case {
        std::string name;
        std::string bytes;
        Commands commands;
    };
    const Case cases[] = {
        {"text around two commands", "xx#5F1;yy#6F2;", {"#5F1;", "#6F2;"}},
        {"hash inside a command", "#5F1#6F2;", {"#5F1#6F2;"}},
        {"hash right after hash", "##5F1;", {"##5F1;"}},
        {"semicolons outside", ";;#;;", {"#;"}},
        {"no hash", "5F1;abc;", {}},
        {"unfinished", "#5F12,3", {}},
        {"control codes become blanks", "#5SA\nB\t;\r", {"#5SA B ;"}},
        {"255 characters with the final semicolon", "#" + a253 + ";", {"#" + a253 + ";"}},
        {"255 characters without semicolon are dropped", "#" + a254 + ";#5F1;", {"#5F1;"}},
        {"a hash in position 255 is dropped too", "#" + a253 + "#5F1;#6F2;", {"#6F2;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStreamCutter cutter;
        EXPECT_EQ(CutStream(cutter, c.bytes), c.commands);
    }
}

TEST(StreamCutterTest, CommandsSplitOverReadsAreCutOnce)
{
    TStreamCutter cutter;
    EXPECT_TRUE(CutStream(cutter, "#5F1").empty());
    EXPECT_TRUE(CutStream(cutter, "2,").empty());
    // The trailing "#" opens the next command, which the following call completes.
    EXPECT_EQ(CutStream(cutter, "3;#"), (Commands{"#5F12,3;"}));
    EXPECT_EQ(CutStream(cutter, "6F1;"), (Commands{"#6F1;"}));
}

TEST(BlankControlTest, OnlyCodesBelow32BecomeBlanks)
{
    EXPECT_EQ(BlankControl('\0'), ' ');
    EXPECT_EQ(BlankControl('\x1f'), ' ');
    EXPECT_EQ(BlankControl(' '), ' ');
    EXPECT_EQ(BlankControl('#'), '#');
    EXPECT_EQ(BlankControl('\x7f'), '\x7f');
    // Where char is signed this byte is -61, so a plain signed comparison with 32 would blank it.
    EXPECT_EQ(BlankControl('\xc3'), '\xc3'); // a byte of a UTF-8 character
}

TEST(DatagramCutterTest, CutsAtMostOneCommandAndShowsEveryKeptByteOnceAsReceived)
{
    const std::string x296(296, 'x');
    struct Case {
        std::string datagram;
        std::string shown;
        std::string command; // empty: none
    };
    // The shown text keeps the raw control codes while the command has blanks in their place. The
    // case with a NUL passes its length 6, since a plain C string would end at the NUL. In the
    // last case 3 + 251 + 1 = 255 bytes are kept and "zz" is cut off.
    const Case cases[] = {
        {"#5F1;#6F2;", "#5F1;#6F2;", "#5F1;"},
        {"abc", "abc", ""},
        {"#5F12,34;", "#5F12,34;", "#5F12,34;"},
        {"xx#5F1;yy", "xx#5F1;yy", "#5F1;"},
        {"#5F1", "#5F1", ""},
        {";#;", ";#;", "#;"},
        {"#5F1#6F2;", "#5F1#6F2;", "#5F1#6F2;"},
        {"\t#5SA\nB;\r", "\t#5SA\nB;\r", "#5SA B;"},
        {"#5SÄ;", "#5SÄ;", "#5SÄ;"},
        {std::string("#5S\0x;", 6), std::string("#5S\0x;", 6), "#5S x;"},
        {"#5S" + x296 + ";", ("#5S" + x296).substr(0, 255), ""}, // ";" lies beyond 255
        {"#5S" + x296.substr(0, 251) + ";zz", "#5S" + x296.substr(0, 251) + ";",
         "#5S" + x296.substr(0, 251) + ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagram.substr(0, 20));
        TDatagramCutter cutter;
        std::vector<std::string> shown;
        const bool found = cutter.Cut(c.datagram, [&](std::string_view s) { shown.emplace_back(s); });
        EXPECT_EQ(shown, (std::vector<std::string>{c.shown}));
        EXPECT_EQ(found, !c.command.empty());
        EXPECT_EQ(cutter.Command(), c.command);
    }
}

TEST(DatagramCutterTest, EmptyDatagramShowsNothingAndForgetsTheLastCommand)
{
    TDatagramCutter cutter;
    ASSERT_TRUE(cutter.Cut("#5F1;"));
    int shows = 0;
    EXPECT_FALSE(cutter.Cut("", [&](std::string_view) { ++shows; }));
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(cutter.Command(), "");
}

// Bytes through the cutters into the decoder, as the reader threads do.
using CuttingIntoDecoderTest = TerminalFixture;

TEST_F(CuttingIntoDecoderTest, SerialStreamStoresEachCompleteNumberCommand)
{
    TStreamCutter cutter;
    // Three commands come out: the "#" inside "#7F1#8F2;" starts no new one, so channel 8 is never
    // addressed.
    for (const std::string& command : CutStream(cutter, "xx#5F1;yy#6F2;#7F1#8F2;"))
        DecodeLocked(command);
    EXPECT_EQ(Terminal->Kanal[5].Value, 1.0);
    EXPECT_EQ(Terminal->Kanal[6].Value, 2.0);
    EXPECT_EQ(Terminal->Kanal[7].Value, 0.0); // payload 1#8F2 is not a number
    EXPECT_EQ(Terminal->Kanal[8].Value, 0.0);
}

TEST_F(CuttingIntoDecoderTest, LineFeedInsideATextCommandArrivesAsABlank)
{
    AddText("t", 5);
    TStreamCutter cutter;
    for (const std::string& command : CutStream(cutter, "#5SA\nB;"))
        DecodeLocked(command);
    EXPECT_EQ(Terminal->Kanal[5].Text, "A B");
    EXPECT_EQ(Log, (std::vector<std::string>{"t:A B"}));

    TDatagramCutter datagram;
    ASSERT_TRUE(datagram.Cut("#6SC\tD;#5F1;"));
    DecodeLocked(datagram.Command());
    EXPECT_EQ(Terminal->Kanal[6].Text, "C D");
    EXPECT_EQ(Terminal->Kanal[5].Value, 0.0); // the second command of a datagram is lost
}
