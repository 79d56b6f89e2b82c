// The list of failures shown without a modal box: one reason per source, in order of report.
#include <gtest/gtest.h>

#include "common/uFailures.h"

namespace {

class FailureListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Watch = TFailureList::Watch([this] { ++Changes; });
    }
    void TearDown() override
    {
        for (const void* source : {static_cast<const void*>(&A), static_cast<const void*>(&B)})
            TFailureList::Withdraw(source);
        TFailureList::Unwatch(Watch);
    }

    int A = 0;
    int B = 0;
    int Changes = 0;
    int Watch = 0;
};

TEST_F(FailureListTest, EachSourceHasOneReasonListedInTheOrderOfItsFirstReport)
{
    TFailureList::Report(&A, "Port COM5: No such file or directory");
    TFailureList::Report(&B, "Rekorder \"R\": /x: Is a directory");
    TFailureList::Report(&A, "Port COM5: Permission denied");
    const auto& failures = TFailureList::Current();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].Source, &A);
    EXPECT_EQ(failures[0].Text, "Port COM5: Permission denied");
    EXPECT_EQ(failures[1].Text, "Rekorder \"R\": /x: Is a directory");
    EXPECT_EQ(TFailureList::ReasonOf(&B), "Rekorder \"R\": /x: Is a directory");
    EXPECT_EQ(Changes, 3);
}

TEST_F(FailureListTest, AWithdrawnOrEmptyReasonLeavesTheListAndOnlyRealChangesAreTold)
{
    TFailureList::Report(&A, "x");
    TFailureList::Report(&A, "x");  // the same again: no change
    TFailureList::Withdraw(&B);     // never reported: no change
    EXPECT_EQ(Changes, 1);
    TFailureList::Report(&A, "");
    EXPECT_TRUE(TFailureList::Current().empty());
    EXPECT_EQ(TFailureList::ReasonOf(&A), "");
    EXPECT_EQ(Changes, 2);

    TFailureList::Unwatch(Watch);
    TFailureList::Report(&A, "y");
    EXPECT_EQ(Changes, 2); // an unwatched view hears nothing more
}

} // namespace
