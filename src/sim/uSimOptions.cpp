/*
 * Turns the command line into a TSimOptions in two stages. ParseSimOptions feeds the words one by
 * one to TParser::Word, which sorts them into flags, options with a value, signals and signal
 * parameters; Finish then checks what depends on several words together and fills in defaults. The
 * first error ends the parse and is left in the result as the action Fail with its text, so the
 * caller has to look at Action before using the rest. A parameter goes to the signal written last
 * before it, while options may stand before or after the signals.
 */
#include "sim/uSimOptions.h"

#include <charconv>
#include <cmath>
#include <set>

#include "common/uConvert.h"

namespace {

// A name listed here also needs a branch in Option, and one in FlagOptions a branch in Flag: both
// methods accept a name they have no branch for without doing anything.
const std::set<std::string> ValueOptions = {"--to",      "--listen", "--pty-link", "--tcp",
                                            "--rate",    "--flood",  "--first",    "--channel",
                                            "--pace",    "--duration", "--replay", "--speed"};
const std::set<std::string> FlagOptions = {"--pty", "--decimal-point", "--echo", "--help", "-h",
                                           "--version"};

// Takes the whole text or nothing: from_chars accepts no leading space or "+", the test of stop
// refuses a rest as in "12x", and ec reports a number beyond int64_t. value is written on success
// only, so an option keeps its default when the text is refused.
bool ReadInteger(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    int64_t result = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, result);
    if (text.empty() || ec != std::errc() || stop != end || result < low || result > high)
        return false;
    value = result;
    return true;
}

// Like ReadInteger, leaves value alone on failure. The isfinite test is needed besides the range,
// since a NaN compares false with both limits and would pass them.
bool ReadReal(const std::string& text, double low, double high, double& value)
{
    double result = 0;
    if (!TextToReal(text, result) || !std::isfinite(result) || result < low || result > high)
        return false;
    value = result;
    return true;
}

// Walks the words of the command line once, filling the options.
class TParser {
public:
    // Keeps a reference and writes through it, so options must outlive the parser.
    explicit TParser(TSimOptions& options)
        : Options(options)
    {
    }

    // False with Options.Error set at the first word that does not fit.
    bool Word(const std::string& word, const std::string* next, bool& usedNext);
    // To be called once, after the last word: checks the combinations, resolves the addresses and
    // hands out the defaults.
    bool Finish();

private:
    bool Option(const std::string& name, const std::string& value);
    bool Flag(const std::string& name);
    bool Signal(const std::string& word);
    bool Parameter(const std::string& word);
    // Returns false in every case, so that a check can record its error and leave in one return
    // statement.
    bool Fail(const std::string& error)
    {
        Options.Action = TSimAction::Fail;
        Options.Error = error;
        return false;
    }
    bool BadNumber(const std::string& name, const std::string& value, const std::string& range)
    {
        return Fail(name + " wants " + range + ", not \"" + value + "\"");
    }

    TSimOptions& Options;
    // Option names as typed, for the checks in Finish; a name given twice counts once.
    std::set<std::string> Given;
    // The address texts wait here for Finish, because an option that was not given still needs its
    // default address worked out there.
    std::string SendText;
    std::string ListenText;
    std::string TcpText;
};

