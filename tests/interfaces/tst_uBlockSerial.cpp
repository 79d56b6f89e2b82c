// The serial layer against a real pseudo-terminal: opening by name, raw settings, block-wise
// receive with time-outs, exact sends, and the error codes of a port that goes away.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "PortTestSupport.h"
#include "interfaces/uBlockSerial.h"

using namespace PortTest;

namespace {

// Opens the slave side of the pseudo-terminal and sets it to the rate, 8N1.
void OpenAt(const TPty& pty, TBlockSerial& serial, int baud = 115200)
{
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // otherwise the test would go on with a port that is not open.
    ASSERT_TRUE(pty.Ok());
    serial.Connect(pty.SlavePath);
    serial.Config(baud, 8, 'N', 0, false, false);
    ASSERT_EQ(serial.LastError, 0) << serial.LastErrorDesc();
}

struct TOpenCase {
    const char* Name;
    int ConnectError; // LastError after Connect
    int ConfigError;  // LastError after Config, when Connect succeeded
};

} // namespace

TEST(BlockSerialTest, OpenAndConfigureReportTheFailingStep)
{
    const TOpenCase cases[] = {
        {"COM5", ENOENT, 0},                 // no such device under /dev
        {"/nonexistent/ttyS0", ENOENT, 0},
        {"null", 0, ENOTTY},                 // /dev/null opens but is no serial port
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBlockSerial serial;
        serial.Connect(c.Name);
        EXPECT_EQ(serial.LastError, c.ConnectError);
        EXPECT_EQ(serial.IsOpen(), c.ConnectError == 0);
        // Rows whose Connect fails stop here, so their ConfigError of 0 is only a filler.
        if (c.ConnectError == 0) {
            serial.Config(115200, 8, 'N', 0, false, false);
            EXPECT_EQ(serial.LastError, c.ConfigError);
        }
    }
}

TEST(BlockSerialTest, LineFlagsMapDataBitsParityAndStopBitsInRawMode)
{
    struct TCase {
        int Bits;
        char Parity;
        int Stop;
        tcflag_t Size;
        tcflag_t ParityFlags;
        bool TwoStop;
    };
    // Stop values 0 and 1 both mean one stop bit here, and only 2 sets CSTOPB. Mark and space are
    // the sticky parities: CMSPAR with PARODD holds the parity bit at 1, without it at 0.
    const TCase cases[] = {
        {8, 'N', 0, CS8, 0, false},
        {7, 'E', 0, CS7, PARENB, false},
        {8, 'O', 2, CS8, PARENB | PARODD, true},
        {7, 'M', 0, CS7, PARENB | CMSPAR | PARODD, false},
        {8, 'S', 2, CS8, PARENB | CMSPAR, true},
        {5, 'N', 1, CS5, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.Parity) + std::to_string(c.Bits));
        TLineFlags flags;
        ASSERT_TRUE(MakeLineFlags({921600, c.Bits, c.Parity, c.Stop, false, false}, flags));
        // The data size is a field of several bits, so it is masked and compared as a whole;
        // testing single bits could not tell CS7 from CS8.
        EXPECT_EQ(flags.Control & CSIZE, c.Size);
        EXPECT_EQ(flags.Control & (PARENB | PARODD | CMSPAR), c.ParityFlags);
        EXPECT_EQ((flags.Control & CSTOPB) != 0, c.TwoStop);
        EXPECT_EQ(flags.Control & CRTSCTS, 0u);
        EXPECT_NE(flags.Control & (CLOCAL | CREAD), 0u);
        // Zero in all three words is what raw means: no CR/NL translation, no XON/XOFF, no output
        // processing, no line editing, echo or signal characters.
        EXPECT_EQ(flags.Input, 0u);
        EXPECT_EQ(flags.Output, 0u);
        EXPECT_EQ(flags.Local, 0u);
    }
    TLineFlags flow;
    ASSERT_TRUE(MakeLineFlags({9600, 8, 'N', 0, true, true}, flow));
    EXPECT_EQ(flow.Input, static_cast<unsigned>(IXON | IXOFF));
    EXPECT_NE(flow.Control & CRTSCTS, 0u);
    EXPECT_FALSE(MakeLineFlags({9600, 9, 'N', 0, false, false}, flow));
    EXPECT_FALSE(MakeLineFlags({9600, 8, 'X', 0, false, false}, flow));
}

