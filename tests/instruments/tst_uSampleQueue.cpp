// The hand-over of samples between a sampling thread and the GUI thread: nothing is lost and
// the order holds, however rarely the GUI takes.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "instruments/uSampleQueue.h"

namespace {

TEST(SampleQueueTest, ATakerThatComesRarelyStillGetsEverySampleInOrder)
{
    constexpr int Count = 200000;
    TSampleQueue<int> queue;
    std::thread sampler([&queue] {
        for (int i = 0; i < Count; ++i)
            queue.Push(i);
    });
    std::vector<int> received;
    std::vector<int> taken;
    while (static_cast<int>(received.size()) < Count) {
        queue.Take(taken);
        // Take replaces what the list held, so each batch is appended to received once.
        received.insert(received.end(), taken.begin(), taken.end());
        std::this_thread::yield();
    }
    // After the join no push can follow, so the last Take must find the queue empty; a sample
    // delivered twice would end the loop early and leave a rest here.
    sampler.join();
    queue.Take(taken);
    EXPECT_TRUE(taken.empty());
    ASSERT_EQ(received.size(), static_cast<size_t>(Count));
    // Sample i was pushed as the number i, so a gap, swap or repeat shows at its index.
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(received[static_cast<size_t>(i)], i);
}

TEST(SampleQueueTest, ATakeAfterAThousandPushesReturnsAllThousand)
{
    TSampleQueue<double> queue;
    for (int i = 0; i < 1000; ++i)
        queue.Push(i * 0.5);
    // The stale 42.0 must be gone after Take: the size is 1000, not 1001, and the front is 0.0.
    std::vector<double> taken{42.0};
    queue.Take(taken);
    ASSERT_EQ(taken.size(), 1000u);
    EXPECT_EQ(taken.front(), 0.0);
    EXPECT_EQ(taken.back(), 999 * 0.5);
}

TEST(SampleQueueTest, TakingIntoAListNotYetWrittenKeepsItsSamplesInFront)
{
    TSampleQueue<int> queue;
    std::vector<int> taken;
    for (int round = 0; round < 3; ++round) {
        // Round 1 pushes 5 to 9, so three rounds give 0 to 14 without a gap.
        for (int i = 0; i < 5; ++i)
            queue.Push(round * 5 + i);
        queue.TakeInto(taken); // the first round exchanges, the later ones append
    }
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i)
        expected.push_back(i);
    EXPECT_EQ(taken, expected);
    // With the queue empty, the filled list must not be exchanged for an empty one.
    queue.TakeInto(taken);
    EXPECT_EQ(taken, expected) << "nothing pushed, nothing added";
}

} // namespace
