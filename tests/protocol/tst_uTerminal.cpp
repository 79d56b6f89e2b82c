#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "formula/UDiagnostics.h"
#include "interfaces/uPorts.h"
#include "protocol/TerminalFixture.h"

// ---------------------------------------------------------------------------------------------
// Decoding

using ChannelTableTest = TerminalFixture;

namespace {
enum class Effect { Ignored, Number, Text, Console };

struct DecodeCase {
    std::string command;
    Effect effect;
    int channel = 0;
    double value = 0.0;
    std::string text = {};
};

std::vector<DecodeCase> DecodeCases()
{
    const std::string x251(251, 'x');
    return {
        {"#5F12,3;", Effect::Number, 5, 12.3},
        {"#5F12.3;", Effect::Number, 5, 12.3},
        {"#1F10;", Effect::Number, 1, 10},
        {"#007F1;", Effect::Number, 7, 1},
        {"#999F-1.5;", Effect::Number, 999, -1.5},
        {"#12F3;", Effect::Number, 12, 3},
        {"#123F4;", Effect::Number, 123, 4},
        {"#5F 12,5 ;", Effect::Number, 5, 12.5},
        {"#5F1e3;", Effect::Number, 5, 1000},
        {"#5F+2;", Effect::Number, 5, 2},
        {"#25STest;", Effect::Text, 25, 0, "Test"},
        {"#5S;", Effect::Text, 5, 0, ""},
        {"#55S;", Effect::Text, 55, 0, ""},
        {"#5SA #B;", Effect::Text, 5, 0, "A #B"},
        {"#5S;;", Effect::Text, 5, 0, ";"},
        {"#1S2F;", Effect::Text, 1, 0, "2F"},
        {"#12SF;", Effect::Text, 12, 0, "F"},
        {"#5SÄrger;", Effect::Text, 5, 0, "Ärger"},
        {"#5S" + x251 + ";", Effect::Text, 5, 0, x251}, // 255 characters: the longest command
        {"#0F12,3;", Effect::Console, 0, 0, "F12,3"},
        {"#000SHallo;", Effect::Console, 0, 0, "SHallo"},
        {"#0S;", Effect::Console, 0, 0, "S"},
        {"#5F;", Effect::Ignored},
        {"#5Fabc;", Effect::Ignored},
        {"#5FS;", Effect::Ignored},
        {"#1F2S;", Effect::Ignored},
        {"#1234F5;", Effect::Ignored},
        {"#F5;", Effect::Ignored},
        {"#5X1;", Effect::Ignored},
        {"#A5F1;", Effect::Ignored},
        {"#-5F1;", Effect::Ignored},
        {"# 5F1;", Effect::Ignored},
        {"#5f1;", Effect::Ignored},
        {"#5s1;", Effect::Ignored},
        {"#5F1.234,5;", Effect::Ignored},
        {"#5F1,2,3;", Effect::Ignored},
        {"#5F1e;", Effect::Ignored},
        {"#5Fnan;", Effect::Ignored},
        {"#5Finf;", Effect::Ignored},
        {"#5F1e999;", Effect::Ignored},
        {"#5F-1,8e308;", Effect::Ignored},
        {"#5F1e-999;", Effect::Number, 5, 0},
        {"5F1;", Effect::Ignored},
        {"#5F1", Effect::Ignored},
        {"x#5F1;", Effect::Ignored},
        {"#12;", Effect::Ignored},
        {"#5;", Effect::Ignored},
        {"#;", Effect::Ignored},
        {"#", Effect::Ignored},
        {";", Effect::Ignored},
        {"", Effect::Ignored},
        {"#5S" + x251 + "x;", Effect::Ignored}, // 256 characters: held as 255, no final ";"
    };
}

struct ChannelSnapshot {
    std::vector<double> values;
    std::vector<std::string> texts;
};

ChannelSnapshot Snapshot()
{
    ChannelSnapshot s;
    for (const TKanal& kanal : Terminal->Kanal) {
        s.values.push_back(kanal.Value);
        s.texts.push_back(kanal.Text);
    }
    return s;
}
} // namespace