TEST(BlockSerialTest, AnyPositiveRateIsSetOnTheLineWhateverItHeldBefore)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    // What an earlier user of the port may have left: a cooked line with two stop bits.
    const int probe = open(pty.SlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Line settings belong to the terminal and not to a descriptor, so this second descriptor can
    // spoil them beforehand and later read back what the serial object really set.
    ASSERT_GE(probe, 0);
    termios cooked{};
    tcgetattr(probe, &cooked);
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST;
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_cflag |= CSTOPB;
    ASSERT_EQ(tcsetattr(probe, TCSANOW, &cooked), 0);

    TBlockSerial serial;
    serial.Connect(pty.SlavePath);
    ASSERT_EQ(serial.LastError, 0);
    // Rates such as 7200, 74880 and 12345 have no Bxxx constant in termios, so they can only reach
    // the driver as plain numbers.
    for (int baud : {7200, 14400, 250000, 74880, 12345, 115200, 4000000}) {
        SCOPED_TRACE(baud);
        serial.Config(baud, 8, 'O', 0, false, false);
        EXPECT_EQ(serial.LastError, 0) << serial.LastErrorDesc();
        EXPECT_EQ(ReadLineBaud(probe), baud);
    }
    termios line{};
    ASSERT_EQ(tcgetattr(probe, &line), 0);
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_cflag & CSTOPB, 0u);
    // PARODD is checked rather than PARENB, because the driver of a pseudo-terminal drops the
    // parity enable flag.
    EXPECT_NE(line.c_cflag & PARODD, 0u) << "odd parity reached the line";
    close(probe);
}

TEST(BlockSerialTest, RatesBelowOneAndUnknownBitsOrParityAreRefusedWithoutTouchingTheLine)
{
    TPty pty;
    TBlockSerial serial;
    ASSERT_NO_FATAL_FAILURE(OpenAt(pty, serial, 9600));
    struct TCase {
        int Baud;
        int Bits;
        char Parity;
    };
    // The last two rows pair a valid 19200 with a bad size or parity. Were the rate applied before
    // the other values are checked, the line would read 19200 instead of the 9600 it was opened
    // with.
    for (const TCase& c : {TCase{0, 8, 'N'}, TCase{-9600, 8, 'N'}, TCase{19200, 9, 'N'}, TCase{19200, 8, 'X'}}) {
        SCOPED_TRACE(std::to_string(c.Baud) + " " + std::to_string(c.Bits) + c.Parity);
        serial.Config(c.Baud, c.Bits, c.Parity, 0, false, false);
        EXPECT_EQ(serial.LastError, EINVAL);
        EXPECT_NE(serial.LastErrorDesc().find(std::strerror(EINVAL)), std::string::npos) << serial.LastErrorDesc();
        EXPECT_EQ(ReadLineBaud(serial.Handle()), 9600);
    }
}

TEST(BlockSerialTest, ARateTheDriverRefusesOrSetsFarOffFailsWithItsReason)
{
    struct TCase {
        const char* Label;
        int Error;  // what the driver call returns
        int Actual; // the rate it reports
        int Expected;
        const char* Reason; // a part of the failure text
    };
    // A return of 0 from the driver is not enough; the rate it reports decides. 77500 / 74880 =
    // 1.035 is refused and 76800 / 74880 = 1.026 is accepted, so the tolerance lies between these
    // two.
    const TCase cases[] = {
        {"the driver fails", EINVAL, 0, EINVAL, "74880 Baud 8E1: "},
        {"the driver keeps its old rate", 0, 9600, EINVAL, "Baudrate 74880 vom Treiber nicht angenommen (eingestellt: 9600)"},
        {"3.5 % off", 0, 77500, EINVAL, "eingestellt: 77500"},
        {"the nearest rate it can make, 2.6 % off", 0, 76800, 0, "OK"},
        {"exactly", 0, 74880, 0, "OK"},
    };
    TPty pty;
    TBlockSerial serial;
    ASSERT_NO_FATAL_FAILURE(OpenAt(pty, serial));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDriverStandIn driver([&c](int, const TLineSettings&, int& actual) {
            actual = c.Actual;
            return c.Error;
        });
        // Stop value 0 appears as the 1 in the "8E1" of the first row's failure text.
        serial.Config(74880, 8, 'E', 0, false, false);
        EXPECT_EQ(serial.LastError, c.Expected);
        EXPECT_NE(serial.LastErrorDesc().find(c.Reason), std::string::npos) << serial.LastErrorDesc();
    }
}

