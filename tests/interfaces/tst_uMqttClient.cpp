// The MQTT interface against a real broker the test starts on 127.0.0.1: every message's
// payload is cut into commands on its own, commands go out as one message each, nothing is
// lost at QoS 1 on a steady connection, and every failure says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "MqttBroker.h"
#include "PortTestSupport.h"
#include "interfaces/uMqttClient.h"

using namespace PortTest;
using namespace MqttTest;

namespace {

// Lies under "orvento/geraet/#", the filter a new interface subscribes to unless a test changes
// it, so what is published here reaches it.
constexpr const char* DeviceTopic = "orvento/geraet/1";

// Fixture with a broker of its own for each test. Interfaces are made with new and found by
// TIxPort's calls without being handed over, so ConnectAll, AnyConnectionLost and the like act on
// whatever interfaces exist at that moment. A test that connects several in turn therefore
// destroys one before making the next.
class MqttClientTest : public TInterfaceTest {
protected:
    // An interface aimed at broker, with the default topics; not yet connected.
    static TMqttClient* NewClient(const TMqttBroker& broker, bool showInTerminal = true)
    {
        auto* client = new TMqttClient();
        client->Broker = "127.0.0.1";
        client->BrokerPort = broker.PortText();
        client->ShowInTerminal = showInTerminal;
        return client;
    }

    // An interface aimed at the test's broker, connected and started.
    TMqttClient* OpenClient(bool showInTerminal = true, int qos = 0)
    {
        TMqttClient* client = NewClient(Broker, showInTerminal);
        // Set before ConnectAll, so that the connect already runs with it.
        client->Qos = qos;
        // EXPECT, not ASSERT: a gtest ASSERT returns without a value and does not compile in a
        // function that returns one. A failed connect is noted and the caller still gets its
        // client.
        EXPECT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
        client->Start();
        return client;
    }

    // Publishes a command on channel 0 and waits until the console got it: every message the
    // peer published before has been decoded by then.
    void Sync(TMqttPeer& peer)
    {
        // A failed ASSERT leaves just this helper; the calling test carries on with its next line.
        ASSERT_TRUE(peer.Ok);
        // The wait rests on the order of one peer's messages, so it says nothing about what
        // another peer published. The console shows this command as "SEnd", which tests have to
        // expect as its last entry.
        ASSERT_TRUE(peer.Publish(DeviceTopic, "#0SEnd;"));
        // A console that still ends in "SEnd" from an earlier Sync meets this at once; call
        // ClearRecords between two Syncs when the second has to wait.
        ASSERT_TRUE(WaitUntil([this] { return ConsoleEndsWith("SEnd"); }));
    }

    // Empties the console and terminal records under the lock they share. Channel values stay as
    // they are, so a later check can still tell whether a channel was written again.
    void ClearRecords()
    {
        std::lock_guard lock(Mutex);
        ConsoleLog.clear();
        TerminalText.clear();
    }

    // The outcome of connecting a fresh interface as set by setUp: the failure reason, empty
    // when it connected.
    static std::string ConnectOnce(const std::function<void(TMqttClient&)>& setUp)
    {
        auto* client = new TMqttClient();
        setUp(*client);
        // The result is not looked at here; success or failure is judged by the reason, which must
        // agree with Connected below.
        TIxPort::ConnectAll();
        const std::string reason = client->GetFailureReason();
        EXPECT_EQ(client->Connected, reason.empty());
        // Comes after the reason was copied, and takes the interface out of the way of the next
        // ConnectAll.
        client->Destroy();
        return reason;
    }

    // Reopens the lost interfaces as the connection control does while it waits for them.
    static TConnectProgress ReconnectLost()
    {
        TConnectProgress progress = TIxPort::BeginReconnectLost();
        // Progress is tested before ContinueReconnectLost is called, so an attempt that settled in
        // BeginReconnectLost is not continued. If the wait runs out, Pending is returned and the
        // caller's comparison fails.
        WaitUntil([&] {
            return progress != TConnectProgress::Pending ||
                   (progress = TIxPort::ContinueReconnectLost()) != TConnectProgress::Pending;
        });
        return progress;
    }

    // The start of the failure reasons of an interface aimed at the fixture's broker. Tests with a
    // broker of their own build it from that broker's port.
    std::string Where() const { return "MQTT 127.0.0.1 Port " + Broker.PortText() + ": "; }

    void SetUp() override
    {
        TInterfaceTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // running broker.
        ASSERT_TRUE(Broker.Start()) << Broker.Log();
    }

