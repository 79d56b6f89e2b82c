#pragma once
// A real MQTT broker for the tests: the mosquitto program, started from a config file the test
// writes into a folder of its own (a listener on 127.0.0.1 and a free port, anonymous access,
// no persistence, no limit on queued messages), and stopped again. Never the system's broker
// service. Beside it a small libmosquitto peer that plays devices and other viewers. Free of
// the test framework, so that the benchmarks start their broker alike.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MqttTest {

// Polls the condition until it holds or the time is up; the result tells which.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Where the mosquitto package puts the broker; ORVENTO_MOSQUITTO names another.
inline std::string BrokerProgram()
{
    const char* other = std::getenv("ORVENTO_MOSQUITTO");
    return other && *other ? other : "/usr/sbin/mosquitto";
}

// A TCP port on 127.0.0.1 that nothing listens on now.
inline int FreeTcpPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// True once something accepts connections on 127.0.0.1 at port.
inline bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

class TMqttBroker {
public:
    // A broker on a free port, not yet started; its files live in Folder().
    TMqttBroker()
    {
        char pattern[] = "/tmp/orvento-broker-XXXXXX";
        if (mkdtemp(pattern))
            Dir = pattern;
        Port = FreeTcpPort();
    }
    ~TMqttBroker()
    {
        Stop();
        if (!Dir.empty())
            std::system(("rm -rf '" + Dir + "'").c_str());
    }
    TMqttBroker(const TMqttBroker&) = delete;
    TMqttBroker& operator=(const TMqttBroker&) = delete;

    const std::string& Folder() const { return Dir; }
    // Lines for the config of the next Start.
    void AddConfig(const std::string& lines) { Extra += lines; }
    // Whether clients without a login are let in.
    bool AllowAnonymous = true;
    std::string PortText() const { return std::to_string(Port); }

    // Writes the config and starts the broker on Port; true once it accepts connections (else
    // Log() may tell why).
    bool Start()
    {
        if (Pid > 0)
            return true;
        const std::string config = Dir + "/mosquitto.conf";
        {
            std::ofstream out(config);
            out << "listener " << Port << " 127.0.0.1\n"
                << "allow_anonymous " << (AllowAnonymous ? "true" : "false") << "\n"
                << "persistence false\n"
                << "max_queued_messages 0\n"
                << "log_dest file " << Dir << "/mosquitto.log\n"
                << "user " << UserName() << "\n"
                << Extra;
        }
        const std::string program = BrokerProgram();
        Pid = fork();
        if (Pid == 0) {
            execl(program.c_str(), program.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (Pid < 0)
            return false;
        const bool up = WaitFor([this] { return Exited() || Accepts(Port); });
        if (!up || Pid <= 0) {
            Stop();
            return false;
        }
        return true;
    }

    // Stops the broker (as its service would be stopped) and waits until it has ended.
    void Stop()
    {
        if (Pid <= 0)
            return;
        kill(Pid, SIGTERM);
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
    }

    // A password file with one user, made by the broker package's own tool; empty when the
    // tool failed.
    std::string PasswordFile(const std::string& user, const std::string& password) const
    {
        const std::string path = Dir + "/passwords";
        const std::string command =
            "/usr/bin/mosquitto_passwd -b -c '" + path + "' '" + user + "' '" + password + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    std::string Log() const
    {
        std::ifstream in(Dir + "/mosquitto.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    int Port = 0;

private:
    // The broker drops its privileges to this user; the test's own keeps its files readable.
    static std::string UserName()
    {
        const passwd* entry = getpwuid(geteuid());
        return entry ? entry->pw_name : "root";
    }

    bool Exited()
    {
        int status = 0;
        if (Pid > 0 && waitpid(Pid, &status, WNOHANG) == Pid) {
            Pid = -1;
            return true;
        }
        return false;
    }

    std::string Dir;
    std::string Extra;
    pid_t Pid = -1;
};

// A device or another viewer on the broker: a libmosquitto client of the test with the
// library's own network thread. Publishes and waits for the broker's acknowledgement, and
// collects what its subscriptions deliver.
class TMqttPeer {
public:
    struct TMessage {
        std::string Topic;
        std::string Payload;
        bool Retain = false;
    };

    explicit TMqttPeer(int port, const std::string& clientId = {})
    {
        mosquitto_lib_init();
        Client = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), true, this);
        mosquitto_int_option(Client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        // Many messages at QoS 1 at once: as many unacknowledged as the broker allows.
        mosquitto_max_inflight_messages_set(Client, 0);
        mosquitto_connect_v5_callback_set(Client, [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
            static_cast<TMqttPeer*>(self)->ConnectCode = rc;
            static_cast<TMqttPeer*>(self)->Connacked = true;
        });
        mosquitto_publish_v5_callback_set(Client, [](mosquitto*, void* self, int, int, const mosquitto_property*) {
            ++static_cast<TMqttPeer*>(self)->Acked;
        });
        mosquitto_subscribe_v5_callback_set(Client, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
            ++static_cast<TMqttPeer*>(self)->Subacks;
        });
        mosquitto_message_v5_callback_set(
            Client, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
                auto* peer = static_cast<TMqttPeer*>(self);
                std::lock_guard lock(peer->Mutex);
                peer->Got.push_back({message->topic,
                                     std::string(static_cast<const char*>(message->payload),
                                                 static_cast<size_t>(message->payloadlen)),
                                     message->retain});
            });
        Ok = mosquitto_connect(Client, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS &&
             mosquitto_loop_start(Client) == MOSQ_ERR_SUCCESS &&
             WaitFor([this] { return Connacked.load(); }) && ConnectCode == 0;
    }
    ~TMqttPeer()
    {
        mosquitto_disconnect(Client);
        mosquitto_loop_stop(Client, true);
        mosquitto_destroy(Client);
    }
    TMqttPeer(const TMqttPeer&) = delete;
    TMqttPeer& operator=(const TMqttPeer&) = delete;

    // Publishes without waiting; false when the library refused.
    bool Publish(const std::string& topic, std::string_view payload, int qos = 1, bool retain = false)
    {
        const bool taken = mosquitto_publish_v5(Client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                                payload.data(), qos, retain, nullptr) == MOSQ_ERR_SUCCESS;
        Published += taken ? 1 : 0;
        return taken;
    }
    // Waits until the broker has taken everything published so far.
    bool AllTaken() { return WaitFor([this] { return Acked.load() >= Published; }, std::chrono::seconds(120)); }
    long AckedCount() const { return Acked.load(); }

    bool Subscribe(const std::string& filter, int qos = 1)
    {
        const long before = Subacks;
        return mosquitto_subscribe(Client, nullptr, filter.c_str(), qos) == MOSQ_ERR_SUCCESS &&
               WaitFor([&] { return Subacks.load() > before; });
    }

    std::vector<TMessage> Messages()
    {
        std::lock_guard lock(Mutex);
        return Got;
    }
    size_t MessageCount()
    {
        std::lock_guard lock(Mutex);
        return Got.size();
    }

    bool Ok = false;

private:
    mosquitto* Client = nullptr;
    std::atomic<bool> Connacked{false};
    std::atomic<int> ConnectCode{-1};
    std::atomic<long> Acked{0};
    std::atomic<long> Subacks{0};
    std::atomic<long> Published{0};
    std::mutex Mutex;
    std::vector<TMessage> Got;
};

} // namespace MqttTest