class DecoderTest : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        Terminal->ConsoleInput = [this](std::string_view text) { Console.emplace_back(text); };
        for (int channel : {0, 1, 5, 7, 12, 25, 55, 123, 999}) {
            Terminal->Kanal[channel].Value = 42.0;
            Terminal->Kanal[channel].Text = "old";
            AddNumeric("N" + std::to_string(channel), channel, 1);
            AddText("T" + std::to_string(channel), channel);
        }
    }
    std::vector<std::string> Console;
};

TEST_F(DecoderTest, CommandTableStoresNotifiesOrIgnoresUnderEitherSeparator)
{
    for (char separator : {',', '.'}) {
        DecimalSeparator = separator;
        for (const DecodeCase& c : DecodeCases()) {
            SCOPED_TRACE(c.command + " with separator " + separator);
            Log.clear();
            Console.clear();
            ChannelSnapshot expected = Snapshot();
            std::vector<std::string> expectedLog;
            std::vector<std::string> expectedConsole;
            const std::string tag = std::to_string(c.channel);
            switch (c.effect) {
            case Effect::Ignored: break;
            case Effect::Number:
                expected.values[c.channel] = c.value;
                expectedLog = {"N" + tag + "=" + RealToText(c.value + 1)};
                break;
            case Effect::Text:
                expected.texts[c.channel] = c.text;
                expectedLog = {"T" + tag + ":" + c.text};
                break;
            case Effect::Console: expectedConsole = {c.text}; break;
            }

            DecodeLocked(c.command);

            const ChannelSnapshot after = Snapshot();
            EXPECT_EQ(after.values, expected.values);
            EXPECT_EQ(after.texts, expected.texts);
            EXPECT_EQ(Log, expectedLog);
            EXPECT_EQ(Console, expectedConsole);
            // Put the touched channel back for the next case.
            Terminal->Kanal[c.channel].Value = 42.0;
            Terminal->Kanal[c.channel].Text = "old";
        }
    }
}

TEST_F(DecoderTest, ChannelZeroWithoutConsoleChangesNothing)
{
    Terminal->ConsoleInput = nullptr;
    DecodeLocked("#0F1;");
    EXPECT_EQ(Terminal->Kanal[0].Value, 42.0);
    EXPECT_TRUE(Log.empty());
}

namespace {
// An instrument that raises on every delivery, as a faulty one might.
class TRaisingElement : public TRecordingElement {
public:
    TRaisingElement() : TRecordingElement("R", nullptr) {}
    void SetValue(double) override { throw std::runtime_error("Wert passt nicht"); }
    void SetText(std::string_view) override { throw std::length_error("Text zu lang"); }
};
} // namespace

TEST_F(ChannelTableTest, WhatAnInstrumentOrTheConsoleRaisesGoesToTheDiagnosticsAndNotOutOfTheDecoder)
{
    Elements.push_back(std::make_unique<TRaisingElement>());
    Elements.back()->CompileChannelPlus(5, 0);
    Terminal->AddDependant(5, Elements.back().get());
    Elements.push_back(std::make_unique<TRaisingElement>());
    Elements.back()->CompileTextOf(7);
    Terminal->AddDependant(7, Elements.back().get());
    Terminal->ConsoleInput = [](std::string_view) { throw 42; };
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"#5F1;", "Exception while decoding: Wert passt nicht"},
        {"#7SHallo;", "Exception while decoding: Text zu lang"},
        {"#0SKonsole;", "Exception while decoding: unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ClearDiagnostics();
        EXPECT_NO_THROW(DecodeLocked(c.command));
        EXPECT_EQ(DiagnosticEntries(), (std::vector<std::string>{c.message, "", c.command}));
    }
    // What was stored before the instrument raised stays stored, and the lock is free again.
    EXPECT_EQ(Terminal->Kanal[5].Value, 1.0);
    EXPECT_EQ(Terminal->Kanal[7].Text, "Hallo");
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}