TEST(BlockSerialTest, ReceivesEveryByteValueUnchangedAndTimesOutWhenIdle)
{
    TPty pty;
    TBlockSerial serial;
    ASSERT_NO_FATAL_FAILURE(OpenAt(pty, serial));

    std::string sent;
    // The 5120 bytes include CR, LF, XON, XOFF and the interrupt and end-of-file characters, which
    // a cooked line would translate, swallow or act on.
    for (int round = 0; round < 20; ++round)
        for (int value = 0; value < 256; ++value)
            sent.push_back(static_cast<char>(value));
    pty.Write(sent);
    std::string received;
    while (received.size() < sent.size()) {
        const uint8_t byte = serial.RecvByte(20000);
        // A returned 0 may be a received zero byte, so only LastError tells success from failure.
        // It is checked before the byte is stored.
        ASSERT_EQ(serial.LastError, 0) << "after " << received.size() << " bytes";
        received.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(received, sent);

    const auto start = TClock::now();
    serial.RecvByte(30);
    EXPECT_EQ(serial.LastError, TBlockSerial::ErrTimeout);
    // The lower bound shows that the call really waited; it is one millisecond below the requested
    // 30 to leave room for rounding.
    EXPECT_GE(TClock::now() - start, std::chrono::milliseconds(29));
}

TEST(BlockSerialTest, SendsTheExactBytes)
{
    TPty pty;
    TBlockSerial serial;
    ASSERT_NO_FATAL_FAILURE(OpenAt(pty, serial));

    serial.SendString("#5F1;\r\n");
    EXPECT_EQ(serial.LastError, 0);
    serial.SendByte(0x00);
    serial.SendByte(0xFF);
    EXPECT_EQ(serial.LastError, 0);
    // The length of 9 (7 characters of text plus 2 single bytes) must be given, since a string
    // built from the bare literal would end before the \x00.
    EXPECT_EQ(pty.Read(9), std::string("#5F1;\r\n\x00\xFF", 9));
}

TEST(BlockSerialTest, ClosedMasterReportsTheLostPort)
{
    TPty pty;
    TBlockSerial serial;
    ASSERT_NO_FATAL_FAILURE(OpenAt(pty, serial));

    pty.CloseMaster();
    // The long time-out keeps the two outcomes apart: a hang-up has to come back as ErrPortLost
    // and not as ErrTimeout.
    serial.RecvByte(20000);
    EXPECT_EQ(serial.LastError, TBlockSerial::ErrPortLost);
    serial.SendByte('x');
    EXPECT_EQ(serial.LastError, TBlockSerial::ErrPortLost);
}

TEST(BlockSerialTest, APortHeldOpenIsBusyAndAClosedPortRefusesIO)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TBlockSerial first;
    first.Connect(pty.SlavePath);
    ASSERT_EQ(first.LastError, 0);
    TBlockSerial second;
    second.Connect(pty.SlavePath);
    EXPECT_EQ(second.LastError, EBUSY);
    EXPECT_FALSE(second.IsOpen());

    pty.Write("abc");
    // Each try waits briefly until the first byte has come. The successful call returns only the
    // "a", while "bc", read in the same block, stays held in the object.
    ASSERT_TRUE(WaitUntil([&] {
        first.RecvByte(10);
        return first.LastError == 0;
    }));
    first.CloseSocket();
    EXPECT_FALSE(first.IsOpen());
    // RecvByte reports the closed port even though two bytes are still held; after a close only
    // TakeHeld hands them out.
    first.RecvByte(10);
    EXPECT_EQ(first.LastError, EBADF);
    uint8_t held = 0;
    std::string rest;
    while (first.TakeHeld(held))
        rest += static_cast<char>(held);
    EXPECT_EQ(rest, "bc") << "bytes read before the close are still handed out";
    // The object that was refused with EBUSY is used again, so a failed Connect must leave it fit
    // for another try and a success must clear the old error.
    second.Connect(pty.SlavePath);
    EXPECT_EQ(second.LastError, 0) << "closing releases the port";
}