    TMqttBroker Broker;
};

// One row of the cutting test. How the text is split over Messages matters, since the same text in
// one message can give other commands.
struct TMessageCase {
    const char* Label;
    std::vector<std::string> Messages; // each one message of the device
    // The commands expected on the console, without the closing "SEnd", which the test appends;
    // empty if nothing may be decoded.
    std::vector<std::string> Console;
};

} // namespace

// One interface serves all cases, so a remainder wrongly kept from one message would also disturb
// the cases after it.
TEST_F(MqttClientTest, EachMessageIsCutIntoCommandsOnItsOwn)
{
    // In the third case "#0F1;" gives F1, the open "#0F" is dropped with its message, "2;" is
    // noise without a "#", and "#0F3;" gives F3. Were the two messages joined, F2 would appear
    // between them.
    const TMessageCase cases[] = {
        {"two commands in one message", {"#0F12,3;#0STest;"}, {"F12,3", "STest"}},
        {"noise around commands", {"xx#0F1;yy#0F2;zz"}, {"F1", "F2"}},
        {"an unfinished command is dropped at the message's end", {"#0F1;#0F", "2;#0F3;"}, {"F1", "F3"}},
        {"a command split over messages gives nothing", {"#0F4", "5;"}, {}},
        {"control codes become blanks", {"#0SA\tB;"}, {"SA B"}},
        {"one message per command", {"#0F7;", "#0F8;"}, {"F7", "F8"}},
    };
    OpenClient();
    TMqttPeer device(Broker.Port);
    for (const TMessageCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Also removes the last case's "SEnd", without which Sync would return before this case's
        // messages are decoded.
        ClearRecords();
        std::string shown;
        for (const std::string& message : c.Messages) {
            device.Publish(DeviceTopic, message);
            shown += message;
        }
        Sync(device);
        std::vector<std::string> expected = c.Console;
        expected.push_back("SEnd");
        EXPECT_EQ(Console(), expected);
        // The terminal gets the payloads as received, message after message.
        EXPECT_EQ(Shown(), shown + "#0SEnd;");
    }
}

TEST_F(MqttClientTest, ValuesReachTheChannelTableAndNothingIsShownUnlessAsked)
{
    OpenClient(false);
    TMqttPeer device(Broker.Port);
    // The filter's # covers deeper levels too, so kessel/2 is received. The channel comes from the
    // command and not from the topic: 5 and 6 are written, not 2. The decimal comma in "12,3" is
    // read as 12.3.
    device.Publish("orvento/geraet/kessel/2", "#5F12,3;#6STest;");
    Sync(device);
    EXPECT_DOUBLE_EQ(ChannelValue(5), 12.3);
    EXPECT_EQ(ChannelText(6), "Test");
    EXPECT_EQ(Shown(), "");
}

TEST_F(MqttClientTest, CommandsArePublishedWholeAndInOrderAndNeverDecodedAsValues)
{
    TMqttPeer viewer(Broker.Port);
    // Subscribed before the interface connects, so the viewer misses none of its commands.
    ASSERT_TRUE(viewer.Subscribe("orvento/#"));
    TMqttClient* client = NewClient(Broker);
    // With this filter the broker may hand the interface its own commands back, which is the case
    // the checks on channel 1 and the console are about.
    client->Subscribe = "orvento/#"; // also covers "Senden an"
    client->Qos = 1;
    client->Send("#1F0;"); // not connected: dropped
    ASSERT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
    client->Start();
    const std::vector<std::string> commands = {"#1F5;", "#25STest;", "#3F1,5;"};
    for (const std::string& command : commands)
        client->Send(command);
    // Waits for at least as many messages as were sent; the exact count is checked afterwards, so
    // that the dropped "#1F0;" would show as a surplus.
    ASSERT_TRUE(WaitUntil([&] { return viewer.MessageCount() >= commands.size(); }));
    const auto got = viewer.Messages();
    ASSERT_EQ(got.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(got[i].Topic, "orvento/befehle");
        EXPECT_EQ(got[i].Payload, commands[i]);
        EXPECT_FALSE(got[i].Retain);
    }
    // Another viewer's command on "Senden an" is no value either.
    TMqttPeer other(Broker.Port);
    other.Publish("orvento/befehle", "#1F9;");
    Sync(other);
    // An echo of the interface's own "#1F5;" would have left 5 here and the other viewer's "#1F9;"
    // 9, so 0 rules out both.
    EXPECT_DOUBLE_EQ(ChannelValue(1), 0);
    EXPECT_EQ(Console(), std::vector<std::string>{"SEnd"});

    client->Disconnect();
    // Sent between two connections: it must not be kept and published after the next connect
    // either.
    client->Send("#1F2;"); // not connected: dropped
    client->Publish.clear(); // "Senden an" empty: nothing is sent
    ASSERT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
    client->Start();
    client->Send("#1F3;");
    Sync(other);
    // Counts the end markers the viewer has received; its "orvento/#" covers the device topic as
    // well.
    const auto ends = [&] {
        const auto all = viewer.Messages();
        return std::count_if(all.begin(), all.end(), [](const auto& m) { return m.Payload == "#0SEnd;"; });
    };
    // The viewer is a connection of its own, so Sync returning does not show that it is up to
    // date. Two markers, one from each Sync above, do so for what that peer published.
    ASSERT_TRUE(WaitUntil([&] { return ends() == 2; }));
    for (const auto& message : viewer.Messages()) {
        EXPECT_NE(message.Payload, "#1F0;");
        EXPECT_NE(message.Payload, "#1F2;");
        EXPECT_NE(message.Payload, "#1F3;");
    }
}

