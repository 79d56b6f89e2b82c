#pragma once
// TRecordWriter: the thread on which a recorder writes its file while it records, so the window
// never formats or writes a line. It runs a round (take what the readers queued, write the
// lines) shortly after it is woken, again every RetryMs while lines wait for room on a full
// disk, and a last one when it ends.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TRecordWriter {
public:
    // One round of writing; true while lines wait for room.
    using TRound = std::function<bool()>;

    // Starts the thread, which waits for the first wake.
    explicit TRecordWriter(TRound round);
    // Runs a last round, then ends the thread and waits for it.
    ~TRecordWriter();
    TRecordWriter(const TRecordWriter&) = delete;
    TRecordWriter& operator=(const TRecordWriter&) = delete;

    // Any thread, never waits for a round: a round follows soon.
    void Wake();
    // Not on the writer's thread: runs a round that starts after this call and waits until it
    // has ended.
    void WaitRound();

    // How often lines that found no room are tried again.
    static inline int RetryMs = 400;
    // How long a round, once woken, waits for more values before it takes them.
    static constexpr int GatherMs = 10;

private:
    void Run();

    const TRound Round;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Woken = false;     // under Lock
    bool Quit = false;      // under Lock
    uint64_t Asked = 0;     // under Lock: rounds asked for by WaitRound
    uint64_t Finished = 0;  // under Lock: the Asked count the last finished round served
    std::thread Thread; // last: started once everything above exists
};