// Sorts a word by its look, in this order: a leading "-" makes an option, "=" a parameter, "@" or
// the word console a signal. usedNext tells the caller that next was consumed as the option's
// value and must be skipped.
bool TParser::Word(const std::string& word, const std::string* next, bool& usedNext)
{
    usedNext = false;
    // rfind from position 0 can match only at the start, which makes this a test for the prefix.
    if (word.rfind("-", 0) == 0) {
        const size_t equals = word.find('=');
        // Without "=" equals is npos and the name is the whole word; "--rate=5" gives "--rate"
        // here and "5" further down.
        const std::string name = word.substr(0, equals);
        if (FlagOptions.count(name)) {
            if (equals != std::string::npos)
                return Fail(name + " takes no value");
            return Flag(name);
        }
        if (!ValueOptions.count(name))
            return Fail("unknown option " + name);
        if (equals != std::string::npos)
            return Option(name, word.substr(equals + 1));
        if (!next)
            return Fail(name + " needs a value");
        // The next word is taken whatever it looks like, so "--first -5" reads the number -5 and
        // not an unknown option.
        usedNext = true;
        return Option(name, *next);
    }
    // Asked before "@", so that a value may contain one: text=a@b is a parameter and not a signal.
    if (word.find('=') != std::string::npos)
        return Parameter(word);
    if (word.find('@') != std::string::npos || word == "console")
        return Signal(word);
    // A bare kind such as "sine" gets a hint on how to add the channel instead of the general
    // error below.
    TSignalKind kind;
    if (SignalKindByName(word, kind))
        return Fail(word + " needs a channel: " + word + "@CHANNEL, e.g. " + word + "@1");
    return Fail("unknown word \"" + word + "\" (a signal is KIND@CHANNEL, a parameter NAME=VALUE)");
}

// Help and version only set the action and the parse goes on: a later bad word still turns it into
// Fail, and of --help and --version the later one counts.
bool TParser::Flag(const std::string& name)
{
    if (name == "--help" || name == "-h")
        Options.Action = TSimAction::ShowHelp;
    else if (name == "--version")
        Options.Action = TSimAction::ShowVersion;
    else if (name == "--pty")
        Options.Pty = true;
    else if (name == "--decimal-point")
        Options.DecimalPoint = true;
    else if (name == "--echo")
        Options.Echo = true;
    Given.insert(name);
    return true;
}

// A repeated option overwrites its earlier value, so --rate 5 --rate 7 gives 7. The ranges in the
// error texts are written by hand and have to change together with the limits passed to the
// readers.
bool TParser::Option(const std::string& name, const std::string& value)
{
    Given.insert(name);
    int64_t integer = 0;
    if (name == "--to") {
        SendText = value;
    } else if (name == "--listen") {
        ListenText = value;
    } else if (name == "--pty-link") {
        if (value.empty())
            return Fail("--pty-link needs a path");
        Options.Pty = true;
        Options.PtyLink = value;
    } else if (name == "--tcp") {
        TcpText = value;
        Options.Tcp = true;
    } else if (name == "--rate") {
        // The lower limit keeps an accepted rate above 0, which Finish relies on when it tests
        // Options.Rate > 0.
        if (!ReadReal(value, 0.001, 100000, Options.Rate))
            return BadNumber(name, value, "values per second from 0.001 to 100000");
    } else if (name == "--flood") {
        if (!ReadInteger(value, 1, 1000000000000, Options.FloodCount))
            return BadNumber(name, value, "a count from 1 to 10^12");
        Options.Mode = TSimMode::Flood;
    } else if (name == "--first") {
        // Together with the limit on --flood this keeps the numbers between -10^15 and 1.001 *
        // 10^15. The longest command is then "#999F", 17 characters and ";", 23 bytes in all,
        // which fits FloodCommandRoom.
        if (!ReadInteger(value, -1000000000000000, 1000000000000000, Options.FloodFirst))
            return BadNumber(name, value, "a whole number");
    } else if (name == "--channel") {
        // Read as int64_t and cast afterwards; with 999 as the upper limit the cast to int loses
        // nothing.
        if (!ReadInteger(value, 1, 999, integer))
            return BadNumber(name, value, "a channel from 1 to 999");
        Options.Channel = static_cast<int>(integer);
    } else if (name == "--pace") {
        if (!ReadReal(value, 0, 1e9, Options.Pace))
            return BadNumber(name, value, "values per second (0: as fast as possible)");
    } else if (name == "--duration") {
        if (!ReadReal(value, 0.001, 1e9, Options.Duration))
            return BadNumber(name, value, "seconds above 0");
    } else if (name == "--replay") {
        if (value.empty())
            return Fail("--replay needs a file");
        Options.ReplayFile = value;
        // --flood sets Mode too, so the later option would win; Finish refuses the pair, which
        // makes their order irrelevant.
        Options.Mode = TSimMode::Replay;
    } else if (name == "--speed") {
        if (!ReadReal(value, 0.001, 1e6, Options.Speed))
            return BadNumber(name, value, "a factor from 0.001 to 1000000");
    }
    return true;
}

