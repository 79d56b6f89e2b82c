// MQTT ingest into the file recorder against a bare libmosquitto subscriber that only counts.
//
//   cmake --build build --target bench_mqtt && ./build/bench/bench_mqtt [runs [messages]]
//
// A broker (the mosquitto program) runs on 127.0.0.1 and a free port. One run is one side taking
// N messages "#5F<n>;" at QoS 1 (flow-controlled by the broker, so the figure is throughput).
// The side subscribes, then holds back (Orvento's interface as it does for a busy recorder, the
// bare subscriber with its network thread stopped) while three publishers send the messages,
// which the broker queues; then it takes them as fast as it can. So the publishers' pace is not
// the limit. Orvento's side is an MQTT interface whose values go to a file recorder on channel
// 5; the bare side is a libmosquitto subscriber on its own network thread that counts the
// messages. The rate is N divided by the time from the first to the last message taken. The two
// sides run interleaved (the first side alternates each round), default 7 rounds of 100000
// messages; the comparison takes the medians of the scored runs. A run that ended no later than
// the publishers got their last acknowledgement was limited by the publishers' own rate, not by
// the subscriber: it is reported as such and not scored.
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchComparison.h"
#include "BenchMachine.h"
#include "BenchWorld.h"
#include "common/uConvert.h"
#include "formula/UInterpreter.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxFileRec.h"
#include "interfaces/MqttBroker.h"
#include "interfaces/uConnection.h"
#include "interfaces/uMqttClient.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"
#include "protocol/uValueBacklog.h"

