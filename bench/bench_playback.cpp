// Playing recordings back. Not Google Benchmark registrations: each measurement is a whole
// playback on the playback interface's own thread, timed by the wall clock, repeated and
// taken as the median; the flags scripts/bench.sh passes are accepted and ignored.
//   playback at "max": a table recording of 1 000 000 lines (one value a line, over channels
//     1 to 4) played into four time charts (sampling every 0,2 s of the recording) and a
//     table recorder while connected, against a bare loop that reads the same file line by
//     line and hands each value to the decoder with the same instruments streaming; goal: at
//     least 0.8 of the bare loop's rate, with the memory flat (the growth of the resident set
//     after the first playback is reported).
//   jump: the middle of a 1 GB recording, once indexed, through the player's jump until every
//     channel has its value of that time; goal under 200 ms. The file is made in a temporary
//     folder; the measurement is skipped, with a message, when less than 2 GB are free.
// Run: scripts/bench.sh, or build/bench/bench_playback
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/statvfs.h>
#include <vector>

#include "BenchComparison.h"
#include "BenchMachine.h"
#include "BenchWorld.h"
#include "common/uConvert.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxTimeChart.h"
#include "interfaces/uConnection.h"
#include "interfaces/uPlayback.h"
#include "protocol/uTerminal.h"

namespace {
constexpr int Lines = 1000000;
constexpr int Runs = 5;
constexpr int64_t BigFile = int64_t(1) << 30;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// A sparse table recording: one value a line, over the four columns in turn, 10 ms apart.
void WriteTable(const std::string& path, int64_t lines)
{
    std::ofstream out(path, std::ios::binary);
    out << "Zeit [s];#1;#2;#3;#4\r\n";
    std::string line;
    for (int64_t i = 0; i < lines; ++i) {
        line.clear();
        const int64_t ms = i * 10;
        line += std::to_string(ms / 1000) + "," + std::to_string(1000 + ms % 1000).substr(1);
        const int column = static_cast<int>(i % 4);
        for (int c = 0; c < 4; ++c) {
            line += ';';
            if (c == column)
                line += std::to_string(20 + c) + "," + std::to_string(i % 97);
        }
        line += "\r\n";
        out << line;
    }
}

// The bare loop: the file read line by line, each value handed to the decoder, the
// instruments streaming as while connected (the recorder records what is decoded).
double BareLoop(const std::string& path)
{
    Connection->StartStreams();
    QElapsedTimer timer;
    timer.start();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line); // the header
    char command[256];
    while (std::getline(in, line)) {
        size_t start = line.find(';');
        for (int c = 1; c <= 4 && start != std::string::npos; ++c) {
            const size_t end = line.find_first_of(";\r", start + 1);
            const size_t length = (end == std::string::npos ? line.size() : end) - start - 1;
            if (length > 0) {
                const int n = std::snprintf(command, sizeof command, "#%dF%.*s;", c, static_cast<int>(length),
                                            line.data() + start + 1);
                TDecoderLock lock(*Terminal, &line);
                Terminal->Decode(std::string_view(command, static_cast<size_t>(n)));
            }
            start = end;
        }
    }
    Connection->StopStreams(); // the recorder writes what it holds
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// One playback at "max" while connected: seconds until its end.
double PlayOnce(const std::string& path)
{
    auto* playback = new TPlayback();
    playback->FileName = path;
    playback->Speed = TPlaybackSchedule::MaxSpeed;
    Connection->Connect();
    while (!Connection->Connected)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer timer;
    timer.start();
    while (!playback->State().Ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    Connection->Disconnect();
    playback->Destroy();
    return seconds;
}

void MeasureMax(const QTemporaryDir& folder)
{
    const std::string path = folder.filePath(QStringLiteral("million.csv")).toStdString();
    WriteTable(path, Lines);
    std::vector<TIxTimeChart*> charts;
    for (int c = 1; c <= 4; ++c) {
        charts.push_back(TIxTimeChart::CreateOnSheet());
        charts.back()->SetSource("#" + std::to_string(c));
    }
    auto* table = TIxTableRec::CreateOnSheet();
    for (int c = 0; c < 4; ++c)
        table->SetColumnSource(c, "#" + std::to_string(c + 1));
    table->SetSparse(true);
    table->SetRecFileName(folder.filePath(QStringLiteral("again.csv")).toStdString());
    BuildDependencies();
    RebuildRefreshList();

    std::vector<double> bare, played;
    long before = 0;
    long most = 0;
    for (int run = 0; run < Runs; ++run) {
        bare.push_back(BareLoop(path));
        played.push_back(PlayOnce(path));
        // From the first playback on: what the program keeps anyway (the curves' storage, the
        // lists' capacity) is there by then.
        if (run == 0)
            before = most = ResidentKilobytes();
        most = std::max(most, ResidentKilobytes());
        for (TIxTimeChart* chart : charts)
            chart->ResetValue(); // the curves of one run, not of all
    }
    TComparison c;
    c.Name = "playback at max, 1000000 lines into 4 charts and a recorder";
    c.Ours = Lines / Median(played);
    c.Other = "bare read and decode";
    c.Theirs = Lines / Median(bare);
    c.Unit = "lines/s";
    c.Goal = 0.8;
    c.LowerIsBetter = false;
    c.Runs = Runs;
    PrintComparison(c);
    std::printf("goal playback memory: resident set grew by %.1f MB over %d more playbacks of a %.0f MB file "
                "(goal: flat); load %s\n",
                (most - before) / 1024.0, Runs - 1, static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / 1e6,
                LoadAverage().c_str());
    std::fflush(stdout);
    for (TIxTimeChart* chart : charts)
        chart->Destroy();
    table->Destroy();
}

void MeasureJump(const QTemporaryDir& folder)
{
    struct statvfs disk {};
    if (statvfs(folder.path().toLocal8Bit().constData(), &disk) != 0 ||
        static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) < 2 * BigFile) {
        std::printf("goal playback jump in 1 GB: skipped, less than 2 GB free in %s\n",
                    folder.path().toLocal8Bit().constData());
        return;
    }
    const std::string path = folder.filePath(QStringLiteral("big.csv")).toStdString();
    // About 26 bytes a line.
    WriteTable(path, BigFile / 26);
    auto* playback = new TPlayback();
    playback->FileName = path;
    QElapsedTimer indexing;
    indexing.start();
    Connection->Connect();
    while (!Connection->Connected && !playback->GetFailureReason().size())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double indexSeconds = static_cast<double>(indexing.nsecsElapsed()) / 1e9;
    playback->PlayPause(false);
    std::vector<double> jumps;
    const double total = playback->State().DurationMs / 1000.0;
    for (int run = 0; run < 2 * Runs + 1; ++run) {
        const int64_t done = playback->State().Jumps;
        QElapsedTimer timer;
        timer.start();
        playback->JumpTo(total * (run % 2 ? 0.5 : 0.49));
        while (playback->State().Jumps == done)
            QThread::usleep(100);
        jumps.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double median = Median(jumps);
    std::printf("goal playback jump to the middle of a 1 GB recording: %.1f ms (goal < 200 ms: %s); "
                "indexed in %.1f s, median of %zu jumps, load %s\n",
                median, median < 200 ? "met" : "missed", indexSeconds, jumps.size(), LoadAverage().c_str());
    std::fflush(stdout);
    Connection->Disconnect();
    playback->Destroy();
}
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TBenchWorld world(1200, 800);
    QTemporaryDir folder;
    MeasureMax(folder);
    MeasureJump(folder);
    return 0;
}