// Stores the signal at once with the defaults of TSignalSetup; the parameter words that follow
// change it in place. Nothing is added when a check fails.
bool TParser::Signal(const std::string& word)
{
    // A bare "console" has no "@": at is npos, the kind is the whole word and the channel stays 0,
    // just as for "console@0". In "sine@" the channel text is empty, which ReadInteger refuses.
    const size_t at = word.find('@');
    const std::string kindName = word.substr(0, at);
    TSignalSetup setup;
    if (!SignalKindByName(kindName, setup.Kind))
        return Fail("unknown signal kind \"" + kindName +
                    "\" (sine, ramp, saw, walk, square, counter, clock, text, console)");
    int64_t channel = 0;
    if (at != std::string::npos && !ReadInteger(word.substr(at + 1), 0, 999, channel))
        return Fail(word + ": \"" + word.substr(at + 1) + "\" is not a channel from 0 to 999");
    // This test and the next tie channel 0 to the console kind in both directions: console@5 and
    // sine@0 are both refused.
    if (setup.Kind == TSignalKind::Console && channel != 0)
        return Fail(word + ": console lines go to channel 0 (write \"console\")");
    if (setup.Kind != TSignalKind::Console && channel == 0)
        return Fail(word + ": channel 0 is the console's; give a channel from 1 to 999");
    setup.Channel = static_cast<int>(channel);
    // Keeps every channel in Options.Signals unique. As console signals are all on channel 0, it
    // also limits them to one.
    for (const TSignalSetup& other : Options.Signals)
        if (other.Channel == setup.Channel)
            return Fail(setup.Channel == 0 ? std::string("only one console signal")
                                          : "channel " + std::to_string(setup.Channel) +
                                                " has two signals");
    Options.Signals.push_back(setup);
    return true;
}

// In "sine@1 amp=5 ramp@2 max=10" amp goes to the sine and max to the ramp, as back() is the
// signal added last. The name ends at the first "=", so the value may hold further ones.
bool TParser::Parameter(const std::string& word)
{
    const size_t equals = word.find('=');
    if (Options.Signals.empty())
        return Fail(word + " belongs to no signal (write it after one, e.g. sine@1 " + word + ")");
    std::string error;
    TSignalSetup& setup = Options.Signals.back();
    if (!SetSignalParameter(setup, word.substr(0, equals), word.substr(equals + 1), error))
        return Fail(std::string(SignalKindName(setup.Kind)) + "@" + std::to_string(setup.Channel) +
                    ": " + error);
    return true;
}

