/*
 * Keeps the newest error texts in a fixed ring guarded by one mutex. A report holds the lock
 * across its three entries, so reports from different threads cannot interleave. Readers get
 * copies, and clearing resets only the counters.
 */
#include "formula/UDiagnostics.h"

#include <array>
#include <mutex>

namespace {
// A ring of reused strings: once warm, reporting an error does not allocate.
struct TDiagnosticRing {
    std::mutex Lock;
    std::array<std::string, DiagnosticCapacity> Entries;
    size_t Next = 0;
    size_t Count = 0;

    void Add(std::string_view entry)
    {
        Entries[Next].assign(entry.substr(0, 255));
        Next = (Next + 1) % DiagnosticCapacity;
        if (Count < DiagnosticCapacity)
            ++Count;
    }
};

TDiagnosticRing& Ring()
{
    static TDiagnosticRing ring;
    return ring;
}
} // namespace

void ReportError(std::string_view text, std::string_view message, int position)
{
    // Position 3 splits "1+/2" into "1+" and "/2"; below 1, the whole text goes into the second
    // part.
    const size_t split = position < 1 ? 0 : std::min(text.size(), static_cast<size_t>(position - 1));
    TDiagnosticRing& ring = Ring();
    std::lock_guard guard(ring.Lock);
    ring.Add(message);
    ring.Add(text.substr(0, split));
    ring.Add(text.substr(split));
}

std::vector<std::string> DiagnosticEntries()
{
    TDiagnosticRing& ring = Ring();
    std::lock_guard guard(ring.Lock);
    std::vector<std::string> result;
    // After 302 entries Next is 2 and Count 300, so first is 2, the oldest; adding the capacity
    // keeps the unsigned difference from wrapping.
    const size_t first = (ring.Next + DiagnosticCapacity - ring.Count) % DiagnosticCapacity;
    for (size_t i = 0; i < ring.Count; ++i)
        result.push_back(ring.Entries[(first + i) % DiagnosticCapacity]);
    return result;
}

void ClearDiagnostics()
{
    TDiagnosticRing& ring = Ring();
    std::lock_guard guard(ring.Lock);
    ring.Next = 0;
    ring.Count = 0;
}
