/*
 * Runs commands through the global Terminal and compares what it stores in its channels with what
 * the registered dependants, the console callback and the diagnostics receive. Decoding happens
 * under the decoder lock; a number or text is stored first, then the channel's dependants are told
 * in the order they registered. Channels keep their values and texts when the dependants go.
 * Further tests cover the lock, which a thread may not take twice, and the number path, which must
 * not touch the heap. For that the global operator new is replaced, which affects the whole test
 * program.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "formula/UDiagnostics.h"
#include "protocol/TerminalFixture.h"

// ---------------------------------------------------------------------------------------------
// Decoding

using ChannelTableTest = TerminalFixture;

namespace {
// What a command must lead to. Console stands for channel 0, whose payload goes to ConsoleInput
// and is not stored.
enum class Effect { Ignored, Number, Text, Console };

// For a console case the text includes the type letter: "#0F12,3;" hands on "F12,3". Ignored cases
// leave the channel at its default 0.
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
    // The first letter after the digits decides the type, so "#1S2F;" is the text "2F". A channel
    // has at most three digits, leading zeros included. Both "," and "." work as decimal
    // separator, but only one may occur in a number. Overflow such as 1e999 is ignored, whereas
    // the underflow 1e-999 is stored as 0.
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

// Copies all channels, not just the addressed one, so that a write to a wrong channel shows up
// too. The index in both vectors is the channel number.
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
        // The base creates the Terminal that the next lines use, so it has to run first.
        TerminalFixture::SetUp();
        Terminal->ConsoleInput = [this](std::string_view text) { Console.emplace_back(text); };
        // These are the channels the cases address. 42 and "old" differ from the fresh state, so
        // storing 0 or an empty text is visible. A numeric and a text dependant on each channel
        // reveal a delivery of the wrong kind.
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
            // Starts from the present state and changes only the one field the case should touch;
            // everything else must compare equal afterwards.
            ChannelSnapshot expected = Snapshot();
            std::vector<std::string> expectedLog;
            std::vector<std::string> expectedConsole;
            const std::string tag = std::to_string(c.channel);
            switch (c.effect) {
            case Effect::Ignored: break;
            case Effect::Number:
                expected.values[c.channel] = c.value;
                // The numeric dependant computes "#<channel>+1": for "#5F 12,5 ;" and separator
                // "," the log must read "N5=13,5".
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
    // Channel 0 has both kinds of dependant from SetUp, so a delivery to them would appear in the
    // log.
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
    // Throws before anything reaches the base class, so the element's own value stays untouched
    // while the channel already holds the new one.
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
    // An int carries no message text, which is why this case expects "unknown exception".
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
        // Entries would otherwise pile up over the cases, and the comparison below expects exactly
        // three: message, empty line, command.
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
    // 10 plus the addends 2, 1 and 3 gives 12, 11 and 13. The text dependant registered in between
    // gets nothing from a number.
    DecodeLocked("#5F10;");
    EXPECT_EQ(Log, (std::vector<std::string>{"b=12", "a=11", "c=13"}));
    Log.clear();
    DecodeLocked("#5SHi;");
    EXPECT_EQ(Log, (std::vector<std::string>{"t:Hi"}));
}

namespace {
// A dependant that is no instrument: the table tells it what arrived, and it looks the value up.
class TNoteTaker : public TChannelDependant {
public:
    explicit TNoteTaker(int channel) : Channel(channel) {}
    // Gets no argument and reads the channel instead, so the table has to store the value before
    // it calls this.
    void NumberArrived() override
    {
        Notes.push_back("F" + RealToText(Terminal->Kanal[Channel].Value));
    }
    void TextArrived() override { Notes.push_back("S" + Terminal->Kanal[Channel].Text); }
    int Channel;
    std::vector<std::string> Notes;
};
} // namespace

TEST_F(ChannelTableTest, AnyChannelDependantIsToldWhatArrivedOnItsChannelsUntilRemoved)
{
    // The expected note "F2,5" depends on this separator, because RealToText writes the number
    // with it.
    DecimalSeparator = ',';
    TNoteTaker notes(7);
    Terminal->AddDependant(7, &notes);
    DecodeLocked("#7F2,5;");
    DecodeLocked("#8F1;");
    DecodeLocked("#7SHallo;");
    DecodeLocked("#7F;"); // no number: nothing stored, nobody told
    Terminal->RemoveDependant(&notes);
    DecodeLocked("#7F3;");
    EXPECT_EQ(notes.Notes, (std::vector<std::string>{"F2,5", "SHallo"}));
}

TEST_F(ChannelTableTest, FormulaOverTwoChannelsUsesTheValueStoredForTheOther)
{
    // "#5+#6", registered on both channels.
    TRecordingElement* sum = AddElement("s");
    sum->Tokens.push_back(std::make_unique<TChannelToken>(5));
    sum->Tokens.push_back(std::make_unique<TChannelToken>(6));
    sum->Tokens.push_back(std::make_unique<TOperatorToken>(TestOpPlus));
    // Postfix holds bare pointers into the tokens that the element owns, so the tokens must stay
    // alive as long as the formula is used.
    for (auto& token : sum->Tokens)
        sum->Postfix.push_back(token.get());
    sum->Code.Build(sum->Postfix);
    sum->InputKind = 1;
    sum->SourceValid = true;
    Terminal->AddDependant(5, sum);
    Terminal->AddDependant(6, sum);
    Terminal->AddDependant(6, sum); // a second registration leaves one entry
    EXPECT_EQ(Terminal->Kanal[6].Dependants.Count(), 1);

    // Channel 5 is still 0, so the first result is 0 + 2 = 2; the next command gives 1 + 2 = 3. A
    // doubled entry on channel 6 would log "s=2" twice.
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
        // The block ends the lock before the next DecodeLocked, which takes it again on this
        // thread and would otherwise stop the program.
        TDecoderLock lock(this);
        Terminal->ClearDependants();
    }
    EXPECT_EQ(Terminal->Kanal[5].Value, 7.0);
    EXPECT_EQ(Terminal->Kanal[5].Text, "Ab");
    // The channel takes the 8, but a delivery would have turned n into 9.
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
    // One call takes b off both channels, 5 and 6.
    Terminal->RemoveDependant(b);
    EXPECT_EQ(Terminal->Kanal[6].Dependants.Count(), 0);
    DecodeLocked("#5F0;");
    EXPECT_EQ(Log, (std::vector<std::string>{"a=1", "c=3"}));
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}

TEST_F(ChannelTableTest, TakingTheDecoderLockTwiceOnOneThreadStopsTheProgramInsteadOfHanging)
{
    // In this style the death test runs in a freshly started copy of the program instead of a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TDecoderLock outer(this);
            TDecoderLock inner(Terminal);
        },
        "decoder lock was taken again by the thread that holds it");
    // Another thread waits for the lock as before and gets it once it is free.
    std::atomic<bool> decoded{false};
    // The optional allows the lock to be released at a chosen point instead of at the end of the
    // scope.
    std::optional<TDecoderLock> held;
    held.emplace(this);
    std::thread reader([&] {
        TDecoderLock lock(&decoded);
        Terminal->Decode("#5F1;");
        decoded = true;
    });
    // Has to be read while the lock is still held, since the reader may take it right after the
    // reset.
    EXPECT_EQ(Terminal->DecoderThread.load(), std::this_thread::get_id());
    // Must come before the join: the reader needs the lock to finish, so joining first would wait
    // forever.
    held.reset();
    reader.join();
    EXPECT_TRUE(decoded.load());
    EXPECT_EQ(Terminal->DecoderThread.load(), std::thread::id());
}

// Counts heap allocations of this thread while Counting is set.
namespace {
// Being per thread, the flag and the counter ignore allocations made by other threads.
thread_local bool Counting = false;
thread_local int Allocations = 0;
} // namespace

// Replaces the allocator for the whole program; the standard array form ends up here as well and
// is counted too.
void* operator new(std::size_t size)
{
    if (Counting)
        ++Allocations;
    // malloc may return null for size 0, but operator new must return a valid pointer, hence at
    // least one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The memory comes from malloc, so both forms of delete have to give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST_F(ChannelTableTest, NumberCommandsAllocateNothing)
{
    AddNumeric("a", 5, 1);
    AddNumeric("b", 5, 2);
    Log.clear();
    // Writing a log line builds strings and would be counted as allocations of the decoder.
    for (auto& element : Elements)
        element->Log = nullptr;
    Allocations = 0;
    Counting = true;
    for (int i = 0; i < 1000; ++i)
        DecodeLocked(i % 2 ? "#5F-1.5e2;" : "#5F12,3;");
    // Switched off before the checks, so that allocations of the test framework do not count.
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    // The last round, i = 999, is odd and sends -1.5e2; the second element adds 2 to -150.
    EXPECT_EQ(Elements[1]->Value, -148.0);
}
