// The simulator program as a TCP server on 127.0.0.1, with the test's own clients: the values
// and the flood arrive whole and in order, a client's commands are printed, one client at a
// time where the newest wins, and a client that stops reading neither stalls the simulator nor
// ever gets a part of a command.
#include <gtest/gtest.h>
#include <regex>

#include "SimTestSupport.h"

namespace {

using SimTest::TLoopbackTcpClient;
using SimTest::TSimProcess;
using SimTest::Words;
using namespace std::chrono_literals;

// The simulator serving TCP on a free port of 127.0.0.1 with the further arguments; the port,
// or 0 when it did not say it listens.
int StartTcpSim(TSimProcess& sim, std::initializer_list<std::string> arguments)
{
    const int port = SimTest::FreeTcpPort();
    QStringList words = Words({"--tcp", std::to_string(port)});
    words << Words(arguments);
    if (!sim.Start(words))
        return 0;
    const std::string first = sim.WaitForLine([](const std::string&) { return true; }, 10s);
    EXPECT_EQ(first, "TCP 127.0.0.1:" + std::to_string(port)) << sim.ErrorText();
    return first.empty() ? 0 : port;
}

// The numbers of a stream of "#<channel>F<n>;" commands; fails the test at anything else (a
// part of a command, a stray byte).
std::vector<long> Numbers(const std::string& stream, int channel)
{
    const std::regex command("#" + std::to_string(channel) + R"(F(\d+);)");
    std::vector<long> numbers;
    auto at = stream.cbegin();
    for (std::smatch match; std::regex_search(at, stream.cend(), match, command,
                                              std::regex_constants::match_continuous);
         at = match[0].second)
        numbers.push_back(std::stol(match[1].str()));
    EXPECT_EQ(at, stream.cend()) << "not a whole command at byte " << (at - stream.cbegin())
                                 << ": " << std::string(at, std::min(stream.cend(), at + 40));
    return numbers;
}

bool Printed(TSimProcess& sim, const std::string& command)
{
    static const std::regex stamped(R"(\d\d:\d\d:\d\d\.\d\d\d (.*))");
    return !sim.WaitForLine([&](const std::string& line) {
                   std::smatch match;
                   return std::regex_match(line, match, stamped) && match[1] == command;
               }).empty();
}

void StopAndExpectACleanEnd(TSimProcess& sim)
{
    sim.Signal(SIGTERM);
    ASSERT_TRUE(sim.WaitForExit(10000));
    EXPECT_TRUE(sim.ExitedNormally());
    EXPECT_EQ(sim.ExitCode(), 0) << sim.ErrorText();
}

TEST(SimTcpTest, AClientGetsTheValuesWholeAndInOrderAndWhatItSendsIsPrintedAndAnswered)
{
    TSimProcess sim;
    const int port = StartTcpSim(sim, {"--echo", "counter@7", "rate=200"});
    ASSERT_NE(port, 0);
    TLoopbackTcpClient client(port);
    ASSERT_TRUE(client.Connected);
    ASSERT_TRUE(client.ReadUntil("#7F"));
    const size_t first = client.Got.find("#7F");
    EXPECT_EQ(first, 0u) << "bytes before the first command: " << client.Got;
    // Twenty values after the first whole one; everything up to the last ";" is whole commands.
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            client.ReadUntil(";", 100ms, client.Got.size());
            return std::count(client.Got.begin(), client.Got.end(), ';') >= 21;
        },
        10s));
    const std::vector<long> numbers =
        Numbers(client.Got.substr(0, client.Got.rfind(';') + 1), 7);
    ASSERT_GE(numbers.size(), 21u);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "at value " << i;

    ASSERT_TRUE(client.Write("#13F1;"));
    EXPECT_TRUE(Printed(sim, "#13F1;"));
    EXPECT_TRUE(client.ReadUntil("#0SEmpfangen: #13F1\\n;"));
    StopAndExpectACleanEnd(sim);
}