namespace {

using TClock = std::chrono::steady_clock;
constexpr const char* Topic = "orvento/geraet/1";

// Counts the texts reaching channel 5 beside the recorder, on the reader thread under the
// decoder lock.
class TCountingProbe : public TIxElementBase {
public:
    TCountingProbe()
    {
        InputKind = 1;
        SourceValid = true;
        Channels.Add(5);
    }
    // Every number reaching channel 5, as the recorder's formula "#5" takes it.
    void NumberArrived() override
    {
        if (Count == 0)
            First = TClock::now();
        Last = TClock::now();
        Received.store(++Count, std::memory_order_release);
    }
    long Count = 0;
    std::atomic<long> Received{0};
    TClock::time_point First, Last;
};

// One run's outcome.
struct TRun {
    double Rate = 0;             // messages per second, first to last taken
    long Taken = 0;              // messages the side took
    bool PublisherLimited = false;
};

double Seconds(TClock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// Publishes the run's messages from a fresh peer; the time the broker acknowledged the last.
TClock::time_point PublishAll(int port, long count)
{
    constexpr long Publishers = 3;
    std::vector<std::thread> publishers;
    for (long first = 1; first <= Publishers; ++first)
        publishers.emplace_back([port, count, first] {
            MqttTest::TMqttPeer publisher(port);
            for (long n = first; n <= count; n += Publishers)
                publisher.Publish(Topic, "#5F" + std::to_string(n) + ";", 1);
            publisher.AllTaken();
        });
    for (std::thread& publisher : publishers)
        publisher.join();
    return TClock::now();
}

// Waits until count were taken or nothing came for two seconds; lets the GUI thread's work run
// (the recorder writes on the connection's tick).
template <class Taken>
void WaitForAll(Taken taken, long count)
{
    long seen = -1;
    auto progress = TClock::now();
    auto tick = TClock::now();
    while (taken() < count) {
        if (taken() != seen) {
            seen = taken();
            progress = TClock::now();
        } else if (TClock::now() - progress > std::chrono::seconds(2)) {
            return;
        }
        if (TClock::now() - tick > std::chrono::milliseconds(10)) {
            Connection->AliveTick();
            tick = TClock::now();
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TRun RunOrvento(int port, long count, TIxFileRec& recorder)
{
    TCountingProbe* probe = new TCountingProbe();
    {
        TDecoderLock lock(probe);
        Terminal->AddDependant(5, probe);
    }
    auto* client = new TMqttClient();
    client->BrokerPort = std::to_string(port);
    client->Qos = 1;
    client->Connect();
    while (client->ConnectPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TRun run;
    if (!client->Connected) {
        std::fprintf(stderr, "connect failed: %s\n", client->GetFailureReason().c_str());
        client->Destroy();
        return run;
    }
    recorder.ResetValue(); // each run starts the file anew
    recorder.StreamStart();
    client->Start();
    // Held back while the messages are published, as a busy recorder holds it back: the broker
    // queues them; then the interface takes them as fast as it can.
    TValueBacklog::Add(TValueBacklog::SoftLimit);
    const TClock::time_point published = PublishAll(port, count);
    TValueBacklog::Remove(TValueBacklog::SoftLimit);
    WaitForAll([probe] { return probe->Received.load(std::memory_order_acquire); }, count);
    recorder.StreamStop();
    client->Destroy();
    {
        TDecoderLock lock(probe);
        run.Taken = probe->Count;
        if (run.Taken > 1)
            run.Rate = static_cast<double>(run.Taken - 1) / Seconds(probe->Last - probe->First);
        run.PublisherLimited = probe->Last <= published;
    }
    Terminal->RemoveDependant(probe);
    probe->Destroy();
    return run;
}

// The bare subscriber: counts on the library's own thread.
TRun RunBare(int port, long count)
{
    struct TCounter {
        std::atomic<long> Count{0};
        std::atomic<bool> Subscribed{false};
        TClock::time_point First, Last;
    } counter;
    mosquitto* client = mosquitto_new(nullptr, true, &counter);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_subscribe_v5_callback_set(client, [](mosquitto*, void* self, int, int, const int*, const mosquitto_property*) {
        static_cast<TCounter*>(self)->Subscribed = true;
    });
    mosquitto_message_v5_callback_set(client, [](mosquitto*, void* self, const mosquitto_message*, const mosquitto_property*) {
        auto* c = static_cast<TCounter*>(self);
        const auto now = TClock::now();
        if (c->Count.load(std::memory_order_relaxed) == 0)
            c->First = now;
        c->Last = now;
        c->Count.fetch_add(1, std::memory_order_release);
    });
    TRun run;
    if (mosquitto_connect(client, "127.0.0.1", port, TMqttClient::KeepAliveS) != MOSQ_ERR_SUCCESS ||
        mosquitto_subscribe_v5(client, nullptr, "orvento/geraet/#", 1, 0, nullptr) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(client);
        return run;
    }
    MqttTest::WaitFor([&] { return counter.Subscribed.load(); });
    // Its network thread stopped while the messages are published: the broker queues them; then
    // it takes them as fast as it can.
    mosquitto_loop_stop(client, true);
    const TClock::time_point published = PublishAll(port, count);
    mosquitto_loop_start(client);
    WaitForAll([&] { return counter.Count.load(std::memory_order_acquire); }, count);
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
    run.Taken = counter.Count;
    if (run.Taken > 1)
        run.Rate = static_cast<double>(run.Taken - 1) / Seconds(counter.Last - counter.First);
    run.PublisherLimited = counter.Last <= published;
    return run;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const char* side, int round, const TRun& run, long count)
{
    std::printf("%-8s round %d: %9.0f messages/s, %ld of %ld taken%s\n", side, round, run.Rate, run.Taken, count,
                run.PublisherLimited ? " (publisher's rate was the limit: not scored)" : "");
    std::fflush(stdout);
}

long LinesIn(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<long>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Flags meant for the Google Benchmark programs (scripts/bench.sh passes them to all) are
    // passed over.
    std::vector<std::string> numbers;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            numbers.emplace_back(argv[i]);
    const int rounds = numbers.size() > 0 ? std::max(5, std::atoi(numbers[0].c_str())) : 7;
    const long count = numbers.size() > 1 ? std::max(1000L, std::atol(numbers[1].c_str())) : 100000;

    MqttTest::TMqttBroker broker;
    if (!broker.Start()) {
        std::fprintf(stderr, "bench_mqtt: the broker %s did not start\n%s", MqttTest::BrokerProgram().c_str(),
                     broker.Log().c_str());
        return 1;
    }
    TBenchWorld world(640, 480);
    QTemporaryDir folder;
    ProjectFolder = folder.path().toStdString() + "/";
    auto* recorder = new TIxFileRec(InstrumentSheet);
    recorder->SetSource("#5");
    recorder->SetRecFileName("mqtt.dat");
    BuildDependencies();
    RebuildRefreshList();

    std::printf("MQTT ingest at QoS 1, %ld messages per run, %d rounds; load %s at the start\n", count, rounds,
                LoadAverage().c_str());
    std::vector<double> ours, bare;
    long lostOurs = 0, lostBare = 0, recordedShort = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            if ((side + round) % 2 == 0) {
                const TRun run = RunOrvento(broker.Port, count, *recorder);
                Report("Orvento", round, run, count);
                lostOurs += count - run.Taken;
                // The recorder's file holds its head line and one line per value.
                if (LinesIn(recorder->RecordingPath()) != run.Taken + 1)
                    ++recordedShort;
                if (!run.PublisherLimited && run.Taken == count)
                    ours.push_back(run.Rate);
            } else {
                const TRun run = RunBare(broker.Port, count);
                Report("bare", round, run, count);
                lostBare += count - run.Taken;
                if (!run.PublisherLimited && run.Taken == count)
                    bare.push_back(run.Rate);
            }
        }
    }
    std::printf("lost: Orvento %ld, bare %ld; runs whose file missed lines: %ld; load %s at the end\n", lostOurs,
                lostBare, recordedShort, LoadAverage().c_str());
    if (ours.size() < 5 || bare.size() < 5) {
        std::printf("goal mqtt ingest: not scored, only %zu and %zu runs were limited by the subscriber "
                    "(at least 5 each needed)\n",
                    ours.size(), bare.size());
    } else {
        TComparison c;
        c.Name = "mqtt ingest QoS 1 into the file recorder";
        c.Ours = Median(ours);
        c.Other = "bare libmosquitto subscriber";
        c.Theirs = Median(bare);
        c.Unit = "messages/s";
        c.Goal = 0.95;
        c.LowerIsBetter = false;
        c.Runs = static_cast<int>(std::min(ours.size(), bare.size()));
        PrintComparison(c);
    }
    recorder->Destroy();
    TIxPort::FreeAll();
    broker.Stop();
    return 0;
}
