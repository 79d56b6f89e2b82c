#pragma once
// The MQTT interface: a client of an MQTT broker, where devices and viewers on many machines
// meet. It subscribes to the topic filter "Empfangen von", cuts every message's payload into
// commands like a TCP stream (message by message) and decodes them, and publishes every
// outgoing command as one message to "Senden an". The client library (libmosquitto) runs on
// the interface's own thread through mosquitto_loop; a new client instance per connect, clean
// start, no stored session, so what was published while Orvento was away is not delivered.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/uHostResolver.h"
#include "interfaces/uThreadedPort.h"
#include "protocol/uCutters.h"

class TFLSet;
struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

class TMqttClient : public TThreadedPort {
public:
    TMqttClient();           // GUI thread
    ~TMqttClient() override; // disconnects first, then frees the box

    std::string Broker = "127.0.0.1";
    std::string BrokerPort = "1883";
    std::string Subscribe = "orvento/geraet/#"; // "Empfangen von": empty subscribes to nothing
    std::string Publish = "orvento/befehle";    // "Senden an": empty sends nothing
    int32_t Qos = 0;                            // of the subscription and of publishing, 0 or 1
    std::string ClientId;                       // empty: RandomClientId()

    // Accessors of the settings (GUI thread).
    std::string GetBroker() const { return Broker; }
    void SetBroker(const std::string& broker) { Broker = broker; }
    std::string GetBrokerPort() const { return BrokerPort; }
    void SetBrokerPort(const std::string& port) { BrokerPort = port; }
    std::string GetSubscribe() const { return Subscribe; }
    void SetSubscribe(const std::string& filter) { Subscribe = filter; }
    std::string GetPublish() const { return Publish; }
    void SetPublish(const std::string& topic) { Publish = topic; }
    int32_t GetQos() const { return Qos; }
    void SetQos(int32_t qos) { Qos = qos; }
    std::string GetClientId() const { return ClientId; }
    void SetClientId(const std::string& id) { ClientId = id; }

    // The entries of its "IXMQTT" section of project files (once, at start-up, through the
    // interface kind list; uMqttClientFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    // Why a setting cannot be used, for the page's marks and the connect; empty when it can.
    // Any thread.
    static std::string FilterError(const std::string& filter); // "Empfangen von"
    static std::string TopicError(const std::string& topic);   // "Senden an"
    static std::string QosError(int32_t qos);

    // The client id used while ClientId is empty: made once per program start. Any thread.
    static const std::string& RandomClientId();

    // The longest a connect takes (name, connection, the broker's answer, the subscription's)
    // before it fails; the keep-alive the broker is asked for; the longest payload decoded.
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int KeepAliveS = 10;
    static constexpr size_t MaxPayload = 64 * 1024;

    // Messages dropped whole since the last Connect because their payload was longer than
    // MaxPayload. Counted on the interface thread, read on the GUI thread.
    long GetOversizeMessages() const { return OversizeMessages.load(); }
    // What the box adds while messages were dropped, "übergroß verworfen: 2 Nachrichten".
    std::string OversizeNote() const;

    // GUI thread. Counts the commands the broker had not yet acknowledged when it went: they are dropped,
    // never sent late.
    bool ConnectionLost() override;
    // No reconnect after another client took over the client id.
    bool MayReconnect() const override;

    // The interface thread: a message was dropped for its length; its box shows the count.
    void CountOversize();
    // The interface thread, at a loss: commands sent at QoS 1 that the broker never
    // acknowledged.
    std::atomic<long> UnackedAtLoss{0};

    // A loss's error code as the transport reports it: what kind of failure, and its code.
    enum class TFailure { System = 1, Library, BrokerDisconnect, PublishRefused };
    static int FailureCode(TFailure kind, int code) { return (static_cast<int>(kind) << 16) | (code & 0xFFFF); }
    // What such a code means for the user (publish: "Senden an"). Any thread.
    static std::string FailureText(int error, const std::string& publish);

protected:
    std::unique_ptr<TTransport> MakeTransport() override;
    std::string ThreadName() const override;
    std::string LostText(int error) const override;

private:
    std::shared_ptr<THostLookup> Names = std::make_shared<THostLookup>();
    std::atomic<long> OversizeMessages{0};
    std::atomic<bool> BoxRefreshDue{false};
    // Tells a refresh posted by the interface thread whether the interface still exists.
    std::shared_ptr<char> Alive = std::make_shared<char>();
};

