/*
 * Cuts "#...;" commands out of received characters in fixed buffers; the stream cutter carries its
 * state from call to call, the datagram cutter starts afresh each time.
 */
#include "protocol/uCutters.h"

#include <cstring>

bool TStreamCutter::Feed(char c)
{
    if (Complete) {
        Complete = false;
        Length = 0;
    }
    if (Length == 0) {
        if (c == '#')
            Buffer[Length++] = c;
        return false;
    }
    Buffer[Length++] = c;
    if (c == ';') {
        Complete = true;
        return true;
    }
    // Tested after the ";" so that a command whose ";" lands in the 255th position still counts.
    if (Length == Capacity)
        Length = 0;
    return false;
}

void TStreamCutter::Reset()
{
    Length = 0;
    Complete = false;
}

bool TDatagramCutter::Cut(std::string_view datagram)
{
    KeptLength = datagram.size() < Capacity ? datagram.size() : Capacity;
    CommandStart = 0;
    CommandLength = 0;
    for (size_t i = 0; i < KeptLength; ++i)
        Buffer[i] = BlankControl(datagram[i]);
    const void* hash = std::memchr(Buffer, '#', KeptLength);
    if (!hash)
        return false;
    const size_t start = static_cast<const char*>(hash) - Buffer;
    // A "#" in the last kept position leaves zero characters to search, which finds nothing.
    const void* end = std::memchr(Buffer + start + 1, ';', KeptLength - start - 1);
    if (!end)
        return false;
    CommandStart = start;
    CommandLength = static_cast<const char*>(end) - Buffer - start + 1;
    return true;
}