TEST_F(ChannelTableTest, DependantsAreCalledInRegistrationOrder)
{
    AddNumeric("b", 5, 2);
    AddText("t", 5);
    AddNumeric("a", 5, 1);
    AddNumeric("c", 5, 3);
    DecodeLocked("#5F10;");
    EXPECT_EQ(Log, (std::vector<std::string>{"b=12", "a=11", "c=13"}));
    Log.clear();
    DecodeLocked("#5SHi;");
    EXPECT_EQ(Log, (std::vector<std::string>{"t:Hi"}));
}

TEST_F(ChannelTableTest, FormulaOverTwoChannelsUsesTheValueStoredForTheOther)
{
    // "#5+#6", registered on both channels.
    TRecordingElement* sum = AddElement("s");
    sum->Tokens.push_back(std::make_unique<TChannelToken>(5));
    sum->Tokens.push_back(std::make_unique<TChannelToken>(6));
    sum->Tokens.push_back(std::make_unique<TOperatorToken>(TestOpPlus));
    for (auto& token : sum->Tokens)
        sum->Postfix.push_back(token.get());
    sum->Code.Build(sum->Postfix);
    sum->InputKind = 1;
    sum->SourceValid = true;
    Terminal->AddDependant(5, sum);
    Terminal->AddDependant(6, sum);
    Terminal->AddDependant(6, sum); // a second registration leaves one entry
    EXPECT_EQ(Terminal->Kanal[6].Dependants.Count(), 1);

    DecodeLocked("#6F2;");
    DecodeLocked("#5F1;");
    EXPECT_EQ(Log, (std::vector<std::string>{"s=2", "s=3"}));
}

TEST_F(ChannelTableTest, ValuesAndTextsSurviveClearDependants)
{
    TRecordingElement* n = AddNumeric("n", 5, 1);
    DecodeLocked("#5F7;");
    DecodeLocked("#5SAb;");
    {
        TDecoderLock lock(this);
        Terminal->ClearDependants();
    }
    EXPECT_EQ(Terminal->Kanal[5].Value, 7.0);
    EXPECT_EQ(Terminal->Kanal[5].Text, "Ab");
    DecodeLocked("#5F8;");
    EXPECT_EQ(Terminal->Kanal[5].Value, 8.0);
    EXPECT_EQ(n->Value, 8.0); // the last delivery before the clear was #5F7 -> 8; none since
    EXPECT_EQ(Log, (std::vector<std::string>{"n=8"}));
}

TEST_F(ChannelTableTest, RemoveDependantKeepsTheOrderOfTheOthers)
{
    AddNumeric("a", 5, 1);
    TRecordingElement* b = AddNumeric("b", 5, 2);
    AddNumeric("c", 5, 3);
    Terminal->AddDependant(6, b);
    Terminal->RemoveDependant(b);
    EXPECT_EQ(Terminal->Kanal[6].Dependants.Count(), 0);
    DecodeLocked("#5F0;");
    EXPECT_EQ(Log, (std::vector<std::string>{"a=1", "c=3"}));
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}

TEST_F(ChannelTableTest, TakingTheDecoderLockTwiceOnOneThreadStopsTheProgramInsteadOfHanging)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TDecoderLock outer(this);
            TDecoderLock inner(Terminal);
        },
        "decoder lock was taken again by the thread that holds it");
    // Another thread waits for the lock as before and gets it once it is free.
    std::atomic<bool> decoded{false};
    std::optional<TDecoderLock> held;
    held.emplace(this);
    std::thread reader([&] {
        TDecoderLock lock(&decoded);
        Terminal->Decode("#5F1;");
        decoded = true;
    });
    EXPECT_EQ(Terminal->DecoderThread.load(), std::this_thread::get_id());
    held.reset();
    reader.join();
    EXPECT_TRUE(decoded.load());
    EXPECT_EQ(Terminal->DecoderThread.load(), std::thread::id());
}

