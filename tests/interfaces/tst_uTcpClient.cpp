// The TCP client interface against a server of the test on 127.0.0.1: the received stream is
// cut into commands like the serial stream, commands go out whole and in order without the
// caller ever waiting, and a connect or a connection that fails says why.
#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include "PortTestSupport.h"
#include "interfaces/uTcpBlockSocket.h"
#include "interfaces/uTcpClient.h"

using namespace PortTest;

namespace {

class TcpClientTest : public TInterfaceTest {
protected:
    // A client aimed at the test's server; connected and started unless told otherwise.
    TTcpClient* OpenClient(bool showInTerminal = true)
    {
        auto* client = new TTcpClient();
        client->IP = "127.0.0.1";
        client->TcpPort = Server.PortText();
        client->ShowInTerminal = showInTerminal;
        EXPECT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
        EXPECT_TRUE(Server.Accept());
        client->Start();
        return client;
    }

    // The outcome of connecting a fresh client to host and port: the failure reason, empty
    // when it connected.
    static std::string ConnectOnce(const std::string& host, const std::string& port)
    {
        auto* client = new TTcpClient();
        client->IP = host;
        client->TcpPort = port;
        TIxPort::ConnectAll();
        const std::string reason = client->GetFailureReason();
        EXPECT_EQ(client->Connected, reason.empty());
        client->Destroy();
        return reason;
    }

    // Writes a command on channel 0 and waits until the console got it: everything the server
    // wrote before has been cut and decoded by then.
    void Sync()
    {
        Server.Write("#0SEnd;");
        ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("SEnd"); }));
    }

    void ClearRecords()
    {
        std::lock_guard lock(Mutex);
        ConsoleLog.clear();
        TerminalText.clear();
    }

    TLoopbackTcpServer Server;
};

struct TStreamCase {
    const char* Label;
    std::vector<std::string> Writes; // each one write of the server
    std::vector<std::string> Console;
};

} // namespace

TEST_F(TcpClientTest, TheReceivedStreamIsCutIntoCommandsLikeTheSerialStream)
{
    const std::string longDropped = "#" + std::string(254, 'x');
    const TStreamCase cases[] = {
        {"a command split across writes", {"#0F1", "2,", "3;"}, {"F12,3"}},
        {"one character per write", {"#", "0", "F", "7", ";"}, {"F7"}},
        {"commands joined in one write", {"#0F1;#0F2;#0SDrei;"}, {"F1", "F2", "SDrei"}},
        {"noise before, between and after", {"xx#0F1;yy#0F2;zz"}, {"F1", "F2"}},
        {"255 positions without ; are dropped", {longDropped, "#0F9;"}, {"F9"}},
    };
    OpenClient();
    for (const TStreamCase& c : cases) {
        SCOPED_TRACE(c.Label);
        ClearRecords();
        std::string written;
        for (const std::string& write : c.Writes) {
            Server.Write(write);
            written += write;
            // Each write arrives on its own: the client has shown it before the next one goes.
            ASSERT_TRUE(WaitUntil([&] { return Shown().size() == written.size(); }));
        }
        Sync();
        std::vector<std::string> expected = c.Console;
        expected.push_back("SEnd");
        EXPECT_EQ(Console(), expected);
        EXPECT_EQ(Shown(), written + "#0SEnd;");
    }
}

TEST_F(TcpClientTest, ValuesReachTheChannelTableAndNothingIsShownUnlessAsked)
{
    OpenClient(false);
    Server.Write("#5F12,3;#6F-4");
    Server.Write("2;#7SHallo;");
    Sync();
    EXPECT_DOUBLE_EQ(ChannelValue(5), 12.3);
    EXPECT_DOUBLE_EQ(ChannelValue(6), -42);
    EXPECT_EQ(ChannelText(7), "Hallo");
    EXPECT_EQ(Shown(), "");
}