// The exclusions come first, so a contradictory command line is reported as such and not by a bad
// address in one of its options. The defaults come last, when nothing can fail any more.
bool TParser::Finish()
{
    const auto given = [&](const char* name) { return Given.count(name) > 0; };
    if (given("--flood") && given("--replay"))
        return Fail("--flood and --replay exclude each other");
    if (given("--flood") && !Options.Signals.empty())
        return Fail("--flood sends numbered values only; leave out the signals");
    for (const char* name : {"--first", "--pace", "--duration"})
        if (given(name) && !given("--flood"))
            return Fail(std::string(name) + " belongs to --flood");
    if (given("--speed") && !given("--replay"))
        return Fail("--speed belongs to --replay");
    if (given("--channel") && !given("--flood") && !given("--replay"))
        return Fail("--channel belongs to --flood or --replay (a signal names its channel: sine@3)");
    // Asks Options.Pty and not given("--pty"), because --pty-link switches the terminal on without
    // entering that name.
    if (Options.Pty && (given("--to") || given("--listen")))
        return Fail("--pty speaks over the pseudo-terminal; --to and --listen are for UDP");
    if (Options.Tcp && Options.Pty)
        return Fail("--tcp and --pty exclude each other");
    if (Options.Tcp && (given("--to") || given("--listen")))
        return Fail("--tcp serves Orvento's TCP client; --to and --listen are for UDP");
    // Done here and not in Parameter, since a signal is complete only once all its parameters have
    // been read. The demo set is added further down and does not pass through this check.
    for (const TSignalSetup& setup : Options.Signals) {
        const std::string problem = CheckSignal(setup);
        if (!problem.empty())
            return Fail(problem);
    }
    std::string error;
    // Runs whether or not --to was given, so SendTo holds an address after every successful parse,
    // with --pty and --tcp as well.
    if (!ParseEndpoint(SendText.empty() ? "127.0.0.1" : SendText, "127.0.0.1", DefaultSendPort,
                       Options.SendTo, error))
        return Fail("--to: " + error);
    if (Options.Tcp && !ParseEndpoint(TcpText, "127.0.0.1", DefaultSendPort, Options.TcpOn, error))
        return Fail("--tcp: " + error);
    // Also true when --listen was not given, even with --pty or --tcp, so Listen alone does not
    // tell that UDP is in use.
    Options.Listen = ListenText != "off";
    if (Options.Listen &&
        !ParseEndpoint(ListenText.empty() ? std::to_string(DefaultListenPort) : ListenText,
                       "127.0.0.1", DefaultListenPort, Options.ListenOn, error))
        return Fail("--listen: " + error);
    // Has to come before the rates are handed out, so that --rate reaches the demo signals too.
    if (Options.Mode == TSimMode::Signals && Options.Signals.empty())
        Options.Signals = DemoSignals();
    // A Rate of 0 stands for none given: with --rate 5, "sine@1 rate=50 ramp@2" leaves the sine at
    // 50 and sets the ramp to 5.
    if (Options.Rate > 0)
        for (TSignalSetup& setup : Options.Signals)
            if (setup.Rate == 0)
                setup.Rate = Options.Rate;
    return true;
}

} // namespace

TSimOptions ParseSimOptions(const std::vector<std::string>& arguments)
{
    TSimOptions options;
    TParser parser(options);
    // Starts at 1 because arguments[0] is the program's name, as in argv.
    for (size_t i = 1; i < arguments.size(); ++i) {
        bool usedNext = false;
        // Null at the last word, which lets Word report an option whose value is missing. The
        // pointer stays valid because arguments is not changed.
        const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        if (!parser.Word(arguments[i], next, usedNext))
            return options;
        if (usedNext)
            ++i;
    }
    // Help and version skip the final checks, so "--help --speed 2" shows the help although
    // --speed alone is refused. The result of Finish can be ignored, as a failure is already
    // recorded in options.
    if (options.Action == TSimAction::Run)
        parser.Finish();
    return options;
}

// Ends in its own line break, as the usage text does, so a caller adds none.
std::string SimVersionText()
{
    return std::string("orvento-sim ") + ORVENTO_VERSION + "\n";
}

