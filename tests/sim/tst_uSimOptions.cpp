// The simulator's command line: its defaults drive the demo over loopback UDP, every option
// lands where it should, and every refused line says why in one line.
#include <gtest/gtest.h>

#include "sim/uSimOptions.h"

namespace {

// Puts a program name in front, as the first argument of a real command line, so the tests list
// only the words that matter to them.
TSimOptions Parse(const std::vector<std::string>& words)
{
    std::vector<std::string> arguments{"orvento-sim"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return ParseSimOptions(arguments);
}

TEST(SimOptionsTest, NoArgumentsRunTheDemoSignalsOverLoopbackUdp)
{
    const TSimOptions options = Parse({});
    // Parsing reports a refusal through Action and Error, so the error text is printed when a line
    // that should run is refused.
    ASSERT_EQ(options.Action, TSimAction::Run) << options.Error;
    EXPECT_EQ(options.Mode, TSimMode::Signals);
    EXPECT_FALSE(options.Pty);
    EXPECT_EQ(options.SendTo.Text(), "127.0.0.1:15005");
    EXPECT_TRUE(options.Listen);
    EXPECT_EQ(options.ListenOn.Text(), "127.0.0.1:15006");
    // Has to hold before the fixed indices below are used.
    ASSERT_EQ(options.Signals.size(), DemoSignals().size());
    std::vector<int> channels;
    for (const TSignalSetup& setup : options.Signals)
        channels.push_back(setup.Channel);
    // The order counts as well as the set: the checks below reach a signal by its position, so
    // index 4 is channel 5, and the console on channel 0 comes last.
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(options.Signals[4].Kind, TSignalKind::Square);
    EXPECT_EQ(options.Signals[7].Kind, TSignalKind::Clock);
    EXPECT_EQ(options.Signals[9].Kind, TSignalKind::Console);
}

TEST(SimOptionsTest, OptionsAndSignalsLandInTheirFields)
{
    // Covers both ways to give a value, as the next word or after "=". A word such as amp=2,5
    // belongs to the signal named before it, so the order of the words matters. A bare port, as in
    // --listen=16001, gets the loopback address.
    const TSimOptions options =
        Parse({"--to", "127.0.0.1:16000", "--listen=16001", "--rate", "5", "--echo",
               "--decimal-point", "sine@3", "amp=2,5", "counter@12", "rate=1"});
    ASSERT_EQ(options.Action, TSimAction::Run) << options.Error;
    EXPECT_EQ(options.SendTo.Text(), "127.0.0.1:16000");
    EXPECT_EQ(options.ListenOn.Text(), "127.0.0.1:16001");
    EXPECT_TRUE(options.Echo);
    EXPECT_TRUE(options.DecimalPoint);
    ASSERT_EQ(options.Signals.size(), 2u);
    EXPECT_EQ(options.Signals[0].Channel, 3);
    // The comma is read as a decimal separator here even though --decimal-point stands on the same
    // line.
    EXPECT_DOUBLE_EQ(options.Signals[0].Numbers.at("amp"), 2.5);
    EXPECT_DOUBLE_EQ(options.Signals[0].Rate, 5);  // --rate for a signal without rate=
    EXPECT_DOUBLE_EQ(options.Signals[1].Rate, 1);  // its own rate=

    // "-3" after --first is taken as its value and not as an option. The brackets keep the colons
    // of an IPv6 address apart from the one before the port.
    const TSimOptions flood = Parse({"--flood", "100000", "--channel", "5", "--pace", "20000",
                                     "--first", "-3", "--listen", "off", "--to", "[::1]:9"});
    ASSERT_EQ(flood.Action, TSimAction::Run) << flood.Error;
    EXPECT_EQ(flood.Mode, TSimMode::Flood);
    EXPECT_EQ(flood.FloodCount, 100000);
    EXPECT_EQ(flood.FloodFirst, -3);
    EXPECT_EQ(flood.Channel, 5);
    EXPECT_DOUBLE_EQ(flood.Pace, 20000);
    EXPECT_FALSE(flood.Listen);
    EXPECT_EQ(flood.SendTo.Text(), "[::1]:9");
    // The demo signals stand in only when signals are to be played; a flood, like the replay
    // below, leaves the list empty.
    EXPECT_TRUE(flood.Signals.empty());

    for (const auto& [words, where] :
         {std::pair<std::vector<std::string>, std::string>{{"--tcp", "16002"}, "127.0.0.1:16002"},
          {{"--tcp=[::1]:16003", "--flood", "9"}, "[::1]:16003"},
          {{"--tcp", "0.0.0.0:16004"}, "0.0.0.0:16004"}}) {
        const TSimOptions tcp = Parse(words);
        ASSERT_EQ(tcp.Action, TSimAction::Run) << tcp.Error;
        EXPECT_TRUE(tcp.Tcp);
        EXPECT_FALSE(tcp.Pty);
        EXPECT_EQ(tcp.TcpOn.Text(), where);
    }

    // --pty-link turns the pseudo terminal on by itself, without --pty.
    const TSimOptions replay = Parse({"--pty-link", "/tmp/x", "--replay", "r.dat", "--speed", "4"});
    ASSERT_EQ(replay.Action, TSimAction::Run) << replay.Error;
    EXPECT_EQ(replay.Mode, TSimMode::Replay);
    EXPECT_TRUE(replay.Pty);
    EXPECT_EQ(replay.PtyLink, "/tmp/x");
    EXPECT_DOUBLE_EQ(replay.Speed, 4);
    EXPECT_TRUE(replay.Signals.empty());

    // Help and version are actions of their own, neither a run nor a failure.
    EXPECT_EQ(Parse({"--help"}).Action, TSimAction::ShowHelp);
    EXPECT_EQ(Parse({"--version"}).Action, TSimAction::ShowVersion);
}

TEST(SimOptionsTest, ARefusedLineNamesItsProblemInOneLine)
{
    // Said is only a part of the expected message, so the words around it may change without
    // breaking the case.
    struct Case {
        std::vector<std::string> Words;
        const char* Said;
    };
    // Some lines fail on a single word, such as a count of 0 or "1e3", which is not accepted as a
    // count. Others are fine word by word and refused only as a whole: two signals on channel 1,
    // --pace without --flood, or --pty together with --to. A new rule of either sort needs its own
    // case here.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--rate"}, "--rate needs a value"},
        {{"--rate", "fast"}, "--rate wants values per second"},
        {{"--flood", "0"}, "--flood wants a count"},
        {{"--flood", "1e3"}, "--flood wants a count"},
        {{"--channel", "1000", "--flood", "5"}, "--channel wants a channel from 1 to 999"},
        {{"--to", "example.org:15005"}, "is not a numeric IPv4 or IPv6 address"},
        {{"--to", "127.0.0.1:70000"}, "is not a port"},
        {{"--listen", "127.0.0.1:x"}, "is not a port"},
        {{"sine@1", "amp=loud"}, "amp= wants a number"},
        {{"sine@1", "volume=3"}, "sine has no parameter \"volume\""},
        {{"square@1", "duty=2"}, "duty=2 is out of range"},
        {{"walk@1", "min=3", "max=1"}, "min is above max"},
        {{"sine@0"}, "channel 0 is the console's"},
        {{"sine@1000"}, "is not a channel"},
        {{"sine@x"}, "is not a channel"},
        {{"console@4"}, "console lines go to channel 0"},
        {{"sine@1", "ramp@1"}, "channel 1 has two signals"},
        {{"bell@1"}, "unknown signal kind \"bell\""},
        {{"sine"}, "sine needs a channel"},
        {{"amp=3"}, "belongs to no signal"},
        {{"text@2", "states=a;b"}, "hold no \";\""},
        {{"hello"}, "unknown word \"hello\""},
        {{"--flood", "5", "--replay", "r.dat"}, "exclude each other"},
        {{"--flood", "5", "sine@1"}, "leave out the signals"},
        {{"--pace", "100"}, "--pace belongs to --flood"},
        {{"--speed", "2"}, "--speed belongs to --replay"},
        {{"--pty", "--to", "127.0.0.1"}, "--to and --listen are for UDP"},
        {{"--echo=yes"}, "--echo takes no value"},
        {{"--tcp"}, "--tcp needs a value"},
        {{"--tcp", "0"}, "--tcp: \"0\" is not a port (1 to 65535)"},
        {{"--tcp", "65536"}, "--tcp: \"65536\" is not a port (1 to 65535)"},
        {{"--tcp", "127.0.0.1:x"}, "--tcp: \"x\" is not a port"},
        {{"--tcp", "fast"}, "--tcp: \"fast\" is not a numeric IPv4 or IPv6 address"},
        {{"--tcp", "300.1.2.3:15005"}, "--tcp: \"300.1.2.3\" is not a numeric"},
        {{"--tcp", "15005", "--pty"}, "--tcp and --pty exclude each other"},
        {{"--tcp", "15005", "--listen", "off"}, "--to and --listen are for UDP"},
    };
    for (const Case& c : cases) {
        // Joins the words into one line, so that a failure shows which command line it came from.
        std::string trace;
        for (const std::string& word : c.Words)
            trace += word + " ";
        SCOPED_TRACE(trace);
        const TSimOptions options = Parse(c.Words);
        EXPECT_EQ(options.Action, TSimAction::Fail);
        // The error text is printed on a mismatch, since the search alone would only say that
        // nothing was found.
        EXPECT_NE(options.Error.find(c.Said), std::string::npos) << options.Error;
        // Holds for the whole message, including the part that repeats the user's own words.
        EXPECT_EQ(options.Error.find('\n'), std::string::npos);
    }
}

TEST(SimOptionsTest, TheHelpDocumentsEverySignalKindAndOption)
{
    const std::string help = SimUsageText();
    // The list is kept by hand: a new signal kind or option is covered only once it is added here.
    // The two numbers are the default ports.
    for (const char* word : {"sine@C", "ramp@C", "walk@C", "square@C", "counter@C", "clock@C",
                             "text@C", "console", "rate=N", "--to", "--listen", "--pty",
                             "--pty-link", "--tcp", "--rate", "--decimal-point", "--echo", "--flood",
                             "--first", "--channel", "--pace", "--duration", "--replay",
                             "--speed", "15005", "15006"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // The help has to contain the demo's text unchanged, so a help text with its own copy fails as
    // soon as the demo signals change.
    EXPECT_NE(help.find(DemoSignalsText()), std::string::npos);
}

} // namespace