TEST_F(MqttClientTest, AHundredThousandMessagesAtQos1AreDecodedWithNoneLostOrReordered)
{
    OpenClient(false, 1);
    TMqttPeer device(Broker.Port);
    constexpr int Count = 100000;
    ASSERT_TRUE(device.Ok);
    // The payload carries the message's number, so a gap or a swap shows at the exact place.
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(device.Publish(DeviceTopic, "#0F" + std::to_string(i) + ";"));
    ASSERT_TRUE(device.AllTaken());
    Sync(device);
    const auto got = Console();
    // One more than Count for Sync's "SEnd". QoS 1 allows a message to be delivered twice, and
    // such a duplicate would fail here too.
    ASSERT_EQ(got.size(), size_t(Count) + 1);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(got[size_t(i)], "F" + std::to_string(i)) << "at message " << i;
}

TEST_F(MqttClientTest, RetainedMessagesAreTakenAsValuesOnSubscribing)
{
    {
        // This peer is gone before the interface exists, so the values below can come just from
        // what the broker kept.
        TMqttPeer device(Broker.Port);
        ASSERT_TRUE(device.Publish("orvento/geraet/a", "#7SGespeichert;", 1, true));
        // A second topic, because a broker keeps one retained message per topic and a further one
        // on the same topic would replace the first.
        ASSERT_TRUE(device.Publish("orvento/geraet/b", "#8F42;", 1, true));
        ASSERT_TRUE(device.AllTaken());
    }
    OpenClient(false);
    // Waits for both values together, as retained messages of different topics come in no order to
    // rely on.
    ASSERT_TRUE(WaitUntil([this] { return ChannelText(7) == "Gespeichert" && ChannelValue(8) == 42; }));
}

TEST_F(MqttClientTest, APayloadOver64KiBIsDroppedWholeAndCounted)
{
    TMqttClient* client = OpenClient(false);
    TMqttPeer device(Broker.Port);
    const std::string command = "#9F1;";
    // Fills up to the limit: the command has 5 characters, so padding plus command is exactly
    // MaxPayload bytes.
    const std::string padding(TMqttClient::MaxPayload - command.size(), ' ');
    device.Publish(DeviceTopic, padding + " " + command); // one byte too long
    device.Publish(DeviceTopic, padding + command);        // exactly the longest
    Sync(device);
    EXPECT_DOUBLE_EQ(ChannelValue(9), 1);
    EXPECT_EQ(Console(), std::vector<std::string>{"SEnd"});
    ClearRecords();
    // Two blanks more make it MaxPayload + 2 bytes. The command now carries 2, so channel 9
    // staying at 1 shows that nothing of the payload was decoded.
    device.Publish(DeviceTopic, padding + "  #9F2;");
    Sync(device);
    EXPECT_DOUBLE_EQ(ChannelValue(9), 1);
    // The first payload and the last one; the one of exactly MaxPayload bytes does not count.
    EXPECT_EQ(client->GetOversizeMessages(), 2);
    EXPECT_EQ(client->OversizeNote(), "übergroß verworfen: 2 Nachrichten");
}

