#pragma once
// TSampleQueue: the lossless hand-over of samples from a sampling thread (a chart's sampler, or
// the reader thread delivering to a recorder) to the GUI thread. The sampler appends to a
// pending list; the GUI takes the whole list at once in exchange for the one it emptied, so in
// steady state the two lists change hands and nothing is allocated.
// Every sample is kept however long the GUI is held up. The lock is held only to append one
// sample or to exchange the lists; a list that must grow is allocated outside the lock.
#include <mutex>
#include <utility>
#include <vector>

template <class TSample>
class TSampleQueue {
public:
    // Sampling thread. True when the sample is the first since the last take.
    bool Push(const TSample& sample)
    {
        size_t wanted = 0;
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (Pending.size() < Pending.capacity()) {
                Pending.push_back(sample);
                return Pending.size() == 1;
            }
            wanted = Pending.capacity() * 2 + 64;
        }
        std::vector<TSample> bigger;
        bigger.reserve(wanted);
        std::lock_guard<std::mutex> guard(Lock);
        // Only this thread adds, so the pending list is at most as long as when measured.
        bigger.assign(Pending.begin(), Pending.end());
        bigger.push_back(sample);
        Pending.swap(bigger); // the old list is freed after the lock is released
        return Pending.size() == 1;
    }

    // GUI thread: everything pushed since the last call, in order, in taken (which is cleared
    // first and whose storage goes back to the sampler).
    void Take(std::vector<TSample>& taken)
    {
        taken.clear();
        std::lock_guard<std::mutex> guard(Lock);
        Pending.swap(taken);
    }

    // GUI thread: appends everything pushed since the last call to taken, in order. An empty
    // taken list is exchanged as by Take; one still holding samples (the GUI has not come to
    // them yet) keeps them in front, and the sampler starts a new list.
    void TakeInto(std::vector<TSample>& taken)
    {
        if (taken.empty()) {
            Take(taken);
            return;
        }
        std::vector<TSample> pushed;
        {
            std::lock_guard<std::mutex> guard(Lock);
            Pending.swap(pushed);
        }
        taken.insert(taken.end(), pushed.begin(), pushed.end());
    }

private:
    std::mutex Lock;
    std::vector<TSample> Pending;
};

// Empties a list of taken samples, and gives its storage back when a burst made it large, so
// the memory a burst took returns after it.
template <class TSample>
void ReleaseBurst(std::vector<TSample>& taken)
{
    constexpr size_t BurstSamples = 1 << 16;
    if (taken.capacity() > BurstSamples)
        std::vector<TSample>().swap(taken);
    else
        taken.clear();
}