// Counts heap allocations of this thread while Counting is set.
namespace {
thread_local bool Counting = false;
thread_local int Allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (Counting)
        ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST_F(ChannelTableTest, NumberCommandsAllocateNothing)
{
    AddNumeric("a", 5, 1);
    AddNumeric("b", 5, 2);
    Log.clear();
    for (auto& element : Elements)
        element->Log = nullptr;
    Allocations = 0;
    Counting = true;
    for (int i = 0; i < 1000; ++i)
        DecodeLocked(i % 2 ? "#5F-1.5e2;" : "#5F12,3;");
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_EQ(Elements[1]->Value, -148.0);
}

// ---------------------------------------------------------------------------------------------
// Connection control

namespace {
// An interface whose opening can fail and whose connection can be lost, recording what it is
// asked to do. Connecting, starting and sending follow the port base's contract.
class TTestPort : public TIxPort {
public:
    explicit TTestPort(std::vector<std::string>* journal, std::string name = "port")
        : Name(std::move(name)), Journal(journal) {}

    void Connect() override
    {
        ++Connects;
        Connected = !FailToConnect;
    }
    void Disconnect() override
    {
        if (Connected)
            ++Disconnects;
        Connected = false;
    }
    void Start() override
    {
        ++Starts;
        if (WhenStarted)
            WhenStarted();
    }
    bool ConnectionLost() override { return Connected && Lost; }
    void Send(std::string_view command) override
    {
        if (Connected)
            Journal->push_back(Name + " " + std::string(command));
    }

    std::string Name;
    std::vector<std::string>* Journal;
    std::function<void()> WhenStarted; // a reader delivering at once
    bool FailToConnect = false;
    bool Lost = false;
    int Connects = 0;
    int Disconnects = 0;
    int Starts = 0;
};

// The main window's side of connection control, recording what it is shown.
class TRecordingView : public TConnectionView {
public:
    void ShowConnectionState(TConnectionState state) override { States.push_back(state); }
    void ShowAlive(bool on) override { Alive.push_back(on); }
    void UpdateStatusFrames() override { ++StatusFrameUpdates; }
    void ProcessPendingMessages() override
    {
        ++Processed;
        if (DuringProcessing)
            DuringProcessing();
    }
    void RefreshTerminalView() override { ++TerminalRefreshes; }

    std::vector<TConnectionState> States;
    std::vector<bool> Alive;
    int StatusFrameUpdates = 0;
    int Processed = 0;
    int TerminalRefreshes = 0;
    std::function<void()> DuringProcessing;
};

using S = TConnectionState;

template <typename Condition> bool WaitFor(Condition condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Lets the event loop run until a timer with the connection loop's 10 ms round has fired
// count times: a loop still running would have had about as many rounds meanwhile, however
// busy the machine is.
void SitOutLoopRounds(int count)
{
    QTimer probe;
    int fired = 0;
    QObject::connect(&probe, &QTimer::timeout, [&fired] { ++fired; });
    probe.start(10);
    EXPECT_TRUE(WaitFor([&fired, count] { return fired >= count; }));
}
} // namespace

class ConnectionTest : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        Terminal->View = &View;
        Streaming = AddElement("stream");
        Streaming->Streams = true;
        Streaming->Refreshed = true;
        Plain = AddElement("plain");
        Plain->Refreshed = true;
        Hidden = AddElement("hidden"); // not refreshed, not streaming
        RebuildRefreshList();
        Log.clear();
    }
    void TearDown() override
    {
        Terminal->View = nullptr;
        Terminal->Disconnect();
        Ports.clear();
        TerminalFixture::TearDown();
    }
    TTestPort* AddPort(const std::string& name)
    {
        Ports.push_back(std::make_unique<TTestPort>(&Sent, name));
        return Ports.back().get();
    }

    TRecordingView View;
    TRecordingElement* Streaming = nullptr;
    TRecordingElement* Plain = nullptr;
    TRecordingElement* Hidden = nullptr;
    std::vector<std::unique_ptr<TTestPort>> Ports;
    std::vector<std::string> Sent;
};