TEST_F(MqttClientTest, ABrokerThatGoesIsALossWithItsReasonAndTheNextConnectSubscribesAgain)
{
    TMqttClient* client = OpenClient(false, 1);
    // Set after the connect and still honoured: allReconnect below comes out true.
    client->Reconnect = true;
    {
        TMqttPeer device(Broker.Port);
        // Shows that the subscription works before the broker goes away.
        Sync(device);
    }
    Broker.Stop();
    ASSERT_TRUE(WaitUntil([client] { return client->ConnectionLost(); }));
    // Starts as the opposite of what is expected, so the call itself has to write it.
    bool allReconnect = false;
    EXPECT_TRUE(TIxPort::AnyConnectionLost(&allReconnect));
    EXPECT_TRUE(allReconnect);
    const std::string reason = client->GetFailureReason();
    // Both wordings are right: the broker's goodbye with code 139 may arrive before the connection
    // ends, or the interface just sees the end.
    EXPECT_TRUE(reason == Where() + "Verbindung vom Broker beendet" ||
                reason == Where() + "Verbindung vom Broker beendet: Broker wird beendet (Code 139)")
        << reason;

    // While the broker is away a reconnect fails; once it is back the interface subscribes
    // again and decoding carries on.
    TIxPort::CloseLost();
    EXPECT_EQ(ReconnectLost(), TConnectProgress::Failed);
    EXPECT_EQ(client->GetFailureReason(), Where() + "Verbindung abgelehnt");
    // The interface keeps the port it was given, so the broker has to come back on the same one.
    ASSERT_TRUE(Broker.Start()) << Broker.Log();
    ASSERT_EQ(ReconnectLost(), TConnectProgress::Connected) << client->GetFailureReason();
    TIxPort::StartReopened();
    ClearRecords();
    TMqttPeer device(Broker.Port);
    device.Publish(DeviceTopic, "#4F7;");
    Sync(device);
    EXPECT_DOUBLE_EQ(ChannelValue(4), 7);
}

TEST_F(MqttClientTest, ALoginTheBrokerRefusesFailsTheConnectWithTheBrokersReason)
{
    // A broker of its own, since the password settings must be in place before Start and the
    // fixture's broker is already running.
    TMqttBroker locked;
    locked.AllowAnonymous = false;
    const std::string passwords = locked.PasswordFile("geraet", "geheim");
    ASSERT_FALSE(passwords.empty()) << "mosquitto_passwd failed";
    locked.AddConfig("password_file " + passwords + "\n");
    ASSERT_TRUE(locked.Start()) << locked.Log();
    // No login is set on this client, and anonymous clients are not let in.
    TMqttClient* client = NewClient(locked);
    EXPECT_FALSE(TIxPort::ConnectAll());
    EXPECT_EQ(client->GetFailureReason(), "MQTT 127.0.0.1 Port " + locked.PortText() +
                                              ": Anmeldung vom Broker abgelehnt: nicht berechtigt (Code 135)");
}

TEST_F(MqttClientTest, AnotherClientTakingOverTheClientIdEndsTheInterfaceWithoutReconnect)
{
    TMqttClient* client = NewClient(Broker);
    client->ClientId = "orvento-pult";
    // Asks for a reconnect, so that the false in allReconnect below is due to the takeover and not
    // to this setting.
    client->Reconnect = true;
    ASSERT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
    client->Start();
    // An MQTT broker ends the older connection when a second client logs in with the same id. If
    // the interface reconnected, the two would throw each other out in turn.
    TMqttPeer intruder(Broker.Port, "orvento-pult");
    ASSERT_TRUE(WaitUntil([client] { return client->ConnectionLost(); }));
    bool allReconnect = true;
    EXPECT_TRUE(TIxPort::AnyConnectionLost(&allReconnect));
    EXPECT_FALSE(allReconnect) << "a taken-over client id is not taken back";
    EXPECT_EQ(client->GetFailureReason(), Where() + "Client-ID wird anderswo benutzt");
}

TEST_F(MqttClientTest, APublishTheBrokerRefusesEndsTheInterfaceWithTheBrokersReason)
{
    // Anonymous clients may read the devices' topics and write nothing.
    TMqttBroker strict;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the broker starts and reads it.
    std::ofstream(strict.Folder() + "/acl") << "topic read orvento/geraet/#\n";
    strict.AddConfig("acl_file " + strict.Folder() + "/acl\n");
    ASSERT_TRUE(strict.Start()) << strict.Log();
    const std::string where = "MQTT 127.0.0.1 Port " + strict.PortText() + ": ";

    TMqttClient* client = NewClient(strict);
    // At QoS 1 the broker answers a publish, and that answer can carry the refusal; at QoS 0 there
    // is none.
    client->Qos = 1;
    ASSERT_TRUE(TIxPort::ConnectAll()) << client->GetFailureReason();
    client->Start();
    client->Send("#1F1;");
    ASSERT_TRUE(WaitUntil([client] { return client->ConnectionLost(); }));
    // The result is not used. The reason is read after this call, in the same order as in the
    // other tests of a loss.
    TIxPort::AnyConnectionLost();
    EXPECT_EQ(client->GetFailureReason(),
              where + "Senden an \"orvento/befehle\" vom Broker abgelehnt: nicht berechtigt (Code 135)");
}