TEST_F(TcpClientTest, CommandsGoOutWholeAndInOrderOnlyWhileConnected)
{
    auto* client = new TTcpClient();
    client->IP = "127.0.0.1";
    client->TcpPort = Server.PortText();
    client->Send("#1F0;"); // not connected: dropped
    ASSERT_TRUE(TIxPort::ConnectAll());
    ASSERT_TRUE(Server.Accept());
    client->Start();
    client->Send("#25STest;");
    client->Send("#3F1,5;");
    EXPECT_EQ(Server.Read(16), "#25STest;#3F1,5;");
    EXPECT_EQ(Server.Read(1, 100), "");
    client->Disconnect();
    client->Send("#1F2;");
    EXPECT_EQ(Server.Read(1, 100), "");
}

TEST_F(TcpClientTest, ADeviceThatStopsReadingNeverHoldsTheSenderAndGetsOnlyWholeCommands)
{
    TTcpClient* client = OpenClient();
    // Far more than the socket buffers and the queue hold, while the server reads nothing.
    constexpr int Count = 2000000;
    const auto start = TClock::now();
    for (int i = 0; i < Count; ++i) {
        char command[16];
        std::snprintf(command, sizeof command, "#1F%06d;", i);
        client->Send(command);
    }
    // A sender that waited for the device would never get here; the bound only names the fault.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(30)) << "sending waited for the device";

    // The device reads again. An end mark goes into the queue once it has room, and the device
    // reads until the mark: everything the client still had to write has come by then.
    const std::string endMark = "#2SEnde;";
    bool marked = false;
    std::string got;
    ASSERT_TRUE(WaitUntil(
        [&] {
            marked = marked || client->Thread->Queue(endMark);
            got += Server.Read(1 << 20, 10);
            return got.ends_with(endMark);
        },
        20s))
        << got.size() << " bytes came, the end mark was " << (marked ? "" : "not ") << "queued"
        << (client->Thread->Lost() ? ", the connection was lost: " + client->LossReason() : std::string());
    got.resize(got.size() - endMark.size());

    // What arrived is an ordered run of whole commands; the rest was dropped whole.
    ASSERT_FALSE(got.empty());
    int expected = 0;
    size_t commands = 0;
    for (size_t at = 0; at < got.size();) {
        const size_t end = got.find(';', at);
        ASSERT_NE(end, std::string::npos) << "a part of a command at " << at;
        const std::string command = got.substr(at, end + 1 - at);
        ASSERT_TRUE(command.starts_with("#1F")) << command << " at " << at;
        const std::string digits = command.substr(3, command.size() - 4);
        ASSERT_TRUE(digits.size() >= 6 && digits.find_first_not_of("0123456789") == std::string::npos)
            << command << " at " << at;
        const int number = std::stoi(digits);
        ASSERT_GE(number, expected) << "out of order at " << at;
        expected = number + 1;
        ++commands;
        at = end + 1;
    }
    EXPECT_LT(commands, size_t(Count)) << "the device read nothing, so some were dropped";
}

TEST_F(TcpClientTest, TheServerEndingTheConnectionIsNoticedAtOnceWithItsReason)
{
    const struct {
        const char* Label;
        bool Reset;
        const char* Reason;
    } cases[] = {{"orderly close", false, "Verbindung von der Gegenseite beendet"},
                 {"reset", true, "Verbindung von der Gegenseite zurückgesetzt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTcpClient* client = OpenClient();
        Server.Write("#0F1;#0F");
        ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("F1"); }));
        EXPECT_FALSE(client->ConnectionLost());
        if (c.Reset)
            Server.ResetClient();
        else
            Server.CloseClient();
        // Keep-alive would take KeepIdleS + KeepCount * KeepIntervalS seconds to notice it.
        EXPECT_TRUE(WaitUntil([client] { return client->ConnectionLost(); }, std::chrono::milliseconds(2000)));
        EXPECT_TRUE(TIxPort::AnyConnectionLost());
        EXPECT_EQ(client->GetFailureReason(), "TCP-Client 127.0.0.1 Port " + Server.PortText() + ": " + c.Reason);
        // The half command that came before the end is no value.
        EXPECT_EQ(Console(), (std::vector<std::string>{"F1"}));
        client->Destroy();
        ClearRecords();
    }
    EXPECT_EQ(Presented(), std::vector<std::string>{}) << "a lost TCP connection opens no message box";
}

