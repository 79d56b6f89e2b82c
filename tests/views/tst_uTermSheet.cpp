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

#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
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
    QStringList HexLines() const { return Sheet.HexView->toPlainText().split('\n'); }
};

// A device's output with a command, CR LF, NUL, an escape sequence, a tab, DEL and bytes of
// 128 and above: 38 bytes, as the hex view shows them and as the text view shows them.
const std::string MixedStream = std::string("xx#5F12,3;\r\n\0\x01\x1b[0m", 18) +
                                "#6SHallo\tWelt;\x7F\x80\xFF" "end";
const QStringList MixedRows = {
    "00000000  78 78 23 35 46 31 32 2C 33 3B 0D 0A 00 01 1B 5B  xx#5F12,3;.....[",
    "00000010  30 6D 23 36 53 48 61 6C 6C 6F 09 57 65 6C 74 3B  0m#6SHallo.Welt;",
    "00000020  7F 80 FF 65 6E 64                                ...end",
};
const QString MixedText = QString::fromLatin1("xx#5F12,3;     [0m#6SHallo Welt;\x7F\x80\xFF" "end");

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

// However the reads cut the stream, the hex view shows the same rows, and the text view shows
// the stream as it always has: every byte below 32 as a blank.
TEST_F(TermTest, HexRowsAndTextShowTheStreamWhereverTheReadsSplitIt)
{
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(16), MixedStream.size()}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        Terminal.Clear();
        for (size_t i = 0; i < MixedStream.size(); i += piece)
            Terminal.AddBytes(std::string_view(MixedStream).substr(i, piece));
        EXPECT_EQ(Terminal.ReceivedNow(), MixedStream.size());
        Terminal.SetHex(true);
        EXPECT_EQ(HexLines(), MixedRows);
        Terminal.SetHex(false);
        EXPECT_EQ(Sheet.Memo1->toPlainText(), MixedText);
    }
}

// The hex view keeps the last 100 rows; offsets count on from "Anzeige Löschen" and start at
// 0 again after it. A block larger than the hex ring shows as the same bytes one by one do.
TEST_F(TermTest, HexViewKeepsTheLast100RowsWithOffsetsCountedFromClear)
{
    std::string stream;
    for (int i = 0; i < 16 * 130 + 3; ++i)
        stream += char(i * 7 % 256);
    TTerminalSheet otherSheet;
    TTerm other(&otherSheet);
    other.Clear();
    other.Active = true;
    Terminal.SetHex(true);
    other.SetHex(true);
    Add(stream);
    other.AddBytes(stream);
    Terminal.UpdateView();
    other.UpdateView();
    const QStringList rows = HexLines();
    ASSERT_EQ(rows.size(), TTerm::HexRowCount);
    EXPECT_TRUE(rows.front().startsWith("000001F0  ")) << rows.front().toStdString();
    EXPECT_TRUE(rows.back().startsWith("00000820  ")) << rows.back().toStdString();
    // Row 0x820 holds the bytes 2080..2082: 2080*7 % 256 = 0xE0, then 0xE7 and 0xEE.
    EXPECT_TRUE(rows.back().startsWith("00000820  E0 E7 EE  ")) << rows.back().toStdString();
    EXPECT_EQ(otherSheet.HexView->toPlainText(), Sheet.HexView->toPlainText());

    Terminal.Clear();
    EXPECT_EQ(Sheet.HexView->toPlainText(), "");
    Terminal.AddBytes("#5F1;");
    Terminal.UpdateView();
    EXPECT_EQ(HexLines(), QStringList({"00000000  23 35 46 31 3B " + QString(11 * 3, ' ') + " #5F1;"}));
}

