#pragma once
// The thread of one connected interface. Every kind of interface (serial port, UDP receive,
// UDP send, TCP client, and kinds without a transport such as the playback of recorded files)
// runs its connect, its receiving, the writing of its bounded send queue and its stop on a
// thread of its own, so the window never waits for a device. A kind supplies a TTransport:
// open and close, the descriptor to wait on (or none), the longest wait between two steps, and
// a step that reads and writes what is ready. TInterfaceThread owns the transport and runs it.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "interfaces/uSignal.h"

// Shows a message to the user on an interface thread's behalf and calls closed (from any
// thread, once) when the user has dismissed it. Must return at once; the caller waits for
// closed.
using TMessagePresenter =
    std::function<void(const std::string& text, std::function<void()> closed)>;

// Outgoing commands waiting for the interface thread, at most MaxBytes of them. A command that
// does not fit whole is refused whole, so a device that stops reading loses whole commands,
// never a part of one.
class TSendQueue {
public:
    explicit TSendQueue(size_t maxBytes) : MaxBytes(maxBytes) {}

    // The commands of one hand-over, in order: Bytes holds them back to back, Ends[i] is where
    // command i ends in Bytes.
    struct TBatch {
        std::string Bytes;
        std::vector<size_t> Ends;
        void Clear()
        {
            Bytes.clear();
            Ends.clear();
        }
    };

    // GUI thread: appends the command if it fits whole; false when it was refused.
    bool Push(std::string_view command);
    // Interface thread: takes every queued command (into an emptied batch).
    void TakeAll(TBatch& batch);
    // Any thread.
    bool Empty() const;

private:
    const size_t MaxBytes;
    mutable std::mutex Mutex;
    TBatch Queued; // under Mutex
};

class TInterfaceThread;

// What a kind of interface supplies to its thread. Every operation runs on the interface
// thread; the transport is created on the GUI thread and handed over before the thread starts.
class TTransport {
public:
    virtual ~TTransport() = default;

    struct TReady {
        bool Readable = false; // data, a hang-up or an error on WaitHandle: the step's read tells
        bool HungUp = false;   // of these a hang-up or an error
        bool Writable = false; // WaitHandle takes bytes (asked only while the step wants to write)
    };
    enum class TOutcome { Fine, Failed, Lost };
    struct TStepResult {
        TOutcome Outcome = TOutcome::Fine;
        int Error = 0; // the kind's error code when not Fine
    };

    // Opens the transport: resolves names, opens, sets up, lets the device settle. Every wait
    // in it watches thread.StopRequest(). Returns why it failed for the user, empty when open.
    virtual std::string Open(TInterfaceThread& thread) = 0;
    // Closes what Open opened, also after a failed Open.
    virtual void Close() = 0;
    // The descriptor the loop waits on for reading (and for writing while WantsWrite or the
    // send queue holds commands); -1 for none.
    virtual int WaitHandle() const { return -1; }
    // The longest wait between two steps in ms; negative for none.
    virtual int TimeoutMs() const { return -1; }
    // Holds bytes that the descriptor has not taken yet.
    virtual bool WantsWrite() const { return false; }
    // The device waits when the transport does not read (a stream with flow control): while
    // the recorders' backlog is full (TValueBacklog::HoldReading) the loop does not ask the
    // descriptor for data, so the kernel and the device hold it back instead of the program
    // dropping it. A hang-up is still noticed.
    virtual bool CanHoldBack() const { return false; }
    // Reads what is ready and writes what the send queue holds. Called after every wait: also
    // when the wait timed out or was woken, with nothing ready. Failed: this step failed (the
    // loop pauses, and a failure that persists makes the interface lost); Lost: the transport
    // is gone for good.
    virtual TStepResult Step(const TReady& ready, TInterfaceThread& thread) = 0;
    // After a stop request: writes what is still queued, as far as the transport takes it
    // without waiting, so that the last commands sent before a disconnect go out.
    virtual void Drain(TInterfaceThread& /*thread*/) {}
    // The first failure of a run of failed steps (lost false), and the loss (lost true).
    virtual void Report(int /*error*/, bool /*lost*/, TInterfaceThread& /*thread*/) {}
};

// Runs one transport on a thread of its own: opens it at once, waits for Start, then waits on
// the transport's descriptor, the send queue and the stop request and steps the transport,
// until it is stopped or lost; closes it at the end. Joined when deleted.
class TInterfaceThread {
public:
    // Called on the interface thread when the open has ended (Phase is Open or Failed) and when
    // the transport is lost; it must not block (it posts to the GUI thread).
    using TChanged = std::function<void()>;

