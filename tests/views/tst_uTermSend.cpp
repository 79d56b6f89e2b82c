// "Senden (hex)": bytes typed by their values go out unchanged on the terminal's interface
// alone, over a pseudo-terminal and over UDP on loopback; a malformed text is marked and sends
// nothing.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uConnection.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "views/uTermSend.h"
#include "widgets/uInputMark.h"

namespace {

using namespace PortTest;

const std::string Command = "\x23\x35\x46\x31\x3B"; // #5F1;

// Texts that stand for bytes, and the bytes.
const struct {
    const char* Text;
    std::string Bytes;
} ValidTexts[] = {
    {"23 35 46 31 3B", Command},
    {"0x23354631 3B", Command},
    {"00 0d 0A ff 1B", std::string("\0\r\n\xFF\x1B", 5)},
};

const char* const MalformedTexts[] = {"23 3G", "0x", "2335463", "23,35", "#5F1;"};

class TermSendTest : public TInterfaceTest {
protected:
    void TearDown() override
    {
        Connection->Disconnect();
        TInterfaceTest::TearDown();
    }

    // Connects every interface of PortList as "Verbinden" does; true when all are open.
    static bool ConnectAll()
    {
        Connection->Connect();
        return QTest::qWaitFor([] { return Connection->Connected; }, 20000);
    }

    void Send(const QString& text)
    {
        Field.setText(text);
        uTermSend::SendField(&Field);
    }

    QLineEdit Field;
};

TEST_F(TermSendTest, ValidTextsSendExactlyTheirBytesOverASerialLineAndMalformedOnesNothing)
{
    TPty pty;
    ASSERT_TRUE(pty.Ok());
    auto* com = new TComPort();
    com->PortName = pty.SlavePath;
    Send("41 42"); // not connected: nothing goes out, and nothing is wrong with the text
    EXPECT_FALSE(IsMarkedInvalid(&Field));
    ASSERT_TRUE(ConnectAll()) << com->GetFailureReason();
    for (const auto& c : ValidTexts) {
        SCOPED_TRACE(c.Text);
        Send(c.Text);
        EXPECT_FALSE(IsMarkedInvalid(&Field));
        EXPECT_EQ(pty.Read(c.Bytes.size()), c.Bytes);
    }
    for (const char* text : MalformedTexts) {
        SCOPED_TRACE(text);
        Send(text);
        EXPECT_TRUE(IsMarkedInvalid(&Field));
        EXPECT_TRUE(Field.toolTip().contains(QString::fromUtf8(text).split(' ').back()))
            << Field.toolTip().toStdString();
        EXPECT_EQ(Field.text(), QString::fromUtf8(text)) << "the text stays for correcting";
    }
    // The next bytes on the line are those of the next valid text: the malformed ones sent
    // nothing, and neither did the one sent while disconnected.
    Send("7E");
    EXPECT_FALSE(IsMarkedInvalid(&Field));
    EXPECT_EQ(pty.Read(1), "~");
}

// The first interface is the terminal's unless another one shows in the terminal; the other
// interfaces get nothing, while a command sent to all reaches every one.
TEST_F(TermSendTest, ValidTextsGoOutAsOneDatagramOnTheTerminalsInterfaceAlone)
{
    TLoopbackUdp first;
    TLoopbackUdp second;
    for (const TLoopbackUdp* device : {&first, &second}) {
        auto* sender = new TUDPSend();
        sender->IP = "127.0.0.1";
        sender->UdpPort = std::to_string(device->Port);
    }
    ASSERT_TRUE(ConnectAll());
    std::string got;
    for (const auto& c : ValidTexts) {
        SCOPED_TRACE(c.Text);
        Send(c.Text);
        ASSERT_TRUE(first.Receive(got, 20000));
        EXPECT_EQ(got, c.Bytes);
    }
    for (const char* text : MalformedTexts) {
        SCOPED_TRACE(text);
        Send(text);
        EXPECT_TRUE(IsMarkedInvalid(&Field));
    }
    PortList[1]->ShowInTerminal = true;
    Send("0x3B");
    ASSERT_TRUE(second.Receive(got, 20000));
    EXPECT_EQ(got, ";");
    Connection->Send("#1F1;");
    // Each device's next datagram is the command to all: nothing else came in between.
    ASSERT_TRUE(first.Receive(got, 20000));
    EXPECT_EQ(got, "#1F1;");
    ASSERT_TRUE(second.Receive(got, 20000));
    EXPECT_EQ(got, "#1F1;");
}

// The mark goes as soon as the user has corrected the text; typing does not mark by itself.
TEST_F(TermSendTest, TheMarkGoesOnceTheTextIsCorrected)
{
    Field.setText("23 3");
    uTermSend::RecheckField(&Field);
    EXPECT_FALSE(IsMarkedInvalid(&Field));
    uTermSend::SendField(&Field);
    ASSERT_TRUE(IsMarkedInvalid(&Field));
    Field.setText("23 3G");
    uTermSend::RecheckField(&Field);
    EXPECT_TRUE(IsMarkedInvalid(&Field));
    Field.setText("23 35");
    uTermSend::RecheckField(&Field);
    EXPECT_FALSE(IsMarkedInvalid(&Field));
    EXPECT_EQ(Field.toolTip(), QString());
}

} // namespace
