// The terminal: the 80-column ring, the view built from it, clearing while a reader writes, and
// characters arriving from a real interface.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "interfaces/uPorts.h"
#include "interfaces/uUDPBlockSocket.h"
#include "interfaces/uUDPPort.h"
#include "protocol/uTerminal.h"
#include "views/ViewTestSupport.h"
#include "views/uTermSheet.h"

namespace {

class TermTest : public ::testing::Test {
protected:
    TTerminalSheet Sheet;
    TTerm Terminal{&Sheet};

    void SetUp() override
    {
        Terminal.Clear();
        Terminal.Active = true;
    }

    void Add(const std::string& text)
    {
        for (char c : text)
            Terminal.AddChar(c);
    }

    QStringList Lines() const { return Sheet.Memo1->toPlainText().split('\n'); }
};

// A UDP port on 127.0.0.1 that was free a moment ago.
std::string FreeLoopbackPort()
{
    TUDPBlockSocket probe;
    probe.Bind("127.0.0.1", "0");
    return std::to_string(probe.LocalPort());
}

// The i-th character of a stream whose every character follows from its predecessor.
char StreamChar(long i)
{
    return char('A' + i % 26);
}

TEST_F(TermTest, The81stCharacterStartsTheSecondLine)
{
    std::string text;
    for (int i = 0; i < 81; ++i)
        text += StreamChar(i);
    Add(text);
    Terminal.UpdateView();
    EXPECT_EQ(Lines(), QStringList({QString::fromLatin1(text.substr(0, 80)), "C"}));
    EXPECT_EQ(Terminal.LineIndexNow(), 1);
    EXPECT_EQ(Terminal.ColumnNow(), 1);
}

TEST_F(TermTest, The8001stCharacterWrapsToASingleLineOfOneCharacter)
{
    Add(std::string(8000, 'x'));
    Terminal.UpdateView();
    QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 100);
    for (const QString& line : lines)
        ASSERT_EQ(line, QString(80, 'x'));

    Terminal.AddChar('y');
    Terminal.UpdateView();
    EXPECT_EQ(Lines(), QStringList({"y"}));
}

TEST_F(TermTest, UpdateViewLeavesTheViewAloneWhenNothingArrived)
{
    Add("abc");
    Terminal.UpdateView();
    EXPECT_FALSE(Terminal.ChangedNow());
    Sheet.Memo1->setPlainText("unberuehrt");
    Terminal.UpdateView();
    EXPECT_EQ(Sheet.Memo1->toPlainText(), "unberuehrt");
    Terminal.AddChar('d');
    EXPECT_TRUE(Terminal.ChangedNow());
    Terminal.UpdateView();
    EXPECT_EQ(Sheet.Memo1->toPlainText(), "abcd");
}

TEST_F(TermTest, ClearEmptiesTheViewAndTheNextCharacterStartsTheFirstLine)
{
    Add(std::string(200, 'q'));
    Terminal.UpdateView();
    Terminal.Clear();
    EXPECT_EQ(Sheet.Memo1->toPlainText(), "");
    Terminal.AddChar('n');
    Terminal.UpdateView();
    EXPECT_EQ(Lines(), QStringList({"n"}));
}

// The view must always show a gap-free run of the reader's stream: full lines of 80 before the
// last one, every character the successor of the one before. A copy taken while a line is
// half written, or a clear that interleaves with a write, breaks the run.
TEST_F(TermTest, ClearWhileAReaderWritesNeverShowsAHalfWrittenLine)
{
    std::atomic<long> written{0};
    // Stopped and joined however the test body ends, also by a failed ASSERT.
    std::jthread reader([&](std::stop_token stop) {
        for (long i = 0; !stop.stop_requested(); ++i) {
            Terminal.AddChar(StreamChar(i));
            written.store(i + 1, std::memory_order_relaxed);
        }
    });
    int checkedViews = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < 1000; ++round) {
        if (round % 7 == 0)
            Terminal.Clear();
        Terminal.UpdateView();
        const QStringList lines = Lines();
        for (int i = 0; i + 1 < lines.size(); ++i)
            ASSERT_EQ(lines[i].size(), 80) << "line " << i << " of round " << round;
        ASSERT_LE(lines.back().size(), 80);
        const QString all = lines.join("");
        for (int i = 1; i < all.size(); ++i)
            ASSERT_EQ(all[i].toLatin1(), char('A' + (all[i - 1].toLatin1() - 'A' + 1) % 26))
                << "position " << i << " of round " << round;
        checkedViews += all.isEmpty() ? 0 : 1;
    }
    reader.request_stop();
    reader.join();
    EXPECT_GT(written.load(), 0);
    EXPECT_GT(checkedViews, 0);
}

TEST(TerminalSheetTest, ViewIsAReadOnlyFixedWidthMemoFollowingTheSheet)
{
    TTerminalSheet sheet;
    sheet.resize(490, 181);
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.Memo1->geometry(), QRect(16, 16, 458, 149));
    sheet.resize(690, 381);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.Memo1->geometry(), QRect(16, 16, 658, 349));
    EXPECT_TRUE(sheet.Memo1->isReadOnly());
    EXPECT_EQ(sheet.Memo1->font().pixelSize(), 17);
    EXPECT_TRUE(HasEqualAdvances(sheet.Memo1->font()));
}

// A datagram received on loopback by a real UDP receive interface reaches the view through
// the interfaces' terminal hook: all of it, once, with control characters as blanks.
TEST(TermInputTest, CharactersOfTheFirstInterfaceReachTheView)
{
    TTerminal table;
    TTerminal* const saved = ::Terminal;
    ::Terminal = &table;
    TTerminalSheet sheet;
    TTerm term(&sheet);
    term.Clear();
    term.Active = true;
    ConnectTerminalInput(term);
    // However the test ends (also by a failed ASSERT), the readers stop before the table and
    // the view they write to go.
    struct TInputGuard {
        TTerminal* Saved;
        ~TInputGuard()
        {
            TIxPort::FreeAll();
            TIxPort::TerminalAddChar = nullptr;
            ::Terminal = Saved;
        }
    } guard{saved};

    auto* second = new TUDPRecv();
    auto* first = new TUDPRecv(); // moved to the front below
    std::rotate(PortList.begin(), PortList.end() - 1, PortList.end());
    QElapsedTimer clock;
    clock.start();
    for (TUDPRecv* port : {first, second}) {
        port->IP = "127.0.0.1";
        port->UdpPort = FreeLoopbackPort();
        port->Connect();
        // The connect runs on the interface's thread.
        while (port->ConnectPending() && clock.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(port->Connected) << port->GetFailureReason();
        port->Start();
    }
    TIxPort::SelectTerminalPort(1);
    EXPECT_TRUE(first->ShowInTerminal);
    EXPECT_FALSE(second->ShowInTerminal);

    for (TUDPRecv* port : {second, first}) {
        TUDPBlockSocket sender;
        sender.Connect("127.0.0.1", std::to_string(port->LocalPort()));
        ASSERT_EQ(sender.LastError, 0);
        sender.SendString(port == first ? "ab\r#5F1;\ncd" : "zweite #6F2;");
    }
    clock.restart();
    const auto bothDecoded = [&table] {
        TDecoderLock lock(table, &table);
        return table.Kanal[5].Value == 1.0 && table.Kanal[6].Value == 2.0;
    };
    while (!(bothDecoded() && term.ColumnNow() >= 11) && clock.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(bothDecoded());
    term.UpdateView();
    EXPECT_EQ(sheet.Memo1->toPlainText(), "ab #5F1; cd");
}

} // namespace
