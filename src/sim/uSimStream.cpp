/*
 * Moves bytes both ways without waiting. Send and SendBatch append whole commands to Queue, and
 * Flush writes what the stream takes, moving QueueStart past it. Receive feeds what it reads to
 * Cutter, a member, so a command may span several reads.
 */
#include "sim/uSimStream.h"

#include <cerrno>

namespace {
// Nothing to read or no room now, or a signal came between: the stream itself is fine.
bool Transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
} // namespace

void TSimStreamTransport::Forget()
{
    Queue.clear();
    QueueStart = 0;
    Cutter.Reset();
}

void TSimStreamTransport::Send(std::string_view command)
{
    if (!Listening() || Queued() + command.size() > QueueLimit) {
        ++DroppedCount;
        return;
    }
    ++CallCount;
    Queue.append(command);
    Flush();
}

size_t TSimStreamTransport::SendBatch(const TCommandBatch& batch, size_t first)
{
    if (!Listening())
        return 0;
    size_t taken = 0;
    // With 65,500 bytes waiting and 20-byte commands, one fits (65,520); the second would make
    // 65,540, over the limit of 65,536, and stays with the caller, not counted as dropped.
    while (first + taken < batch.Count &&
           Queued() + batch.Command(first + taken).size() <= QueueLimit)
        ++taken;
    if (taken == 0) {
        Flush();
        return 0;
    }
    ++CallCount;
    const size_t begin = batch.Begin(first);
    Queue.append(batch.Bytes + begin, batch.Ends[first + taken - 1] - begin);
    Flush();
    return taken;
}

void TSimStreamTransport::Flush()
{
    while (Queued() > 0 && StreamFd() >= 0) {
        const ssize_t n = WriteSome(Queue.data() + QueueStart, Queued());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !Transient(errno))
            Ended();
        if (n <= 0)
            break;
        QueueStart += static_cast<size_t>(n);
    }
    if (QueueStart == Queue.size()) {
        Queue.clear();
        QueueStart = 0;
    } else if (QueueStart > QueueLimit) {
        // Written bytes are erased only once they exceed QueueLimit, which spares moving the rest
        // after every partial write. Queue thus stays within twice QueueLimit.
        Queue.erase(0, QueueStart);
        QueueStart = 0;
    }
}

void TSimStreamTransport::Receive(std::vector<std::string>& commands)
{
    char buffer[4096];
    while (StreamFd() >= 0) {
        const ssize_t n = ReadSome(buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && !Transient(errno)))
            Ended();
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            if (Cutter.Feed(BlankControl(buffer[i])))
                commands.emplace_back(Cutter.Command());
    }
}
