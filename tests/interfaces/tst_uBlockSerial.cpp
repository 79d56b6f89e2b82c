// The serial layer against a real pseudo-terminal: opening by name, raw settings, block-wise
// receive with time-outs, exact sends, and the error codes of a port that goes away.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

#include "PortTestSupport.h"
#include "interfaces/uBlockSerial.h"

using namespace PortTest;

namespace {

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
        if (c.ConnectError == 0) {
            serial.Config(115200, 8, 'N', 0, false, false);
            EXPECT_EQ(serial.LastError, c.ConfigError);
        }
    }
}

TEST(BlockSerialTest, SettingsMapDataBitsParityAndStopBits)
{
    struct TCase {
        int Bits;
        char Parity;
        int Stop;
        tcflag_t Size;
        tcflag_t ParityFlags;
        bool TwoStop;
    };
    const TCase cases[] = {
        {8, 'N', 0, CS8, 0, false},
        {7, 'E', 0, CS7, PARENB, false},
        {8, 'O', 2, CS8, PARENB | PARODD, true},
        {7, 'M', 0, CS7, PARENB | CMSPAR | PARODD, false},
        {8, 'S', 2, CS8, PARENB | CMSPAR, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.Parity) + std::to_string(c.Bits));
        termios tio{};
        tio.c_cflag = PARENB | PARODD | CSTOPB | CRTSCTS | CS5; // left-overs to be cleared
        tio.c_iflag = IXON | IXOFF | ICRNL;
        tio.c_lflag = ECHO | ICANON;
        ASSERT_EQ(TBlockSerial::MakeSettings(tio, 921600, c.Bits, c.Parity, c.Stop, false, false), 0);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.Size);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.ParityFlags);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.TwoStop);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B921600));
    }
}

TEST(BlockSerialTest, UnknownRateBitsOrParityAreRefused)
{
    termios tio{};
    EXPECT_EQ(TBlockSerial::MakeSettings(tio, 12345, 8, 'N', 0, false, false), EINVAL);
    EXPECT_EQ(TBlockSerial::MakeSettings(tio, 9600, 9, 'N', 0, false, false), EINVAL);
    EXPECT_EQ(TBlockSerial::MakeSettings(tio, 9600, 8, 'X', 0, false, false), EINVAL);
}

TEST(BlockSerialTest, ReceivesEveryByteValueUnchangedAndTimesOutWhenIdle)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TBlockSerial serial;
    serial.Connect(pty.SlavePath);
    serial.Config(115200, 8, 'N', 0, false, false);
    ASSERT_EQ(serial.LastError, 0);

    std::string sent;
    for (int round = 0; round < 20; ++round)
        for (int value = 0; value < 256; ++value)
            sent.push_back(static_cast<char>(value));
    pty.Write(sent);
    std::string received;
    while (received.size() < sent.size()) {
        const uint8_t byte = serial.RecvByte(1000);
        ASSERT_EQ(serial.LastError, 0) << "after " << received.size() << " bytes";
        received.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(received, sent);

    const auto start = TClock::now();
    serial.RecvByte(30);
    EXPECT_EQ(serial.LastError, TBlockSerial::ErrTimeout);
    EXPECT_GE(TClock::now() - start, std::chrono::milliseconds(29));
}

TEST(BlockSerialTest, SendsTheExactBytes)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TBlockSerial serial;
    serial.Connect(pty.SlavePath);
    serial.Config(115200, 8, 'N', 0, false, false);
    ASSERT_EQ(serial.LastError, 0);

    serial.SendString("#5F1;\r\n");
    EXPECT_EQ(serial.LastError, 0);
    serial.SendByte(0x00);
    serial.SendByte(0xFF);
    EXPECT_EQ(serial.LastError, 0);
    EXPECT_EQ(pty.Read(9), std::string("#5F1;\r\n\x00\xFF", 9));
}

TEST(BlockSerialTest, ClosedMasterReportsTheLostPort)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    TBlockSerial serial;
    serial.Connect(pty.SlavePath);
    serial.Config(115200, 8, 'N', 0, false, false);
    ASSERT_EQ(serial.LastError, 0);

    pty.CloseMaster();
    serial.RecvByte(1000);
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
    ASSERT_TRUE(WaitUntil([&] {
        first.RecvByte(10);
        return first.LastError == 0;
    }));
    first.CloseSocket();
    EXPECT_FALSE(first.IsOpen());
    first.RecvByte(10);
    EXPECT_EQ(first.LastError, EBADF);
    uint8_t held = 0;
    std::string rest;
    while (first.TakeHeld(held))
        rest += static_cast<char>(held);
    EXPECT_EQ(rest, "bc") << "bytes read before the close are still handed out";
    second.Connect(pty.SlavePath);
    EXPECT_EQ(second.LastError, 0) << "closing releases the port";
}
