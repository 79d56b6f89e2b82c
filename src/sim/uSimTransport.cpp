/*
 * Packs consecutively numbered flood commands into one block, recording where each ends and the
 * next begins.
 */
#include "sim/uSimTransport.h"

void TCommandBatch::FillNumbered(int channel, int64_t number, size_t count)
{
    size_t end = 0;
    Count = count < Limit ? count : Limit;
    for (size_t i = 0; i < Count; ++i) {
        end += WriteFloodCommand(Bytes + end, channel, number + static_cast<int64_t>(i));
        Ends[i] = end;
    }
}