TEST_F(ConnectionTest, ConnectWithNoInterfaceSucceedsAndTheHeartbeatBlinks)
{
    Terminal->Connect();
    EXPECT_TRUE(Terminal->Connected);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Connected}));
    EXPECT_EQ(View.Processed, 1);
    EXPECT_EQ(View.StatusFrameUpdates, 1);
    EXPECT_TRUE(Terminal->AliveTimer->isActive());
    EXPECT_EQ(Terminal->AliveTimer->interval(), 400);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(Plain->StreamStarts, 0);

    ASSERT_TRUE(WaitFor([&] { return View.Alive.size() >= 2; }));
    EXPECT_NE(View.Alive[0], View.Alive[1]);
    EXPECT_GE(Streaming->Refreshes, 2);
    EXPECT_EQ(Hidden->Refreshes, 0);
    EXPECT_EQ(Streaming->RefreshOwner, Terminal); // refreshed under the decoder lock
    EXPECT_GT(View.TerminalRefreshes, 2);         // the 10 ms rounds run meanwhile
}

TEST_F(ConnectionTest, StreamsStartBeforeTheReadersDeliverTheFirstValue)
{
    TTestPort* port = AddPort("port");
    int streamStartsSeenByReader = -1;
    port->WhenStarted = [&] { streamStartsSeenByReader = Streaming->StreamStarts; };
    Terminal->Connect();
    EXPECT_EQ(port->Starts, 1);
    EXPECT_EQ(streamStartsSeenByReader, 1);
}

TEST_F(ConnectionTest, InterfaceThatCannotBeOpenedReturnsToDisconnectedAndStopsStreams)
{
    TTestPort* good = AddPort("good");
    TTestPort* bad = AddPort("bad");
    bad->FailToConnect = true;

    Terminal->Connect();

    EXPECT_FALSE(Terminal->Connected);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Disconnected}));
    EXPECT_FALSE(good->Connected); // opened, then closed again with the others
    EXPECT_EQ(good->Disconnects, 1);
    EXPECT_EQ(good->Starts + bad->Starts, 0);
    EXPECT_EQ(Streaming->StreamStops, 1);
    EXPECT_EQ(Streaming->StreamStarts, 0);
    EXPECT_FALSE(Terminal->AliveTimer->isActive());
    const int rounds = View.TerminalRefreshes;
    SitOutLoopRounds(5);
    EXPECT_EQ(View.TerminalRefreshes, rounds); // no connection loop runs
}

TEST_F(ConnectionTest, ConnectWhileConnectedAndDisconnectWhileDisconnectedChangeNothing)
{
    TTestPort* port = AddPort("p");
    Terminal->Disconnect();
    EXPECT_TRUE(View.States.empty());
    EXPECT_EQ(Streaming->StreamStops + Plain->Refreshes, 0);

    Terminal->Connect();
    Terminal->Connect();
    EXPECT_EQ(port->Connects, 1);
    EXPECT_EQ(port->Starts, 1);
    EXPECT_EQ(Streaming->StreamStarts, 1);
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Connected}));
}

TEST_F(ConnectionTest, VerbindenClickedWhileConnectingOpensTheInterfacesOnce)
{
    TTestPort* port = AddPort("p");
    View.DuringProcessing = [] { Terminal->Connect(); };
    Terminal->Connect();
    EXPECT_EQ(port->Connects, 1);
    EXPECT_EQ(port->Starts, 1);
    EXPECT_TRUE(Terminal->Connected);
}

TEST_F(ConnectionTest, DisconnectFromAHandlerRunWhileConnectingOpensNoInterface)
{
    TTestPort* port = AddPort("p");
    View.DuringProcessing = [] { Terminal->Disconnect(); }; // "Trennen", a sheet switch, New, ...
    Terminal->Connect();
    EXPECT_FALSE(Terminal->Connected);
    EXPECT_EQ(port->Connects, 0);
    EXPECT_EQ(port->Starts, 0);
    EXPECT_EQ(Streaming->StreamStarts, 0);
    EXPECT_FALSE(Terminal->AliveTimer->isActive());
    EXPECT_EQ(View.States, (std::vector<S>{S::Connecting, S::Disconnected}));

    View.DuringProcessing = nullptr; // the next "Verbinden" connects as usual
    Terminal->Connect();
    EXPECT_TRUE(Terminal->Connected);
    EXPECT_EQ(port->Connects, 1);
}

