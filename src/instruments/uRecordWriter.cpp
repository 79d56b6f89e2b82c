#include "instruments/uRecordWriter.h"

#include <chrono>

#include "common/uThreadName.h"

TRecordWriter::TRecordWriter(TRound round)
    : Round(std::move(round))
    , Thread([this] { Run(); })
{
}

TRecordWriter::~TRecordWriter()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Quit = true;
    }
    Changed.notify_all();
    Thread.join();
}

void TRecordWriter::Wake()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Woken = true;
    }
    Changed.notify_all();
}

void TRecordWriter::WaitRound()
{
    std::unique_lock<std::mutex> lock(Lock);
    const uint64_t wanted = ++Asked;
    Woken = true;
    Changed.notify_all();
    Changed.wait(lock, [&] { return Finished >= wanted; });
}

void TRecordWriter::Run()
{
    NameThisThread("rec writer");
    bool waiting = false; // lines wait for room
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
        const auto woken = [this] { return Woken || Quit; };
        if (waiting)
            Changed.wait_for(lock, std::chrono::milliseconds(RetryMs), woken);
        else
            Changed.wait(lock, woken);
        // The round gathers what arrives meanwhile, so a stream of values costs a round per
        // GatherMs, not one per value; the end and a caller waiting for a round cut it short.
        Changed.wait_for(lock, std::chrono::milliseconds(GatherMs), [this] { return Quit || Asked != Finished; });
        const bool last = Quit;
        const uint64_t serving = Asked;
        Woken = false;
        lock.unlock();
        waiting = Round();
        lock.lock();
        Finished = serving;
        Changed.notify_all();
        if (last)
            return;
    }
}
