#pragma once
// Signals that a poll can wait for beside other descriptors: the wake of an interface thread
// and the stop request that every blocking wait of it watches.
#include <atomic>

// An eventfd: Give makes it readable until Take. Without a descriptor left for it, Fd is -1
// and waits look again in short slices. Any thread.
class TSignal {
public:
    TSignal();
    ~TSignal();
    TSignal(const TSignal&) = delete;
    TSignal& operator=(const TSignal&) = delete;

    void Give();
    void Take();
    int Fd() const { return Handle; }

private:
    int Handle = -1;
};

// A request to stop: once given it stays (its descriptor stays readable). Any thread.
class TStopSignal {
public:
    void Request();
    bool Requested() const { return Flag.load(); }
    int Fd() const { return Readable.Fd(); }
    // Waits up to ms (negative: no limit) or until the stop is requested; true when it is.
    bool WaitFor(int ms) const;
    // Waits up to ms (negative: no limit) until fd is readable or the stop is requested; true
    // when fd is readable.
    bool WaitForReadable(int fd, int ms) const;

    // The longest a wait sleeps between two looks when a descriptor is missing.
    static constexpr int SliceMs = 10;

private:
    std::atomic<bool> Flag{false};
    TSignal Readable;
};

// poll on the entries for at most ms (negative: no limit), again with the time that is left
// after a signal interrupted it; poll's result, with errno set on failure. Any thread.
struct pollfd;
int PollWithin(pollfd* entries, unsigned long count, int ms);