TEST_F(ConnectionTest, DisconnectClosesInterfacesAndRefreshesEveryRefreshedElementOnce)
{
    TTestPort* port = AddPort("p");
    Terminal->Connect();
    const int streamingBefore = Streaming->Refreshes;
    const int plainBefore = Plain->Refreshes;
    View.States.clear();

    Terminal->Disconnect();

    EXPECT_FALSE(Terminal->Connected);
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(Streaming->Refreshes, streamingBefore + 1);
    EXPECT_EQ(Plain->Refreshes, plainBefore + 1);
    EXPECT_EQ(Hidden->Refreshes, 0);
    EXPECT_EQ(Streaming->StreamStops, 1);
    EXPECT_FALSE(Terminal->AliveTimer->isActive());
    EXPECT_EQ(View.States, (std::vector<S>{S::Disconnected})); // heartbeat hidden
    EXPECT_EQ(View.StatusFrameUpdates, 2);
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
    const int rounds = View.TerminalRefreshes;
    SitOutLoopRounds(5);
    EXPECT_EQ(View.TerminalRefreshes, rounds); // the connection loop has ended
}

TEST_F(ConnectionTest, LostInterfaceEndsInDisconnectedWithoutUserAction)
{
    TTestPort* first = AddPort("a");
    TTestPort* lost = AddPort("b");
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected);

    lost->Lost = true;
    ASSERT_TRUE(WaitFor([] { return !Terminal->Connected; }));
    EXPECT_FALSE(first->Connected);
    EXPECT_FALSE(lost->Connected);
    EXPECT_EQ(View.States.back(), S::Disconnected);
    EXPECT_EQ(Streaming->StreamStops, 1);
}

TEST_F(ConnectionTest, SendReachesEveryInterfaceInListOrderOnlyWhileConnected)
{
    AddPort("a");
    AddPort("b");
    Terminal->Send("#13F1;");
    EXPECT_TRUE(Sent.empty());

    Terminal->Connect();
    Terminal->Send("#13F1;");
    Terminal->Send("#2SHallo; x");
    EXPECT_EQ(Sent, (std::vector<std::string>{"a #13F1;", "b #13F1;", "a #2SHallo; x", "b #2SHallo; x"}));

    Terminal->Disconnect();
    Terminal->Send("#13F0;");
    EXPECT_EQ(Sent.size(), 4u);
}

TEST_F(ConnectionTest, ChannelValuesSurviveDisconnectingAndConnectingAgain)
{
    TRecordingElement* sum = AddNumeric("s", 5, 0);
    // Second operand: channel 6 instead of the constant.
    sum->Tokens[1] = std::make_unique<TChannelToken>(6);
    sum->Postfix[1] = sum->Tokens[1].get();
    sum->Code.Build(sum->Postfix);
    Terminal->AddDependant(6, sum);

    Terminal->Connect();
    DecodeLocked("#6F4;");
    Terminal->Disconnect();
    Terminal->Connect();
    DecodeLocked("#5F1;");
    EXPECT_EQ(sum->Value, 5.0);
}

TEST_F(ConnectionTest, BeforeConnectRunsAtEveryAttemptBeforeAnInterfaceOpensTheAutomaticOnesToo)
{
    TTestPort* port = AddPort("device");
    port->Reconnect = true;
    std::vector<int> opensSeen; // how often the port had been opened when the hook ran
    Terminal->BeforeConnect = [&] { opensSeen.push_back(port->Connects); };

    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected);
    EXPECT_EQ(opensSeen, std::vector<int>{0});

    port->Lost = true;
    ASSERT_TRUE(WaitFor([] { return Terminal->WaitingForDevice(); }));
    port->Lost = false;
    ASSERT_TRUE(WaitFor([] { return Terminal->Connected; }, TTerminal::ReconnectIntervalMs + 3000));
    EXPECT_EQ(opensSeen, (std::vector<int>{0, 1}));
}
