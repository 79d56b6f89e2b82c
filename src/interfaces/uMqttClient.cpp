/*
 * Links the program to an MQTT broker through libmosquitto: queued commands are published on one
 * topic, and payloads received for a subscribed filter are cut into commands for the terminal to
 * decode. TMqttClient is the window's side, which checks settings, makes the link and words its
 * failures. TMqttLink works on the interface thread with its own copy of the settings: Open pumps
 * the library until CONNACK and SUBACK have come, then each Step publishes and runs the library.
 * The library's callbacks only leave their results in the link, where the pumping code reads them.
 * The first failure stays in Failure, as one number holding kind and code, until Step reports the
 * loss.
 */
#include "interfaces/uMqttClient.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <random>

#include "common/uErrorText.h"
#include "interfaces/uSignal.h"
#include "interfaces/uTcpBlockSocket.h"
#include "protocol/uTerminal.h"
#include "protocol/uValueBacklog.h"

namespace {

using TClock = std::chrono::steady_clock;

// The library's global state, made once for the program; any thread.
void InitLibrary()
{
    // The library must be initialised before its other functions are used; call_once lets several
    // clients be constructed without repeating it, also from different threads.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// A resolved address as the numeric text the library connects to without a look-up of its own.
std::string NumericHost(const TSocketAddress& address)
{
    // NI_NUMERICHOST forbids a reverse look-up, so this does not wait for a name server. An
    // address that cannot be converted gives an empty string.
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address.Address), address.Length, host, sizeof host,
                    nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

// What the library's own error codes mean for the user.
std::string LibraryErrorText(int code)
{
    switch (code) {
    case MOSQ_ERR_CONN_LOST: return "Verbindung vom Broker beendet";
    case MOSQ_ERR_NO_CONN: return "keine Verbindung zum Broker";
    case MOSQ_ERR_KEEPALIVE: return "Broker antwortet nicht mehr";
    case MOSQ_ERR_PROTOCOL: return "Protokollfehler des Brokers";
    case MOSQ_ERR_MALFORMED_PACKET: return "fehlerhaftes Paket vom Broker";
    case MOSQ_ERR_NOMEM: return "kein Speicher mehr";
    // mosquitto_strerror supplies English text for the codes without a wording here, so an
    // unlisted code still tells the user something.
    default: return std::string("MQTT-Fehler: ") + mosquitto_strerror(code);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reason codes

std::string MqttReasonText(int code)
{
    // One switch serves both protocol versions because their failure codes do not overlap: v3.1.1
    // uses 1 to 5, v5 starts at 128. Code 5 gives "nicht berechtigt (Code 5)" and 135 gives "nicht
    // berechtigt (Code 135)". An unlisted code such as 77 returns "Grund 77" at once, so text is
    // never null after the switch.
    const char* text = nullptr;
    switch (code) {
    // The return codes of a v3.1.1 CONNACK.
    case 1: text = "Protokollversion nicht unterstützt"; break;
    case 2: text = "Client-ID nicht zulässig"; break;
    case 3: text = "Server nicht verfügbar"; break;
    case 4: text = "Benutzername oder Passwort falsch"; break;
    case 5: text = "nicht berechtigt"; break;
    // The v5 reason codes of failures.
    case MQTT_RC_UNSPECIFIED: text = "nicht näher bezeichneter Fehler"; break;
    case MQTT_RC_MALFORMED_PACKET: text = "fehlerhaftes Paket"; break;
    case MQTT_RC_PROTOCOL_ERROR: text = "Protokollfehler"; break;
    case MQTT_RC_IMPLEMENTATION_SPECIFIC: text = "vom Broker nicht ausgeführt"; break;
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION: text = "Protokollversion nicht unterstützt"; break;
    case MQTT_RC_CLIENTID_NOT_VALID: text = "Client-ID nicht zulässig"; break;
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD: text = "Benutzername oder Passwort falsch"; break;
    case MQTT_RC_NOT_AUTHORIZED: text = "nicht berechtigt"; break;
    case MQTT_RC_SERVER_UNAVAILABLE: text = "Server nicht verfügbar"; break;
    case MQTT_RC_SERVER_BUSY: text = "Server ausgelastet"; break;
    case MQTT_RC_BANNED: text = "gesperrt"; break;
    case MQTT_RC_SERVER_SHUTTING_DOWN: text = "Broker wird beendet"; break;
    case MQTT_RC_BAD_AUTHENTICATION_METHOD: text = "Anmeldeverfahren nicht unterstützt"; break;
    case MQTT_RC_KEEP_ALIVE_TIMEOUT: text = "Keep-Alive-Zeit überschritten"; break;
    case MQTT_RC_SESSION_TAKEN_OVER: text = "Client-ID wird anderswo benutzt"; break;
    case MQTT_RC_TOPIC_FILTER_INVALID: text = "Themenfilter ungültig"; break;
    case MQTT_RC_TOPIC_NAME_INVALID: text = "Thema ungültig"; break;
    case MQTT_RC_PACKET_ID_IN_USE: text = "Paket-ID belegt"; break;
    case MQTT_RC_RECEIVE_MAXIMUM_EXCEEDED: text = "zu viele unbestätigte Nachrichten"; break;
    case MQTT_RC_PACKET_TOO_LARGE: text = "Paket zu groß"; break;
    case MQTT_RC_QUOTA_EXCEEDED: text = "Kontingent überschritten"; break;
    case MQTT_RC_PAYLOAD_FORMAT_INVALID: text = "Nutzdatenformat ungültig"; break;
    case MQTT_RC_RETAIN_NOT_SUPPORTED: text = "Retain nicht unterstützt"; break;
    case MQTT_RC_QOS_NOT_SUPPORTED: text = "QoS nicht unterstützt"; break;
    case MQTT_RC_USE_ANOTHER_SERVER: text = "anderen Server benutzen"; break;
    case MQTT_RC_SERVER_MOVED: text = "Server umgezogen"; break;
    case MQTT_RC_SHARED_SUBS_NOT_SUPPORTED: text = "geteilte Abonnements nicht unterstützt"; break;
    case MQTT_RC_CONNECTION_RATE_EXCEEDED: text = "zu viele Verbindungsversuche"; break;
    case MQTT_RC_MAXIMUM_CONNECT_TIME: text = "längste Verbindungszeit erreicht"; break;
    case MQTT_RC_SUBSCRIPTION_IDS_NOT_SUPPORTED: text = "Abonnement-IDs nicht unterstützt"; break;
    case MQTT_RC_WILDCARD_SUBS_NOT_SUPPORTED: text = "Platzhalter in Abonnements nicht unterstützt"; break;
    default: return "Grund " + std::to_string(code);
    }
    return std::string(text) + " (Code " + std::to_string(code) + ")";
}

// ---------------------------------------------------------------------------------------------
// TMqttClient

TMqttClient::TMqttClient()
{
    // Has to precede the first use of the library, which may already be a check of a filter or
    // topic, long before any connect.
    InitLibrary();
    FileSet = ClassFileSet;
    MakeBox();
}

// The link holds a reference to this object and calls it from the interface thread, so the
// connection is ended here before any member is destroyed.
TMqttClient::~TMqttClient()
{
    Disconnect();
    DeleteBox();
}

// An empty filter is valid and means that nothing is subscribed. Otherwise both checks must pass,
// the wildcard rules and UTF-8: "a/+/c" and "a/#" are accepted, "a/b+" and "a/#/c" are not. Open
// applies the same check again before it connects.
std::string TMqttClient::FilterError(const std::string& filter)
{
    if (filter.empty())
        return {};
    return mosquitto_sub_topic_check2(filter.data(), filter.size()) == MOSQ_ERR_SUCCESS &&
                   mosquitto_validate_utf8(filter.data(), static_cast<int>(filter.size())) == MOSQ_ERR_SUCCESS
               ? std::string()
               : "kein gültiger Themenfilter (+ und # nur als ganze Ebene, # nur am Ende)";
}

// An empty topic is valid and means that nothing is sent. Wildcards belong to subscriptions, so
// "a/b" passes and "a/+" is refused.
std::string TMqttClient::TopicError(const std::string& topic)
{
    if (topic.empty())
        return {};
    return mosquitto_pub_topic_check2(topic.data(), topic.size()) == MOSQ_ERR_SUCCESS &&
                   mosquitto_validate_utf8(topic.data(), static_cast<int>(topic.size())) == MOSQ_ERR_SUCCESS
               ? std::string()
               : "kein gültiges Thema (ohne + und #)";
}

// QoS 2 is left out; the counting of unacknowledged commands in PublishQueued and OnPublish relies
// on one acknowledgement for each message sent with QoS 1.
std::string TMqttClient::QosError(int32_t qos)
{
    return qos == 0 || qos == 1 ? std::string() : "QoS muss 0 oder 1 sein";
}

// Made at the first call and kept until the program ends, so a reconnect presents the same ID
// again. The prefix of 8 characters and 12 hexadecimal digits make 20 characters with 48 random
// bits.
const std::string& TMqttClient::RandomClientId()
{
    static const std::string id = [] {
        std::random_device device;
        std::uniform_int_distribution<unsigned> digit(0, 15);
        std::string made = "orvento-";
        for (int i = 0; i < 12; ++i)
            made += "0123456789abcdef"[digit(device)];
        return made;
    }();
    return id;
}

// Empty while nothing was discarded; a count of 1 reads "1 Nachricht", a count of 3 "3
// Nachrichten".
std::string TMqttClient::OversizeNote() const
{
    const long count = GetOversizeMessages();
    if (count == 0)
        return {};
    return "übergroß verworfen: " + std::to_string(count) + (count == 1 ? " Nachricht" : " Nachrichten");
}

// Adds the commands that were still unacknowledged at the loss to the dropped ones. The exchange
// with 0 takes the number only once, so further calls about the same loss count nothing twice.
bool TMqttClient::ConnectionLost()
{
    const bool lost = TThreadedPort::ConnectionLost();
    if (lost)
        for (long unacked = UnackedAtLoss.exchange(0); unacked > 0; --unacked)
            CountDropped();
    return lost;
}

// A broker closes the older connection when a second client logs in with the same ID. Reconnecting
// after that would throw the other client out, which might reconnect in turn, and the two would
// alternate without end. Both ways of detecting the takeover, in OnDisconnect and in Step, yield
// exactly the code compared here.
bool TMqttClient::MayReconnect() const
{
    const bool takenOver = Thread && Thread->Lost() &&
                           Thread->LostError() == FailureCode(TFailure::BrokerDisconnect, MQTT_RC_SESSION_TAKEN_OVER);
    return !takenOver && TThreadedPort::MayReconnect();
}

// Runs on the interface thread, from OnMessage. The count goes up at once, but the box may only be
// touched on the GUI thread, so its redraw is posted there.
void TMqttClient::CountOversize()
{
    ++OversizeMessages;
    QCoreApplication* application = QCoreApplication::instance();
    // The order matters: without an application the flag stays unset, as no posted call would ever
    // clear it. If it was already set, a redraw is on its way and will show this message too.
    if (!application || BoxRefreshDue.exchange(true))
        return;
    // The posted call may run after this object has been deleted. The weak pointer tells it so
    // before it touches any member.
    std::weak_ptr<char> alive = Alive;
    // A burst of long messages redraws the box once.
    QMetaObject::invokeMethod(
        application,
        [this, alive] {
            if (alive.expired())
                return;
            // Cleared before the redraw, so a message counted while the box is being drawn posts
            // another one instead of being missed.
            BoxRefreshDue = false;
            if (RefreshBox)
                RefreshBox(this);
        },
        Qt::QueuedConnection);
}

std::unique_ptr<TTransport> TMqttClient::MakeTransport()
{
    // A new connect counts afresh.
    UnackedAtLoss = 0;
    // The box is redrawn only if it had a count to show.
    if (OversizeMessages.exchange(0) != 0 && RefreshBox)
        RefreshBox(this);
    return std::make_unique<TMqttLink>(*this, Names);
}

std::string TMqttClient::ThreadName() const
{
    return "mqtt " + BrokerPort;
}

std::string TMqttClient::LostText(int error) const
{
    return "MQTT " + Broker + " Port " + BrokerPort + ": " + FailureText(error, Publish);
}

// Splits the number that FailureCode packs: the kind in the upper 16 bits, the code in the lower
// 16. For example 0x0003008E is kind 3 with code 0x8E, that is 142. The topic is a parameter so
// that the link can pass its own copy from the interface thread.
std::string TMqttClient::FailureText(int error, const std::string& publish)
{
    const int code = error & 0xFFFF;
    switch (static_cast<TFailure>(error >> 16)) {
    case TFailure::System: return TTcpBlockSocket::ErrorText(code);
    case TFailure::Library: return LibraryErrorText(code);
    case TFailure::BrokerDisconnect:
        return code == MQTT_RC_SESSION_TAKEN_OVER ? "Client-ID wird anderswo benutzt"
                                                  : "Verbindung vom Broker beendet: " + MqttReasonText(code);
    case TFailure::PublishRefused:
        return "Senden an \"" + publish + "\" vom Broker abgelehnt: " + MqttReasonText(code);
    }
    return "Verbindung verloren";
}

// ---------------------------------------------------------------------------------------------
// TMqttLink

TMqttLink::TMqttLink(TMqttClient& owner, std::shared_ptr<THostLookup> names)
    : Owner(owner)
    , Names(std::move(names))
    , Broker(owner.Broker)
    , BrokerPort(owner.BrokerPort)
    , Filter(owner.Subscribe)
    , Topic(owner.Publish)
    , Qos(owner.Qos)
    , ClientId(owner.ClientId.empty() ? TMqttClient::RandomClientId() : owner.ClientId)
    , NameWaitMs(std::min(THostResolver::WaitMs, TMqttClient::ConnectTimeoutMs))
{
}

TMqttLink::~TMqttLink()
{
    Destroy();
}

std::string TMqttLink::Where() const
{
    return "MQTT " + Broker + " Port " + BrokerPort + ": ";
}

// Deadline is set before anything else and covers the look-up, all attempts and the subscription
// together, so a name with many addresses does not multiply the connect time. The settings are
// checked before the look-up, so a wrong one is reported without any network traffic.
std::string TMqttLink::Open(TInterfaceThread& thread)
{
    Deadline = TClock::now() + std::chrono::milliseconds(TMqttClient::ConnectTimeoutMs);
    const int port = PortNumber(BrokerPort);
    if (port < 1)
        return Where() + PortRangeError;
    if (std::string error = TMqttClient::FilterError(Filter); !error.empty())
        return Where() + "Empfangen von: " + error;
    if (std::string error = TMqttClient::TopicError(Topic); !error.empty())
        return Where() + "Senden an: " + error;
    if (std::string error = TMqttClient::QosError(Qos); !error.empty())
        return Where() + error;
    if (mosquitto_validate_utf8(ClientId.data(), static_cast<int>(ClientId.size())) != MOSQ_ERR_SUCCESS)
        return Where() + "Client-ID ist kein gültiger Text";
    TResolved found = Names->Resolve(Broker, port, SOCK_STREAM, false, NameWaitMs, thread.StopRequest());
    // Looked at before the look-up's own error, since a stop also ends the look-up early.
    if (thread.Stopping())
        return Where() + TTcpBlockSocket::ErrorText(TTcpBlockSocket::ErrStopped);
    if (!found.Error.empty())
        return Where() + found.Error;
    std::string failure = "keine Adresse";
    // A broker on one of the name's addresses is enough: a refused address passes to the next.
    for (const TSocketAddress& address : found.Addresses) {
        TAttempt outcome = Attempt(NumericHost(address), port, MQTT_PROTOCOL_V5, thread, failure);
        // Once, a broker that does not speak v5 is asked again in v3.1.1.
        if (outcome == TAttempt::VersionRefused)
            outcome = Attempt(NumericHost(address), port, MQTT_PROTOCOL_V311, thread, failure);
        if (outcome == TAttempt::Connected)
            return Subscribe(thread);
        // A broker that answered, even with a refusal, settles the matter: only failures without a
        // CONNACK go on to the next address. Since each attempt overwrites failure, the user sees
        // the reason of the last one.
        if (Connacked || thread.Stopping() || TClock::now() >= Deadline)
            break;
    }
    return Where() + failure;
}

// Makes a new client for each try and runs it up to the CONNACK. VersionRefused leaves failure
// empty, because Open then tries again in v3.1.1 and that attempt fills it.
TMqttLink::TAttempt TMqttLink::Attempt(const std::string& address, int port, int version,
                                       TInterfaceThread& thread, std::string& failure)
{
    Destroy();
    Version = version == MQTT_PROTOCOL_V5 ? 5 : 4;
    // Open reads Connacked after the attempt, so an answer to an earlier attempt must not remain.
    Connacked = false;
    ConnackCode = 0;
    // The clean session makes the broker keep no subscriptions or messages from an earlier
    // connection. The library hands this pointer to every callback, so the link must stay where it
    // is while Client exists.
    Client = mosquitto_new(ClientId.c_str(), true, this);
    if (!Client) {
        failure = SystemErrorText(errno);
        return TAttempt::Failed;
    }
    // The version takes effect in the CONNECT packet and so has to be set before connecting.
    mosquitto_int_option(Client, MOSQ_OPT_PROTOCOL_VERSION, version);
    mosquitto_connect_v5_callback_set(Client, &OnConnect);
    mosquitto_disconnect_v5_callback_set(Client, &OnDisconnect);
    mosquitto_subscribe_v5_callback_set(Client, &OnSubscribe);
    mosquitto_publish_v5_callback_set(Client, &OnPublish);
    mosquitto_message_v5_callback_set(Client, &OnMessage);
    // Kept for BrokerStillServes, which must ask the very address that was connected, not another
    // one of the same name.
    Address = address;
    Port = port;
    const int rc = mosquitto_connect_async(Client, address.c_str(), port, TMqttClient::KeepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        failure = rc == MOSQ_ERR_ERRNO ? TTcpBlockSocket::ErrorText(errno) : LibraryErrorText(rc);
        return TAttempt::Failed;
    }
    failure = PumpUntil(&TMqttLink::ConnackCame, thread);
    if (!failure.empty())
        return TAttempt::Failed;
    if (ConnackCode == MQTT_RC_SUCCESS)
        return TAttempt::Connected;
    // Brokers without v5 refuse in one of two ways: with the v5 reason code, or with code 1, the
    // v3.1.1 answer for an unacceptable protocol version.
    if (version == MQTT_PROTOCOL_V5 && (ConnackCode == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || ConnackCode == 1))
        return TAttempt::VersionRefused;
    failure = "Anmeldung vom Broker abgelehnt: " + MqttReasonText(ConnackCode);
    return TAttempt::Failed;
}

// Drives the library by hand until done holds, because the thread's own loop is not stepping the
// link during Open. Returns an empty string on success, otherwise the reason: stop, a failure
// noted by a callback, or the deadline.
std::string TMqttLink::PumpUntil(bool (TMqttLink::*done)() const, TInterfaceThread& thread)
{
    while (!(this->*done)()) {
        if (thread.Stopping())
            return TTcpBlockSocket::ErrorText(TTcpBlockSocket::ErrStopped);
        if (Failure != 0)
            return TMqttClient::FailureText(Failure, Topic);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
        if (left.count() <= 0)
            return TTcpBlockSocket::ErrorText(TTcpBlockSocket::ErrTimeout);
        const int stopFd = thread.StopRequest().Fd();
        pollfd waits[2] = {{WaitHandle(), static_cast<short>(POLLIN | (WantsWrite() ? POLLOUT : 0)), 0},
                           {stopFd, POLLIN, 0}};
        // With a stop descriptor the poll can use all the time left, as a stop wakes it. Without
        // one (stopFd below 0, an entry poll ignores) it waits at most SliceMs, so that the loop
        // gets to look at Stopping.
        PollWithin(waits, 2, stopFd < 0 ? std::min<int>(TStopSignal::SliceMs, left.count()) : left.count());
        if (thread.Stopping())
            continue;
        // Cleared before and copied straight after the call, so the value belongs to
        // mosquitto_loop and not to an earlier or later call.
        errno = 0;
        const int rc = mosquitto_loop(Client, 0, 1);
        const int error = errno;
        if ((this->*done)())
            break; // the broker answered (and may have closed since): the answer tells why
        if (rc == MOSQ_ERR_ERRNO)
            return TTcpBlockSocket::ErrorText(error);
        if (rc != MOSQ_ERR_SUCCESS)
            return LibraryErrorText(rc);
    }
    return {};
}

std::string TMqttLink::Subscribe(TInterfaceThread& thread)
{
    if (Filter.empty())
        return {};
    // Commands Orvento publishes itself never come back to it (v5 only; v3.1.1 has no such
    // option, and messages on "Senden an" are passed over anyway).
    const int options = Version == 5 ? MQTT_SUB_OPT_NO_LOCAL : 0;
    const int rc = mosquitto_subscribe_v5(Client, &SubscribeMid, Filter.c_str(), Qos, options, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return Where() + LibraryErrorText(rc);
    // Clearing this after the request is in time: the SUBACK is handled only inside
    // mosquitto_loop, which PumpUntil runs next.
    Subacked = false;
    if (std::string failure = PumpUntil(&TMqttLink::SubackCame, thread); !failure.empty())
        return Where() + failure;
    // In both protocol versions a granted value from 128 up is a refusal. A lower QoS than
    // requested, 0 instead of 1, is accepted.
    if (GrantedQos >= 128)
        return Where() + "Abonnement von \"" + Filter + "\" vom Broker abgelehnt: " + MqttReasonText(GrantedQos);
    return {};
}

// May be called repeatedly and without a client: Attempt calls it before each try, and both Close
// and the destructor end with it.
void TMqttLink::Destroy()
{
    if (!Client)
        return;
    mosquitto_destroy(Client);
    Client = nullptr;
}

void TMqttLink::Close()
{
    // Only a login that succeeded and has not failed since is signed off. After a failed Open or a
    // loss the client is just destroyed.
    if (Client && Connacked && ConnackCode == MQTT_RC_SUCCESS && Failure == 0) {
        // A DISCONNECT tells the broker that the client leaves on purpose; what the socket does
        // not take now is not waited for.
        mosquitto_disconnect_v5(Client, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
        mosquitto_loop(Client, 0, 1);
    }
    Destroy();
}

int TMqttLink::WaitHandle() const
{
    return Client ? mosquitto_socket(Client) : -1;
}

int TMqttLink::TimeoutMs() const
{
    // Messages that came before the start are taken at once; otherwise the library looks after
    // the keep-alive once a second.
    return Early.empty() ? 1000 : 0;
}

// Also decides in Step whether queued commands are handed to the library, and in PumpUntil whether
// to wait for POLLOUT.
bool TMqttLink::WantsWrite() const
{
    return Client && mosquitto_want_write(Client);
}

// The ready flags are not needed, as mosquitto_loop looks at its socket itself. Any failure here
// means Lost, never Failed: an MQTT connection that broke needs a new login.
TTransport::TStepResult TMqttLink::Step(const TReady& /*ready*/, TInterfaceThread& thread)
{
    // The first step marks the start of receiving. Messages held back during Open are taken before
    // the library reads newer ones, which keeps their order; afterwards OnMessage no longer uses
    // Early, so its memory is released.
    if (!Running) {
        Running = true;
        for (const std::string& payload : Early)
            Take(payload);
        Early.clear();
        Early.shrink_to_fit();
    }
    // While the socket takes nothing, the commands wait in the send queue, which bounds them.
    if (!WantsWrite())
        PublishQueued(thread);
    errno = 0;
    const int rc = RunLibrary();
    const int error = errno;
    // A bare closed socket gives no reason, and a v3.1.1 broker has no other way to end a
    // connection. If the broker accepts a new client right afterwards, it is not down, and the
    // loss is taken as a takeover of the client ID. A reason already noted by a callback goes
    // first.
    if (Failure == 0 && rc == MOSQ_ERR_CONN_LOST && BrokerStillServes(thread))
        Failure = TMqttClient::FailureCode(TMqttClient::TFailure::BrokerDisconnect, MQTT_RC_SESSION_TAKEN_OVER);
    // Comes after the callbacks have run inside RunLibrary, so a broker's own reason code is not
    // overwritten by the library's general one.
    if (Failure == 0 && rc != MOSQ_ERR_SUCCESS)
        Failure = rc == MOSQ_ERR_ERRNO ? TMqttClient::FailureCode(TMqttClient::TFailure::System, error)
                                       : TMqttClient::FailureCode(TMqttClient::TFailure::Library, rc);
    if (Failure == 0)
        return {};
    // Commands not yet acknowledged go with the connection: dropped, never sent late.
    Owner.UnackedAtLoss = InFlight;
    return {TOutcome::Lost, Failure};
}

int TMqttLink::RunLibrary()
{
    if (!CanHoldBack() || !TValueBacklog::HoldReading()) {
        // A burst is read in one step, not one library round per wait of the thread.
        int rc = MOSQ_ERR_SUCCESS;
        // The number of rounds is limited so that a steady stream of messages cannot keep the
        // thread from its send queue and the stop request. It ends earlier when the socket is gone
        // or has nothing more to read.
        for (int round = 0; round < BurstRounds && rc == MOSQ_ERR_SUCCESS; ++round) {
            rc = mosquitto_loop(Client, 0, 1);
            pollfd more{mosquitto_socket(Client), POLLIN, 0};
            if (more.fd < 0 || ::poll(&more, 1, 0) <= 0)
                break;
        }
        return rc;
    }
    // Nothing read: the acknowledgements wait, and with them the broker's next messages.
    const int rc = WantsWrite() ? mosquitto_loop_write(Client, 1) : MOSQ_ERR_SUCCESS;
    // While reading is held back, the keep-alive still has to be served, which mosquitto_loop
    // would otherwise do.
    return rc == MOSQ_ERR_SUCCESS ? mosquitto_loop_misc(Client) : rc;
}

// Hands over what is queued without waiting for acknowledgements. After a failure nothing more is
// published.
void TMqttLink::Drain(TInterfaceThread& thread)
{
    if (Client && Failure == 0)
        PublishQueued(thread);
}

// Logs in a second, short-lived client at the same address and tells whether the broker accepts
// it. No answer within ProbeMs, a refusal or a stop request all give false.
bool TMqttLink::BrokerStillServes(TInterfaceThread& thread) const
{
    struct TProbe {
        bool Answered = false;
        int Code = -1;
    } probe;
    // Without an ID of its own the probe gets a generated one, so it cannot push out the client
    // that has taken over ours. The probe record lives on the stack, so the client must be
    // destroyed before the return.
    mosquitto* client = mosquitto_new(nullptr, true, &probe);
    if (!client)
        return false;
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, Version == 5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    mosquitto_connect_v5_callback_set(client, [](mosquitto*, void* self, int code, int, const mosquitto_property*) {
        static_cast<TProbe*>(self)->Answered = true;
        static_cast<TProbe*>(self)->Code = code;
    });
    const auto deadline = TClock::now() + std::chrono::milliseconds(ProbeMs);
    if (mosquitto_connect_async(client, Address.c_str(), Port, TMqttClient::KeepAliveS) == MOSQ_ERR_SUCCESS) {
        while (!probe.Answered && !thread.Stopping()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0)
                break;
            const int stopFd = thread.StopRequest().Fd();
            pollfd waits[2] = {{mosquitto_socket(client),
                                static_cast<short>(POLLIN | (mosquitto_want_write(client) ? POLLOUT : 0)), 0},
                               {stopFd, POLLIN, 0}};
            PollWithin(waits, 2, stopFd < 0 ? std::min<int>(TStopSignal::SliceMs, left.count()) : left.count());
            // An error after the answer does not matter: the loop condition ends the wait and the
            // code decides.
            if (mosquitto_loop(client, 0, 1) != MOSQ_ERR_SUCCESS && !probe.Answered)
                break;
        }
    }
    if (probe.Answered && probe.Code == 0) {
        mosquitto_disconnect(client);
        mosquitto_loop(client, 0, 1);
    }
    mosquitto_destroy(client);
    return probe.Answered && probe.Code == 0;
}

// Publishes each command as a message of its own. The queue is taken even when there is no topic,
// since it would otherwise fill up and refuse commands.
void TMqttLink::PublishQueued(TInterfaceThread& thread)
{
    if (thread.Outgoing().Empty())
        return;
    TSendQueue::TBatch batch;
    thread.Outgoing().TakeAll(batch);
    if (Topic.empty())
        return; // "Senden an" is empty: nothing is sent
    size_t start = 0;
    // Ends holds end positions, so each command starts where the one before ended. "AB" and "CDE"
    // lie in Bytes as "ABCDE" with Ends 2 and 5: the first message has 2 bytes from position 0,
    // the second 3 bytes from position 2.
    for (const size_t end : batch.Ends) {
        const int rc = mosquitto_publish_v5(Client, nullptr, Topic.c_str(), static_cast<int>(end - start),
                                            batch.Bytes.data() + start, Qos, false, nullptr);
        // Only messages that the library accepted and the broker has to acknowledge are counted;
        // OnPublish counts them down again.
        if (rc == MOSQ_ERR_SUCCESS && Qos > 0)
            ++InFlight;
        start = end;
    }
}

// Called from OnMessage once running, and from the first Step for the early messages, both on the
// interface thread.
void TMqttLink::Take(std::string_view payload)
{
    Show(payload);
    // Each message stands alone: an unfinished command at the end of one must not join the start
    // of the next.
    Cutter.Reset();
    // Taken at the message's first whole command and held for the rest of it.
    std::optional<TDecoderLock> decoding;
    for (const char c : payload) {
        if (!Cutter.Feed(BlankControl(c)))
            continue;
        // A message without a whole command thus never takes the decoder lock, and one with
        // several takes it once, so its commands are decoded together.
        if (!decoding)
            decoding.emplace(*Terminal, this);
        Terminal->Decode(Cutter.Command());
    }
}

void TMqttLink::Show(std::string_view payload) const
{
    Owner.ToTerminal(payload);
}

// ---------------------------------------------------------------------------------------------
// The library's callbacks, inside mosquitto_loop on the interface thread.

void TMqttLink::OnConnect(mosquitto* /*client*/, void* self, int reason, int /*flags*/, const mqtt5__property* /*props*/)
{
    auto* link = static_cast<TMqttLink*>(self);
    // An answer of either kind sets this; ConnackCode tells acceptance from refusal. Attempt
    // judges it after PumpUntil has returned.
    link->Connacked = true;
    link->ConnackCode = reason;
}

void TMqttLink::OnDisconnect(mosquitto* /*client*/, void* self, int reason, const mqtt5__property* /*props*/)
{
    auto* link = static_cast<TMqttLink*>(self);
    // A DISCONNECT of the broker carries its reason code; a closed socket the library's code.
    if (link->Failure == 0 && link->Version == 5 && reason >= MQTT_RC_UNSPECIFIED)
        link->Failure = TMqttClient::FailureCode(TMqttClient::TFailure::BrokerDisconnect, reason);
}

void TMqttLink::OnSubscribe(mosquitto* /*client*/, void* self, int mid, int count, const int* granted,
                            const mqtt5__property* /*props*/)
{
    auto* link = static_cast<TMqttLink*>(self);
    // Only the answer to our own request counts. An answer without any granted value is treated as
    // a refusal, so that Subscribe does not report success.
    if (mid != link->SubscribeMid)
        return;
    link->Subacked = true;
    link->GrantedQos = count > 0 ? granted[0] : MQTT_RC_UNSPECIFIED;
}

void TMqttLink::OnPublish(mosquitto* /*client*/, void* self, int /*mid*/, int reason, const mqtt5__property* /*props*/)
{
    auto* link = static_cast<TMqttLink*>(self);
    // With QoS 0 the library calls this when the message has been sent, not when a broker has
    // confirmed it, and PublishQueued has not counted it.
    if (link->Qos == 0)
        return;
    link->InFlight = std::max(0L, link->InFlight - 1);
    // A refused publish ends the connection, as Step turns any Failure into a loss; the user then
    // learns that commands are not getting through. The message's own count has already been taken
    // off.
    if (reason >= MQTT_RC_UNSPECIFIED && link->Failure == 0)
        link->Failure = TMqttClient::FailureCode(TMqttClient::TFailure::PublishRefused, reason);
}

// The topic is compared before the size, so a long command on the sending topic is not counted as
// a discarded message.
void TMqttLink::OnMessage(mosquitto* /*client*/, void* self, const mosquitto_message* message,
                          const mqtt5__property* /*props*/)
{
    auto* link = static_cast<TMqttLink*>(self);
    // Commands to the devices, ours or another viewer's, are no values.
    if (!link->Topic.empty() && link->Topic == message->topic)
        return;
    if (static_cast<size_t>(message->payloadlen) > TMqttClient::MaxPayload) {
        link->Owner.CountOversize();
        return;
    }
    // The payload belongs to the library and is valid only during this callback. Take uses it at
    // once, while Early stores a copy for the first Step.
    const std::string_view payload(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    if (link->Running)
        link->Take(payload);
    else
        link->Early.emplace_back(payload);
}
