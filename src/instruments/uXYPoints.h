#pragma once
// TXYPoints: the points an XY chart keeps, each stored once in a ring whose room is reserved
// for the whole bound at once ("Punkte behalten"), so that adding never allocates and a
// million points take 16 bytes each. When the ring is full the oldest point goes. Every point
// has a running number (Added() counts every point ever added), so a drawing can tell which
// points it has drawn already and which of them have gone. GUI thread.
#include <algorithm>
#include <cstdint>
#include <vector>

struct TXYPoint {
    double X = 0.0;
    double Y = 0.0;
};

class TXYPoints {
public:
    // Keeps the newest points that fit the new bound (at least 1).
    void SetCapacity(size_t capacity)
    {
        capacity = std::max<size_t>(capacity, 1);
        std::vector<TXYPoint> kept;
        kept.reserve(capacity);
        const size_t keep = std::min(Count, capacity);
        for (size_t i = Count - keep; i < Count; ++i)
            kept.push_back(At(i));
        kept.resize(capacity);
        Ring.swap(kept);
        Ring.shrink_to_fit();
        Start = 0;
        Count = keep;
    }
    size_t Capacity() const { return Ring.size(); }
    size_t Size() const { return Count; }
    // The number of points ever added; the oldest kept point's running number is
    // Added() - Size().
    uint64_t Added() const { return AddedCount; }
    uint64_t FirstNumber() const { return AddedCount - Count; }

    void Add(const TXYPoint& point)
    {
        ++AddedCount;
        if (Count < Ring.size()) {
            Ring[(Start + Count) % Ring.size()] = point;
            ++Count;
            return;
        }
        Ring[Start] = point;
        Start = Start + 1 == Ring.size() ? 0 : Start + 1;
    }
    // The i-th kept point, 0 the oldest.
    const TXYPoint& At(size_t i) const
    {
        const size_t at = Start + i;
        return Ring[at < Ring.size() ? at : at - Ring.size()];
    }
    // The point with the running number (between FirstNumber() and Added()).
    const TXYPoint& Numbered(uint64_t number) const
    {
        return At(static_cast<size_t>(number - FirstNumber()));
    }
    void Clear()
    {
        Start = 0;
        Count = 0;
    }

private:
    std::vector<TXYPoint> Ring;
    size_t Start = 0;
    size_t Count = 0;
    uint64_t AddedCount = 0;
};
