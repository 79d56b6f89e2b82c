/*
 * Checks that the integer list starts zero-filled and grows at its end, and that the pointer list
 * stays gapless and in order after a removal.
 */
#include <gtest/gtest.h>

#include "protocol/uLists.h"

TEST(ListsTest, IntListStartsWithTheGivenCountOfZeros)
{
    TIntList list(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items, (std::vector<int32_t>{0, 0, 0}));
    list.Add(7);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], 7);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListsTest, PtrListRemoveClosesTheGapAndKeepsOrder)
{
    // Only the addresses matter; the integers are never read.
    int a, b, c;
    TPtrList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Remove(&b);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &c);
    list.Remove(&b); // not there: nothing changes
    EXPECT_EQ(list.Count(), 2);
}