TEST_F(MqttClientTest, SettingsAConnectCannotUseFailItWithTheirReason)
{
    const std::string port = Broker.PortText();
    // An empty Reason marks settings that must connect, so those cases need the fixture's broker
    // to be running.
    const struct {
        std::string Label;
        std::function<void(TMqttClient&)> Change;
        std::string Reason;
    } cases[] = {
        {"port 0", [](TMqttClient& c) { c.BrokerPort = "0"; }, "Port nicht im Bereich 1 bis 65535"},
        {"port text", [](TMqttClient& c) { c.BrokerPort = "abc"; }, "Port nicht im Bereich 1 bis 65535"},
        {"no broker", [](TMqttClient& c) { c.Broker = ""; }, "keine Adresse angegeben"},
        {"filter with # inside", [](TMqttClient& c) { c.Subscribe = "a/#/b"; },
         "Empfangen von: kein gültiger Themenfilter (+ und # nur als ganze Ebene, # nur am Ende)"},
        {"filter with + in a level", [](TMqttClient& c) { c.Subscribe = "a/b+"; },
         "Empfangen von: kein gültiger Themenfilter (+ und # nur als ganze Ebene, # nur am Ende)"},
        {"topic with a wildcard", [](TMqttClient& c) { c.Publish = "a/+"; },
         "Senden an: kein gültiges Thema (ohne + und #)"},
        {"qos 2", [](TMqttClient& c) { c.Qos = 2; }, "QoS muss 0 oder 1 sein"},
        {"wildcards where allowed", [](TMqttClient& c) { c.Subscribe = "+/geraet/#"; }, ""},
        {"nothing to receive or send", [](TMqttClient& c) { c.Subscribe = c.Publish = ""; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        std::string host;
        const std::string reason = ConnectOnce([&](TMqttClient& client) {
            client.Broker = "127.0.0.1";
            client.BrokerPort = port;
            c.Change(client);
            host = client.Broker + " Port " + client.BrokerPort;
        });
        EXPECT_EQ(reason, c.Reason.empty() ? "" : "MQTT " + host + ": " + c.Reason);
    }
}

TEST_F(MqttClientTest, AConnectWhereNothingListensFailsAtOnceWithTheReason)
{
    const int freePort = FreeTcpPort();
    const std::string reason = ConnectOnce([&](TMqttClient& c) { c.BrokerPort = std::to_string(freePort); });
    EXPECT_EQ(reason, "MQTT 127.0.0.1 Port " + std::to_string(freePort) + ": Verbindung abgelehnt");
}

TEST_F(MqttClientTest, ABrokerThatNeverAnswersFailsTheConnectAfterTheTimeOut)
{
    // A listener that accepts nothing, and one that accepts but never answers the login.
    TSilentTcpServer silent;
    TLoopbackTcpServer mute;
    for (const std::string& port : {silent.PortText(), mute.PortText()}) {
        SCOPED_TRACE(port);
        auto* client = new TMqttClient();
        client->BrokerPort = port;
        const auto start = TClock::now();
        EXPECT_FALSE(TIxPort::ConnectAll());
        const auto took = TClock::now() - start;
        // The lower bound, with 50 ms of slack, shows that the connect waited its time instead of
        // failing early; the upper one allows 1500 ms for a busy machine.
        EXPECT_GE(took, std::chrono::milliseconds(TMqttClient::ConnectTimeoutMs - 50));
        EXPECT_LT(took, std::chrono::milliseconds(TMqttClient::ConnectTimeoutMs + 1500));
        EXPECT_EQ(client->GetFailureReason(),
                  "MQTT 127.0.0.1 Port " + port + ": keine Antwort (Zeitüberschreitung beim Verbinden)");

        // Disconnecting while such a connect is on its way ends it at once.
        ASSERT_EQ(TIxPort::BeginConnectAll(), TConnectProgress::Pending);
        const auto stop = TClock::now();
        TIxPort::DisconnectAll();
        EXPECT_LT(TClock::now() - stop, std::chrono::milliseconds(1500)) << "waited for the connect's time-out";
        // DisconnectAll returns with the thread gone, not merely told to stop.
        EXPECT_EQ(client->Thread, nullptr);
        // Otherwise this interface would still take part in ConnectAll on the second port.
        client->Destroy();
    }
}