TEST_F(TcpClientTest, AConnectWhereNothingListensFailsAtOnceWithTheReason)
{
    int freePort = 0;
    {
        TLoopbackTcpServer closed; // its port is free again once it is gone
        freePort = closed.Port;
    }
    auto* client = new TTcpClient();
    client->IP = "127.0.0.1";
    client->TcpPort = std::to_string(freePort);
    // The connect runs on the interface's thread: the caller asks for the outcome, which may
    // already be there when the refusal came back at once.
    TConnectProgress progress = TIxPort::BeginConnectAll();
    ASSERT_TRUE(WaitUntil([&] {
        return progress != TConnectProgress::Pending || (progress = TIxPort::ContinueConnectAll()) != TConnectProgress::Pending;
    }));
    EXPECT_EQ(progress, TConnectProgress::Failed);
    EXPECT_FALSE(client->Connected);
    EXPECT_EQ(client->GetFailureReason(), "TCP-Client 127.0.0.1 Port " + client->TcpPort + ": Verbindung abgelehnt");
}

TEST_F(TcpClientTest, AServerThatNeverAnswersFailsTheConnectAfterTheTimeOut)
{
    TSilentTcpServer silent;
    auto* client = new TTcpClient();
    client->IP = "127.0.0.1";
    client->TcpPort = silent.PortText();
    const auto start = TClock::now();
    EXPECT_FALSE(TIxPort::ConnectAll());
    const auto took = TClock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(TTcpClient::ConnectTimeoutMs - 50));
    EXPECT_LT(took, std::chrono::milliseconds(TTcpClient::ConnectTimeoutMs + 1500));
    EXPECT_EQ(client->GetFailureReason(), "TCP-Client 127.0.0.1 Port " + silent.PortText() +
                                              ": keine Antwort (Zeitüberschreitung beim Verbinden)");

    // Disconnecting while such a connect is on its way ends it at once.
    ASSERT_EQ(TIxPort::BeginConnectAll(), TConnectProgress::Pending);
    const auto stop = TClock::now();
    TIxPort::DisconnectAll();
    EXPECT_LT(TClock::now() - stop, std::chrono::milliseconds(1500)) << "waited for the connect's time-out";
    EXPECT_EQ(client->Thread, nullptr);
}

TEST_F(TcpClientTest, KeepAliveIsOnSoAVanishedDeviceIsNoticed)
{
    TTcpClient* client = OpenClient();
    ASSERT_NE(client->Thread, nullptr);
    const int fd = static_cast<TTcpLink&>(client->Thread->Transport()).Socket.Handle();
    int value = 0;
    socklen_t length = sizeof value;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &value, &length), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &value, &length), 0);
    EXPECT_EQ(value, TTcpBlockSocket::KeepIdleS);
}

TEST_F(TcpClientTest, AddressesAndPortsThatNameNoServerFailWithTheirReason)
{
    THostResolver::Lookup = [this](const std::string& name, int port, int type, bool passive) {
        if (name == "device.example") // a literal goes to the resolver: no query leaves
            return THostResolver::SystemLookup("127.0.0.1", port, type, passive);
        TResolved unknown;
        unknown.Error = "Name or service not known";
        return unknown;
    };
    const std::string port = Server.PortText();
    const struct {
        std::string Host, Port, Reason;
    } cases[] = {
        {"", port, "keine Adresse angegeben"},
        {"300.1.2.3", port, "keine gültige IP-Adresse"},
        {"device.invalid", port, "Name or service not known"},
        {"127.0.0.1", "0", "Port nicht im Bereich 1 bis 65535"},
        {"127.0.0.1", "65536", "Port nicht im Bereich 1 bis 65535"},
        {"127.0.0.1", "abc", "Port nicht im Bereich 1 bis 65535"},
        {"device.example", port, ""},
        {"127.0.0.1", port, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host + " " + c.Port);
        const std::string reason = ConnectOnce(c.Host, c.Port);
        EXPECT_EQ(reason, c.Reason.empty() ? "" : "TCP-Client " + c.Host + " Port " + c.Port + ": " + c.Reason);
        if (c.Reason.empty())
            EXPECT_TRUE(Server.Accept(1000));
    }
}
