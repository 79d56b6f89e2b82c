#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "protocol/TerminalFixture.h"
#include "protocol/uCutters.h"

namespace {
// Which decoder-lock owner the running thread uses.
thread_local const void* ThreadOwner = nullptr;

std::atomic<int> Inside{0};
std::atomic<int> Overlaps{0};
std::atomic<int> WrongOwners{0};

// Notes an entry into code that must run under the decoder lock held by this thread alone.
class TExclusiveSection {
public:
    TExclusiveSection()
    {
        if (Inside.fetch_add(1) != 0)
            ++Overlaps;
        if (Terminal->DecoderOwner.load() != ThreadOwner)
            ++WrongOwners;
    }
    ~TExclusiveSection() { Inside.fetch_sub(1); }
};

// Stores like any instrument, checking that deliveries and the refresh's copy steps never
// overlap, and counts deliveries in a plain (unsynchronised) counter that only the decoder lock
// protects.
class TCheckingElement : public TIxElementBase {
public:
    void SetValue(double value) override
    {
        TExclusiveSection section;
        if (value < Value)
            ++Backwards; // each channel's values rise; a lost update would show here
        TIxElementBase::SetValue(value);
        ++Deliveries;
    }
    void SetText(std::string_view text) override
    {
        TExclusiveSection section;
        TIxElementBase::SetText(text);
        ++Deliveries;
    }
    void TakeSnapshot() override
    {
        TExclusiveSection section;
        Shown = Value;
        ShownText = Text;
        ++Refreshes;
    }
    int Deliveries = 0;
    int Backwards = 0;
    int Refreshes = 0;
    double Shown = 0;
    std::string ShownText;
};

// One reader: its commands, as one byte stream, cut and decoded one at a time.
void ReadStream(const std::string& stream, const void* owner, const std::atomic<bool>& go)
{
    ThreadOwner = owner;
    while (!go.load())
        std::this_thread::yield();
    TStreamCutter cutter;
    int decoded = 0;
    for (char c : stream) {
        if (cutter.Feed(BlankControl(c))) {
            TDecoderLock lock(owner);
            Terminal->Decode(cutter.Command());
        }
        // Give the other threads a chance even on a busy machine.
        if (++decoded % 4096 == 0)
            std::this_thread::yield();
    }
}

std::string Commands(int channel, int textChannel, int count)
{
    std::string stream;
    for (int i = 1; i <= count; ++i) {
        stream += "#" + std::to_string(channel) + "F" + std::to_string(i) + ";";
        if (i % 10 == 0)
            stream += "#" + std::to_string(textChannel) + "S" + std::to_string(i) + ";";
        stream += "#7F" + std::to_string(i) + ";"; // both readers write channel 7
    }
    return stream;
}
} // namespace

using DecoderThreadsTest = TerminalFixture;

TEST_F(DecoderThreadsTest, TwoReadersAndTheRefreshPassNeverOverlapAndLoseNoUpdate)
{
    constexpr int Count = 20000;
    std::vector<std::unique_ptr<TCheckingElement>> elements;
    auto add = [&](int channel, bool text) {
        elements.push_back(std::make_unique<TCheckingElement>());
        TCheckingElement* e = elements.back().get();
        e->Tokens.push_back(std::make_unique<TChannelToken>(channel));
        e->Postfix.push_back(e->Tokens.back().get());
        e->Code.Build(e->Postfix);
        e->Channels.Add(channel);
        e->InputKind = text ? 2 : 1;
        e->SourceValid = true;
        e->Refreshed = true;
        Terminal->AddDependant(channel, e);
        return e;
    };
    TCheckingElement* five = add(5, false);
    TCheckingElement* six = add(6, false);
    TCheckingElement* seven = add(7, false);
    TCheckingElement* textA = add(15, true);
    TCheckingElement* textB = add(16, true);
    RebuildRefreshList();
    Overlaps = 0;
    WrongOwners = 0;

    const std::string streamA = Commands(5, 15, Count);
    const std::string streamB = Commands(6, 16, Count);
    int readerA = 0, readerB = 0; // the owners' identities
    std::atomic<int> running{2};
    std::atomic<bool> go{false};
    std::thread a([&] { ReadStream(streamA, &readerA, go); --running; });
    std::thread b([&] { ReadStream(streamB, &readerB, go); --running; });

    // The GUI thread meanwhile runs the alive tick's refresh pass again and again.
    ThreadOwner = Terminal;
    int passes = 0;
    go = true;
    do {
        Connection->AliveTick();
        ++passes;
    } while (running.load() > 0);
    a.join();
    b.join();
    Connection->AliveTick();

    RecordProperty("RefreshPasses", passes);
    EXPECT_EQ(Overlaps.load(), 0);
    EXPECT_EQ(WrongOwners.load(), 0);
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
    EXPECT_EQ(five->Deliveries, Count);
    EXPECT_EQ(six->Deliveries, Count);
    EXPECT_EQ(seven->Deliveries, 2 * Count);
    EXPECT_EQ(five->Backwards + six->Backwards, 0);
    EXPECT_EQ(Terminal->Kanal[5].Value, Count);
    EXPECT_EQ(Terminal->Kanal[6].Value, Count);
    EXPECT_EQ(Terminal->Kanal[7].Value, Count);
    EXPECT_EQ(textA->Deliveries, Count / 10);
    EXPECT_EQ(textB->ShownText, std::to_string(Count));
    EXPECT_EQ(five->Shown, Count);
    EXPECT_EQ(five->Refreshes, passes + 1);
}

namespace {
// Waits for the condition, at most the given time; true if it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// An instrument whose show step takes its time: it lets a reader thread decode a batch of
// commands meanwhile (waiting for them with a deadline) and notes what it shows.
class TSlowElement : public TRecordingElement {
public:
    using TRecordingElement::TRecordingElement;
    void ShowSnapshot() override
    {
        ShowRunning = true;
        ReaderDecodedMeanwhile =
            WaitUntil([this] { return ReaderDone.load(); }, std::chrono::seconds(20));
        ShownValue = Shown.Value;
        ShowRunning = false;
    }
    std::atomic<bool> ShowRunning{false};
    std::atomic<bool> ReaderDone{false};
    bool ReaderDecodedMeanwhile = false;
    double ShownValue = -1;
};
} // namespace

TEST_F(DecoderThreadsTest, AReaderDecodesWhileTheRefreshShowsAndTheSnapshotIsShown)
{
    TSlowElement slow("slow", nullptr);
    slow.CompileChannelPlus(5, 0);
    slow.Refreshed = true;
    Terminal->AddDependant(5, &slow);
    RebuildRefreshList();
    DecodeLocked("#5F1;");

    int readerOwner = 0;
    std::jthread reader([&](std::stop_token stop) {
        if (!WaitUntil([&] { return slow.ShowRunning.load() || stop.stop_requested(); },
                       std::chrono::seconds(20)))
            return;
        for (int i = 2; i <= 100; ++i) {
            TDecoderLock lock(&readerOwner);
            Terminal->Decode("#5F" + std::to_string(i) + ";");
        }
        slow.ReaderDone = true;
    });
    Connection->AliveTick(); // copies 1, then shows it while the reader decodes 2 to 100
    reader.join();

    EXPECT_TRUE(slow.ReaderDecodedMeanwhile) << "the reader waited for the show step";
    EXPECT_EQ(slow.ShownValue, 1.0) << "the show step showed the copy, not the live value";
    {
        TDecoderLock lock(this);
        EXPECT_EQ(slow.Value, 100.0);
    }
    Connection->AliveTick();
    EXPECT_EQ(slow.ShownValue, 100.0);
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}