// Only the demo set is inserted from code; defaults, ranges and signal kinds are typed out as
// text. A changed limit in Option, a new kind in the message of Signal or another default port
// therefore has to be edited here as well.
std::string SimUsageText()
{
    return std::string(
               "Usage: orvento-sim [OPTION]... [KIND@CHANNEL [NAME=VALUE]...]...\n"
               "Plays a device for Orvento: sends commands such as \"#1F12,3;\" over UDP, a\n"
               "pseudo-terminal or TCP and prints every command Orvento sends back.\n"
               "\n"
               "Signals, each KIND@CHANNEL (channel 1 to 999) followed by its parameters:\n"
               "  sine@C     amp=10 freq=0.2 offset=0 phase=0 decimals=3   (freq in Hz, phase in degrees)\n"
               "  ramp@C     min=0 max=100 period=10 decimals=3            (also saw@C; period in s)\n"
               "  walk@C     start=0 step=1 min=-50 max=50 seed=1 decimals=3   (random walk)\n"
               "  square@C   low=0 high=1 period=1 duty=0.5                (for an LED)\n"
               "  counter@C  start=0 step=1                                (one step per value)\n"
               "  clock@C    the time of day as a text, \"14:03:27\"         (rate 1)\n"
               "  text@C     states=Bereit,Messung,Pause period=3           (rate 1)\n"
               "  console    numbered lines on channel 0: text=\"orvento-sim Zeile\" (rate 0.5)\n"
               "  Every signal also takes rate=N, values per second (default 20, or as noted).\n"
               "  Numbers may use \",\" or \".\": amp=2,5 and amp=2.5 are the same.\n"
               "  With no signals, no --flood and no --replay, the demo set runs:\n    ") +
           DemoSignalsText() +
           "\n"
           "\n"
           "Where commands go and come from:\n"
           "  --to ADDR[:PORT]       send each command as one UDP datagram there\n"
           "                         (default 127.0.0.1:15005, Orvento's UDP receive port)\n"
           "  --listen [ADDR:]PORT   take Orvento's commands on this UDP port (default\n"
           "                         127.0.0.1:15006: aim a UDP send interface there); \"off\": none\n"
           "  --pty                  speak over a new pseudo-terminal instead of UDP; its path\n"
           "                         (e.g. /dev/pts/7) is the first line of output: type it into\n"
           "                         the serial interface's \"Port\" field (any baud rate)\n"
           "  --pty-link PATH        --pty, and PATH becomes a symbolic link to the terminal\n"
           "  --tcp [ADDR:]PORT      be a TCP server on this port (address default 127.0.0.1)\n"
           "                         for Orvento's \"TCP-Client\" interface instead of UDP; the\n"
           "                         first line of output is \"TCP ADDR:PORT\". One client at a\n"
           "                         time: a new one takes the place of the old\n"
           "Addresses are numeric (IPv4, [IPv6]) or localhost.\n"
           "\n"
           "Values:\n"
           "  --rate N               values per second of every signal without rate=\n"
           "  --decimal-point        write numbers with \".\" (default \",\": #1F12,3;)\n"
           "  --echo                 answer each received command on the console (channel 0)\n"
           "\n"
           "Flood, for measurements: sends #<C>F<n>; for n = FIRST, FIRST+1, ... and reports\n"
           "what it sent in one line:\n"
           "  --flood N              send N numbered values, then end\n"
           "  --first K              the first number (default 1)\n"
           "  --channel C            the channel of --flood and --replay (default 1)\n"
           "  --pace N               values per second (default 10000 over UDP, which drops\n"
           "                         what the receiver cannot take; over a pseudo-terminal or\n"
           "                         TCP as fast as it takes them); 0: as fast as possible\n"
           "  --duration S           end the flood after S seconds even if values are left\n"
           "\n"
           "Replay:\n"
           "  --replay FILE          play a file written by Orvento's file recorder (either\n"
           "                         layout) onto --channel with the recorded timing; a file\n"
           "                         without time stamps plays at --rate (default 20/s). A line\n"
           "                         that is no value is reported with its number and skipped,\n"
           "                         as is a line of more than 1024 characters and a time stamp\n"
           "                         more than an hour from the one before.\n"
           "  --speed N              play N times faster than recorded (default 1)\n"
           "\n"
           "  -h, --help             this text\n"
           "  --version              the version\n"
           "\n"
           "Received commands are printed one per line with the time of day:\n"
           "  14:03:27.512 #13F1;\n"
           "Over a pseudo-terminal or TCP, --flood and --replay wait until the other side opens\n"
           "it (or connects), and afterwards keep it open until that side closes it. While\n"
           "nobody listens there, signal values are dropped, never queued. Ctrl+C or SIGTERM\n"
           "ends the simulator. A bad option ends it with status 2, a failure to start with\n"
           "status 1, a replay that sent no value with status 3.\n";
}