TEST(SimTcpTest, AFloodWaitsForAClientSendsItEveryValueInOrderAndEndsWhenItLeaves)
{
    constexpr long Count = 100000;
    TSimProcess sim;
    const int port = StartTcpSim(sim, {"--flood", std::to_string(Count), "--channel", "3"});
    ASSERT_NE(port, 0);
    TLoopbackTcpClient client(port);
    ASSERT_TRUE(client.Connected);
    ASSERT_TRUE(client.ReadUntil("#3F" + std::to_string(Count) + ";", 60s));
    const std::vector<long> numbers = Numbers(client.Got, 3);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(Count));
    for (long i = 0; i < Count; ++i)
        ASSERT_EQ(numbers[static_cast<size_t>(i)], i + 1) << "at value " << i;
    EXPECT_FALSE(sim.WaitForLine([](const std::string& line) {
                        return line.rfind("flood: sent 100000 values #3F1; to #3F100000; in ", 0) == 0;
                    }).empty());
    // The connection stays open for the client to read the last values: the client ends it.
    client.Close();
    ASSERT_TRUE(sim.WaitForExit(10000));
    EXPECT_EQ(sim.ExitCode(), 0) << sim.ErrorText();
}

// The first whole value in a client's stream.
long FirstValue(TLoopbackTcpClient& client)
{
    EXPECT_TRUE(client.ReadUntil(";"));
    const std::vector<long> numbers = Numbers(client.Got.substr(0, client.Got.find(';') + 1), 7);
    return numbers.empty() ? -1 : numbers.front();
}

// The newest client gets the values and the older one's connection is closed; a client that
// leaves, by an orderly close or a reset, makes way for the next, which gets current values:
// none was kept for it meanwhile.
TEST(SimTcpTest, TheNewestClientWinsAndALeavingClientMakesWayForTheNext)
{
    TSimProcess sim;
    const int port = StartTcpSim(sim, {"counter@7", "rate=200"});
    ASSERT_NE(port, 0);
    TLoopbackTcpClient old(port);
    ASSERT_TRUE(old.ReadUntil("#7F"));
    TLoopbackTcpClient newest(port);
    ASSERT_TRUE(newest.ReadUntil("#7F"));
    EXPECT_TRUE(old.ReadUntilClosed()) << "the older connection stayed open";

    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        TLoopbackTcpClient leaving(port);
        const long seen = FirstValue(leaving);
        reset ? leaving.Reset() : leaving.Close();
        // Half a second without a client: about 100 values go nowhere.
        const auto later = std::chrono::steady_clock::now() + 500ms;
        e2e::WaitUntil([&] { return std::chrono::steady_clock::now() >= later; }, 1s);
        TLoopbackTcpClient next(port);
        EXPECT_GT(FirstValue(next), seen + 50) << "values were kept while nobody was connected";
    }
    StopAndExpectACleanEnd(sim);
}

// A client that does not read for a while: the simulator goes on (it prints what the client
// sends meanwhile) and what the client reads afterwards is whole commands only, the ones that
// did not fit dropped whole.
TEST(SimTcpTest, AClientThatStopsReadingNeverStallsTheSimulatorNorGetsAPartOfACommand)
{
    TSimProcess sim;
    const int port = StartTcpSim(sim, {"counter@7", "rate=20000"});
    ASSERT_NE(port, 0);
    TLoopbackTcpClient client(port, 4096);
    ASSERT_TRUE(client.Connected);
    // Long enough for the connection's buffers and the simulator's queue to fill many times over.
    const auto resume = std::chrono::steady_clock::now() + 2s;
    e2e::WaitUntil([&] { return std::chrono::steady_clock::now() >= resume; }, 3s);
    ASSERT_TRUE(client.Write("#13F1;"));
    EXPECT_TRUE(Printed(sim, "#13F1;")) << "the simulator stalled";

    // Reading again: half a megabyte of values goes by.
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            client.ReadUntil(";", 100ms, client.Got.size());
            return client.Got.size() > 500000;
        },
        30s));
    const std::vector<long> numbers = Numbers(client.Got.substr(0, client.Got.rfind(';') + 1), 7);
    ASSERT_GT(numbers.size(), 1000u);
    size_t gaps = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        ASSERT_GT(numbers[i], numbers[i - 1]) << "at value " << i;
        gaps += numbers[i] != numbers[i - 1] + 1;
    }
    EXPECT_GT(gaps, 0u) << "nothing was dropped: the client never held the simulator up";
    StopAndExpectACleanEnd(sim);
}

} // namespace