    // GUI thread: starts the thread, named name (at most 15 characters are kept), which opens
    // the transport at once.
    TInterfaceThread(std::string name, std::unique_ptr<TTransport> transport, TChanged changed = {});
    ~TInterfaceThread(); // GUI thread: Stop, then wait until the thread has ended
    TInterfaceThread(const TInterfaceThread&) = delete;
    TInterfaceThread& operator=(const TInterfaceThread&) = delete;

    enum class TPhase { Opening, Open, Failed };
    // Any thread.
    TPhase Phase() const { return OpenPhase.load(); }
    // Why the open failed; GUI thread, once Phase is Failed.
    const std::string& OpenFailure() const { return OpenFailureText; }

    // GUI thread: the open transport begins to receive and send.
    void Start();
    // Any thread: every wait of the thread ends at once; the thread drains its send queue
    // as far as that goes without waiting, closes the transport and ends.
    void Stop();
    // GUI thread: queues the command if it fits whole; false when it was dropped.
    bool Queue(std::string_view command);
    // Any thread: the thread's wait ends and it steps once more (a transport without a
    // descriptor has news from the window).
    void Nudge() { Wake->Give(); }

    // Any thread: the transport is gone (lost, or failed for ErrorPersistMs); LostError is the
    // last error.
    bool Lost() const { return LostFlag.load(); }
    int LostError() const { return LostCode.load(); }
    // Failed steps so far (read from any thread).
    long FailedSteps() const { return FailureCount.load(); }

    // For the transport, on the interface thread.
    bool Stopping() const { return StopRequest().Requested(); }
    const TStopSignal& StopRequest() const { return StopState; }
    TSendQueue& Outgoing() { return Queued; }
    // Shows text through presenter and waits until the user has closed it or the thread is
    // asked to stop.
    void ShowAndWait(const TMessagePresenter& presenter, const std::string& text);

    // The transport, for a test that looks at its state. Any thread; the transport's own
    // rules say what may be touched.
    TTransport& Transport() const { return *Link; }

    // How long the loop pauses after a failed step, and how long failures must last without
    // a good step between them to make the interface lost. Tests shorten them.
    static inline int ErrorPauseMs = 10;
    static inline int ErrorPersistMs = 1000;
    // How often a held-back transport looks whether the recorders' backlog has room again.
    static constexpr int HoldBackLookMs = 2;
    // Outgoing commands waiting for the interface thread, at most.
    static constexpr size_t MaxQueuedBytes = 64 * 1024;

private:
    void Run(const std::string& name);
    void Loop();
    // Waits for the transport, the queue, a wake or the stop; false with error set when the
    // wait itself failed.
    bool Wait(TTransport::TReady& ready, int& error);
    void Lose(int error);
    void Tell();

    std::unique_ptr<TTransport> Link;
    const TChanged Changed;
    TStopSignal StopState;
    // Shared with a message box's closed call, which may come after the thread has gone.
    std::shared_ptr<TSignal> Wake = std::make_shared<TSignal>();
    TSendQueue Queued{MaxQueuedBytes};
    std::atomic<TPhase> OpenPhase{TPhase::Opening};
    std::string OpenFailureText; // written by the thread before Phase becomes Failed
    std::atomic<bool> Started{false};
    std::atomic<bool> LostFlag{false};
    std::atomic<int> LostCode{0};
    std::atomic<long> FailureCount{0};
    std::thread Worker; // last: started once everything above exists
};

// Writes the send queue to a stream transport (a serial line, a TCP connection) in order and
// whole, a block at a time: what the transport does not take now stays for the next round, so
// a command may go out in pieces but never mixed with another. Interface thread.
class TStreamWriter {
public:
    // Takes up to size bytes without waiting; returns how many it took (0 when it takes none
    // now), or -1 with the error.
    using TWrite = std::function<long(const char* data, size_t size, int& error)>;

    bool Pending() const { return WrittenPart < Block.Bytes.size(); }
    // One write of what is pending (taking the queue when nothing is); the error code, 0 when
    // fine or when the transport takes nothing now.
    int WriteSome(TSendQueue& queue, const TWrite& write);
    // Writes until the queue is empty or the transport takes nothing more now.
    int Flush(TSendQueue& queue, const TWrite& write);

private:
    // One write of what is pending, taking the queue when nothing is: the bytes taken (0 when
    // nothing is queued or the transport takes nothing now), or -1 with the error.
    long WriteOnce(TSendQueue& queue, const TWrite& write, int& error);

    TSendQueue::TBatch Block;
    size_t WrittenPart = 0;
};