// Switching shows one view or the other in the same place, each built from everything that
// arrived, also while the other was shown; with the terminal off neither view follows.
TEST_F(TermTest, TheHexSwitchShowsOneViewOrTheOtherBuiltFromWhatArrived)
{
    Sheet.resize(490, 181);
    Sheet.show();
    Terminal.AddBytes(MixedStream.substr(0, 20));
    Terminal.UpdateView();
    Terminal.SetHex(true);
    EXPECT_TRUE(Sheet.HexView->isVisible());
    EXPECT_FALSE(Sheet.Memo1->isVisible());
    EXPECT_EQ(Sheet.HexView->geometry(), Sheet.Memo1->geometry());
    EXPECT_EQ(HexLines().size(), 2);
    Terminal.AddBytes(MixedStream.substr(20));
    Terminal.UpdateView();
    EXPECT_EQ(HexLines(), MixedRows);
    Terminal.SetHex(false);
    EXPECT_TRUE(Sheet.Memo1->isVisible());
    EXPECT_FALSE(Sheet.HexView->isVisible());
    EXPECT_EQ(Sheet.Memo1->toPlainText(), MixedText);

    Terminal.Active = false;
    Terminal.AddBytes("abc");
    Terminal.SetHex(true);
    EXPECT_EQ(HexLines(), MixedRows);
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
    EXPECT_EQ(sheet.HexView->geometry(), sheet.Memo1->geometry());
    EXPECT_TRUE(sheet.HexView->isReadOnly());
    EXPECT_TRUE(HasEqualAdvances(sheet.HexView->font()));
    // A row too long for the view scrolls sideways instead of breaking.
    EXPECT_EQ(sheet.HexView->lineWrapMode(), QPlainTextEdit::NoWrap);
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
            TIxPort::TerminalAddBytes = nullptr;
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

// A terminal fed by the interfaces' readers, with a fresh channel table for what they decode.
class TermBytesInputTest : public PortTest::TInterfaceTest {
protected:
    void SetUp() override
    {
        PortTest::TInterfaceTest::SetUp();
        Term.Clear();
        Term.Active = true;
        ConnectTerminalInput(Term);
    }

    // Waits until the terminal has taken count bytes since Clear.
    bool WaitForBytes(uint64_t count)
    {
        return PortTest::WaitUntil([this, count] { return Term.ReceivedNow() >= count; }) &&
               Term.ReceivedNow() == count;
    }

    void ExpectMixedStreamShown()
    {
        Term.SetHex(true);
        EXPECT_EQ(Sheet.HexView->toPlainText().split('\n'), MixedRows);
        Term.SetHex(false);
        EXPECT_EQ(Sheet.Memo1->toPlainText(), MixedText);
    }

    TTerminalSheet Sheet;
    TTerm Term{&Sheet};
};

// The device's stream over a pseudo-terminal, each piece read on its own.
TEST_F(TermBytesInputTest, ASerialStreamSplitOverReadsShowsInHexAndAsText)
{
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    auto* com = new TComPort();
    com->PortName = pty.SlavePath;
    ASSERT_TRUE(PortTest::ConnectNow(com)) << com->GetFailureReason();
    com->Start();
    TIxPort::SelectTerminalPort(1);
    for (size_t i = 0; i < MixedStream.size(); i += 5) {
        pty.Write(std::string_view(MixedStream).substr(i, 5));
        ASSERT_TRUE(WaitForBytes(std::min(i + 5, MixedStream.size())));
    }
    ExpectMixedStreamShown();
    EXPECT_EQ(ChannelValue(5), 12.3);
}

// The device's stream in datagrams on loopback, of which the terminal takes each one's first
// 255 bytes as they came.
TEST_F(TermBytesInputTest, DatagramsShowInHexAndAsTextUpToTheirFirst255Bytes)
{
    auto* recv = new TUDPRecv();
    recv->IP = "127.0.0.1";
    recv->UdpPort = std::to_string(PortTest::FreeUdpPort());
    ASSERT_TRUE(PortTest::ConnectNow(recv)) << recv->GetFailureReason();
    recv->Start();
    TIxPort::SelectTerminalPort(1);
    PortTest::TLoopbackUdp device;
    for (size_t i = 0; i < MixedStream.size(); i += 7) {
        device.SendTo(recv->LocalPort(), std::string_view(MixedStream).substr(i, 7));
        ASSERT_TRUE(WaitForBytes(std::min(i + 7, MixedStream.size())));
    }
    ExpectMixedStreamShown();

    Term.Clear();
    Term.SetHex(true);
    device.SendTo(recv->LocalPort(), std::string(250, '\0') + "12345678");
    device.SendTo(recv->LocalPort(), "#0F1;");
    ASSERT_TRUE(WaitForBytes(255 + 5));
    Term.UpdateView();
    const QStringList rows = Sheet.HexView->toPlainText().split('\n');
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows[15], "000000F0  00 00 00 00 00 00 00 00 00 00 31 32 33 34 35 23  ..........12345#");
    EXPECT_EQ(rows[16], "00000100  30 46 31 3B " + QString(12 * 3, ' ') + " 0F1;");
}

} // namespace
