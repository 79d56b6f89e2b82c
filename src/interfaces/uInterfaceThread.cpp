/*
 * Runs one transport on its own thread: opens it, waits for Start, then alternates between waiting
 * for events and letting the transport take a step, until a stop or a lost connection. Other
 * threads reach it through the send queue, the wake signal and the stop signal. State changes are
 * stored first and then announced through the Changed callback, which runs on the worker thread.
 * TStreamWriter sends queued commands in blocks and remembers how far a partly written block has
 * got.
 */
#include "interfaces/uInterfaceThread.h"

#include <cerrno>
#include <poll.h>

#include "common/uThreadName.h"
#include "protocol/uValueBacklog.h"

namespace {

using TClock = std::chrono::steady_clock;

// A wait that cannot watch a descriptor looks at the flags in slices.
int Slice(int ms)
{
    // An endless wait (-1) becomes SliceMs and a longer one is cut to it, while 0 and other short
    // waits stay as they are.
    return ms < 0 || ms > TStopSignal::SliceMs ? TStopSignal::SliceMs : ms;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSendQueue

bool TSendQueue::Push(std::string_view command)
{
    std::lock_guard lock(Mutex);
    // A command is queued whole or not at all. One that fills the queue to exactly MaxBytes still
    // fits.
    if (Queued.Bytes.size() + command.size() > MaxBytes)
        return false;
    Queued.Bytes.append(command);
    // Ends holds running end offsets, not lengths: "AB" followed by "CDE" gives 2 and 5.
    Queued.Ends.push_back(Queued.Bytes.size());
    return true;
}

void TSendQueue::TakeAll(TBatch& batch)
{
    // Cleared before the swap, as the caller's old batch becomes the new queue. The swap keeps the
    // lock short however much is queued.
    batch.Clear();
    std::lock_guard lock(Mutex);
    std::swap(batch, Queued);
}

bool TSendQueue::Empty() const
{
    std::lock_guard lock(Mutex);
    // Ends is asked rather than Bytes, so an empty command counts as queued too.
    return Queued.Ends.empty();
}

// ---------------------------------------------------------------------------------------------
// TInterfaceThread

TInterfaceThread::TInterfaceThread(std::string name, std::unique_ptr<TTransport> transport, TChanged changed)
    : Link(std::move(transport)), Changed(std::move(changed))
{
    // Started in the body, once Link and Changed are initialised, because Run uses both straight
    // away.
    Worker = std::thread([this, name = std::move(name)] { Run(name); });
}

TInterfaceThread::~TInterfaceThread()
{
    // Without the request, join could wait forever for a thread that sleeps without a time limit.
    Stop();
    if (Worker.joinable())
        Worker.join();
}

void TInterfaceThread::Start()
{
    // Set before the wake, so the woken thread finds it true.
    Started = true;
    Wake->Give();
}

void TInterfaceThread::Stop()
{
    StopState.Request();
}

bool TInterfaceThread::Queue(std::string_view command)
{
    if (!Queued.Push(command))
        return false;
    Wake->Give();
    return true;
}

void TInterfaceThread::Run(const std::string& name)
{
    NameThisThread(name);
    std::string failure = Link->Open(*this);
    // A stop that arrives while the transport opens turns even a successful open into a failure.
    if (failure.empty() && Stopping())
        failure = "Verbindungsaufbau abgebrochen";
    if (!failure.empty()) {
        Link->Close();
        // The text is stored before the phase, so whoever sees Failed finds the reason in place.
        OpenFailureText = std::move(failure);
        OpenPhase = TPhase::Failed;
        Tell();
        return;
    }
    OpenPhase = TPhase::Open;
    Tell();
    // Received bytes wait in the transport until Start: a recorder opens its file first.
    pollfd waits[2] = {{Wake->Fd(), POLLIN, 0}, {StopState.Fd(), POLLIN, 0}};
    // Queue gives the same wake signal, so a command queued before Start ends the poll, finds
    // Started still false and waits again.
    while (!Started && !Stopping()) {
        PollWithin(waits, 2, waits[0].fd < 0 || waits[1].fd < 0 ? TStopSignal::SliceMs : -1);
        Wake->Take();
    }
    if (!Stopping())
        Loop();
    // A stop, even one before Start, still lets the transport drain. After a loss that is skipped.
    if (!Lost())
        Link->Drain(*this);
    Link->Close();
}

bool TInterfaceThread::Wait(TTransport::TReady& ready, int& error)
{
    const bool wantWrite = Link->WantsWrite() || !Queued.Empty();
    const bool holdBack = Link->CanHoldBack() && TValueBacklog::HoldReading();
    const int handle = Link->WaitHandle();
    int timeout = Link->TimeoutMs();
    // Without a descriptor nothing tells when the queue can be written: the step writes it now.
    if (handle < 0 && wantWrite)
        timeout = 0;
    if (Wake->Fd() < 0 || StopState.Fd() < 0)
        timeout = Slice(timeout);
    // Nothing signals here that the backlog has shrunk, so a held-back wait ends after at most
    // HoldBackLookMs and the question is asked again.
    if (holdBack && (timeout < 0 || timeout > HoldBackLookMs))
        timeout = HoldBackLookMs;
    // A negative descriptor is passed over by poll; a hang-up is reported without asking.
    const short events = static_cast<short>((holdBack ? 0 : POLLIN) | (wantWrite ? POLLOUT : 0));
    pollfd waits[3] = {{handle, events, 0},
                       {Wake->Fd(), POLLIN, 0},
                       {StopState.Fd(), POLLIN, 0}};
    if (PollWithin(waits, 3, timeout) < 0) {
        error = errno;
        return false;
    }
    // A hang-up or error counts as readable too, so the step also gets to look at a connection
    // that has ended.
    ready.Readable = (waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    ready.HungUp = (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    ready.Writable = (waits[0].revents & POLLOUT) != 0;
    // The wake is taken so that the next poll does not return at once. The stop signal is left
    // standing.
    if (waits[1].revents & POLLIN)
        Wake->Take();
    return true;
}

void TInterfaceThread::Loop()
{
    bool failing = false;
    TClock::time_point failingSince;
    while (!Stopping()) {
        TTransport::TReady ready;
        TTransport::TStepResult result;
        int waitError = 0;
        if (Wait(ready, waitError)) {
            if (Stopping())
                return;
            result = Link->Step(ready, *this);
        } else {
            result = {TTransport::TOutcome::Failed, waitError};
        }
        // One good step ends a run of failures, so the next failure starts its time afresh.
        if (result.Outcome == TTransport::TOutcome::Fine) {
            failing = false;
            continue;
        }
        ++FailureCount;
        const auto now = TClock::now();
        const bool first = !failing;
        if (first) {
            failing = true;
            failingSince = now;
        }
        // On the first failure the elapsed time is 0, so with a positive ErrorPersistMs only the
        // outcome Lost ends the loop at once. Otherwise failures must go on without a good step in
        // between until that time has passed.
        if (result.Outcome == TTransport::TOutcome::Lost ||
            now - failingSince >= std::chrono::milliseconds(ErrorPersistMs)) {
            Lose(result.Error);
            Link->Report(result.Error, true, *this);
            return;
        }
        // Later failures of the same run are counted but not reported again.
        if (first)
            Link->Report(result.Error, false, *this);
        // The pause keeps a lasting error from spinning the loop, and waiting on the stop signal
        // lets a stop cut it short.
        StopState.WaitFor(ErrorPauseMs);
    }
}

void TInterfaceThread::Lose(int error)
{
    // The code is stored before the flag, so a reader that sees the flag finds the code that
    // belongs to it.
    LostCode = error;
    LostFlag = true;
    Tell();
}

void TInterfaceThread::Tell()
{
    if (Changed)
        Changed();
}

void TInterfaceThread::ShowAndWait(const TMessagePresenter& presenter, const std::string& text)
{
    if (!presenter || Stopping())
        return;
    // The flag is shared because a stop can end this function while the message is still open, and
    // the answer may then arrive after it has returned.
    auto open = std::make_shared<std::atomic<bool>>(true);
    presenter(text, [open, wake = Wake] {
        *open = false;
        wake->Give();
    });
    pollfd waits[2] = {{Wake->Fd(), POLLIN, 0}, {StopState.Fd(), POLLIN, 0}};
    const int slice = waits[0].fd < 0 || waits[1].fd < 0 ? TStopSignal::SliceMs : -1;
    while (*open && !Stopping()) {
        PollWithin(waits, 2, slice);
        // A wake meant for the send queue is taken too: the loop looks at the queue anyway.
        Wake->Take();
    }
}

// ---------------------------------------------------------------------------------------------
// TStreamWriter

long TStreamWriter::WriteOnce(TSendQueue& queue, const TWrite& write, int& error)
{
    // A new batch is taken once the old block is fully written, which keeps the commands in order.
    // If write takes 4 of 10 bytes, the next call offers the remaining 6 from offset 4.
    if (!Pending()) {
        queue.TakeAll(Block);
        WrittenPart = 0;
        if (!Pending())
            return 0;
    }
    const long taken = write(Block.Bytes.data() + WrittenPart, Block.Bytes.size() - WrittenPart, error);
    // On an error or 0 the position stays, so the same bytes are offered again next time.
    if (taken > 0)
        WrittenPart += static_cast<size_t>(taken);
    return taken;
}

int TStreamWriter::WriteSome(TSendQueue& queue, const TWrite& write)
{
    int error = 0;
    // Bytes written and nothing to write both give 0, and a negative count gives the error code.
    return WriteOnce(queue, write, error) < 0 ? error : 0;
}

int TStreamWriter::Flush(TSendQueue& queue, const TWrite& write)
{
    // Commands queued during the flush are sent as well, since an empty block is refilled from the
    // queue on each pass.
    for (;;) {
        int error = 0;
        const long taken = WriteOnce(queue, write, error);
        if (taken < 0)
            return error;
        if (taken == 0)
            return 0; // nothing queued, or the transport takes nothing more now
    }
}
