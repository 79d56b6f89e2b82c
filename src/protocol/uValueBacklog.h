#pragma once
// The values that reached the recorders and are not written yet, counted across all of them:
// the reader threads add what they queue, the recorders' writers take away what they wrote.
// At SoftLimit the interfaces that can hold their device back (a serial line, a TCP stream)
// stop reading until the writers are below it again, so the device or the kernel keeps the
// data instead of the program dropping it; at HardLimit a recorder drops what still arrives and
// counts it, which only an interface without flow control (UDP) can bring about. Any thread.
#include <atomic>
#include <cstdint>

class TValueBacklog {
public:
    static void Add(int64_t values) { Count.fetch_add(values, std::memory_order_relaxed); }
    static void Remove(int64_t values) { Count.fetch_sub(values, std::memory_order_relaxed); }
    static int64_t Waiting() { return Count.load(std::memory_order_relaxed); }
    // True while the stream interfaces should not read.
    static bool HoldReading() { return Waiting() >= SoftLimit.load(std::memory_order_relaxed); }
    // True while a recorder drops what arrives.
    static bool Full() { return Waiting() >= HardLimit.load(std::memory_order_relaxed); }

    // About a million values (16 MiB of lines) wait before the readers pause; twice that before
    // values are dropped, which leaves room for the read a stream interface had begun (64 KiB
    // holds at most 13 108 commands). Tests set less.
    static inline std::atomic<int64_t> SoftLimit{1 << 20};
    static inline std::atomic<int64_t> HardLimit{2 << 20};

private:
    static inline std::atomic<int64_t> Count{0};
};