// The reason for an MQTT reason code (v5, or a v3.1.1 CONNACK return code): "nicht
// berechtigt (Code 135)". Any thread.
std::string MqttReasonText(int code);

// The transport of an MQTT interface: one libmosquitto client instance per connect. Every
// operation and every library callback runs on the interface thread.
class TMqttLink : public TTransport {
public:
    // GUI thread: the settings are copied; owner is read for ShowInTerminal and counts.
    TMqttLink(TMqttClient& owner, std::shared_ptr<THostLookup> names);
    ~TMqttLink() override;

    std::string Open(TInterfaceThread& thread) override;
    void Close() override;
    int WaitHandle() const override;
    int TimeoutMs() const override;
    bool WantsWrite() const override;
    // At QoS 1 the broker keeps what is not acknowledged, so a slow recorder holds it back.
    bool CanHoldBack() const override { return Qos == 1; }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;
    void Drain(TInterfaceThread& thread) override;

    // The protocol the broker accepted: 5, or 4 for v3.1.1. For tests.
    int ProtocolVersion() const { return Version; }

private:
    enum class TAttempt { Connected, VersionRefused, Failed };
    TAttempt Attempt(const std::string& address, int port, int version, TInterfaceThread& thread,
                     std::string& failure);
    // Runs the library until done() holds, the deadline passes, the stop is requested or the
    // connection fails; the failure text, empty when done() came.
    std::string PumpUntil(bool (TMqttLink::*done)() const, TInterfaceThread& thread);
    bool ConnackCame() const { return Connacked; }
    bool SubackCame() const { return Subacked; }
    std::string Subscribe(TInterfaceThread& thread);
    // After the broker closed the connection without a reason: whether it still takes a new
    // client at once. A broker that serves on while it ended this client's connection gave
    // the client id to another client (a broker that says so sends the reason code instead).
    bool BrokerStillServes(TInterfaceThread& thread) const;
    static constexpr int ProbeMs = 1000;
    void Destroy();
    void PublishQueued(TInterfaceThread& thread);
    // The library's round: reading, writing and keep-alive; while the recorders are behind, no
    // reading. The library's result code.
    int RunLibrary();
    static constexpr int BurstRounds = 64;
    // One message's payload: shown, cut into commands and decoded.
    void Take(std::string_view payload);
    // The hand-over of received bytes to the terminal view.
    void Show(std::string_view payload) const;
    std::string Where() const;

    static void OnConnect(mosquitto* client, void* self, int reason, int flags, const mqtt5__property* props);
    static void OnDisconnect(mosquitto* client, void* self, int reason, const mqtt5__property* props);
    static void OnSubscribe(mosquitto* client, void* self, int mid, int count, const int* granted,
                            const mqtt5__property* props);
    static void OnPublish(mosquitto* client, void* self, int mid, int reason, const mqtt5__property* props);
    static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message,
                          const mqtt5__property* props);

    TMqttClient& Owner;
    const std::shared_ptr<THostLookup> Names;
    const std::string Broker;
    const std::string BrokerPort;
    const std::string Filter;
    const std::string Topic;
    const int Qos;
    const std::string ClientId;
    const int NameWaitMs;

    mosquitto* Client = nullptr;
    std::string Address; // the broker's numeric address and port of the last attempt
    int Port = 0;
    int Version = 5;
    std::chrono::steady_clock::time_point Deadline;
    bool Connacked = false;
    int ConnackCode = 0;
    bool Subacked = false;
    int GrantedQos = 0;
    int SubscribeMid = -1;
    int Failure = 0;     // a callback's reason for a loss (TMqttClient::FailureCode), 0 for none
    long InFlight = 0;   // published at QoS 1 and not yet acknowledged
    bool Running = false; // the interface has started: messages are decoded as they come
    // Messages that came before the start (retained ones on subscribing), decoded at the start.
    std::vector<std::string> Early;
    // An unfinished command at the end of a message goes with the reset before the next one.
    TStreamCutter Cutter;
};
