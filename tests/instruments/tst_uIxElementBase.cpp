/*
 * Checks what an element does by itself, through a minimal subclass that counts the calls of its
 * virtual hooks instead of drawing. Creating an element enters it in the global ElementList,
 * RebuildRefreshList derives RefreshList from the Refreshed flags, and Destroy takes the element
 * out of both and out of the dependant lists of Terminal's channels. Each fixture test gets its
 * own TTerminal, and TearDown destroys the elements that are left before that terminal goes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"

namespace {
// The smallest element: counts how often its edit frame is re-fitted.
class TTinyElement : public TIxElementBase {
public:
    int Fits = 0;
    int Captions = 0;
    int SourceChanges = 0;
    void UpdateCaption() override { ++Captions; }
    void SourceChanged() override { ++SourceChanges; }

protected:
    void FitEditFrame() override { ++Fits; }
};
} // namespace

class ElementBaseTest : public ::testing::Test {
protected:
    void SetUp() override { Terminal = new TTerminal(); }
    void TearDown() override
    {
        // Destroy shortens ElementList, so each round takes the last element afresh instead of
        // iterating. Terminal has to outlive this loop because its channels may still list these
        // elements.
        while (!ElementList.empty())
            ElementList.back()->Destroy();
        RefreshList.clear();
        delete Terminal;
        Terminal = nullptr;
    }
};

TEST_F(ElementBaseTest, NameIsCutTo32AndFormulaTo255Characters)
{
    auto* e = new TTinyElement;
    auto repeat = [](std::string_view piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += piece;
        return s;
    };
    const std::pair<std::string, std::string> cases[] = {
        {repeat("n", 40), repeat("n", 32)},
        {repeat("n", 32), repeat("n", 32)},
        {"", ""},
        {repeat("ä", 40), repeat("ä", 32)}, // characters, not bytes
    };
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        e->SetElemName(given);
        EXPECT_EQ(e->GetElemName(), kept);
    }
    e->SetSource(std::string(300, '1'));
    EXPECT_EQ(e->GetSource(), std::string(255, '1'));
    e->SetSource("#5+1");
    EXPECT_EQ(e->GetSource(), "#5+1");
    // Each of the four names updates the caption, the empty one included; the two formulas only
    // raise SourceChanges.
    EXPECT_EQ(e->Captions, 4);
    EXPECT_EQ(e->SourceChanges, 2);
}

TEST_F(ElementBaseTest, FrameLockedSuppressesTheRefitAndUnlockingRefitsOnce)
{
    auto* e = new TTinyElement;
    e->SetElemName("a");
    EXPECT_EQ(e->Fits, 1);
    e->SetFrameLocked(true);
    e->SetElemName("b");
    e->SetSource("#1");
    // Name, formula and this direct request are all held back, so Fits stays at 1. Unlocking makes
    // up for the three with a single fit (2), and the next formula fits at once again (3).
    e->UpdateEditFrame();
    EXPECT_EQ(e->Fits, 1);
    e->SetFrameLocked(false);
    EXPECT_EQ(e->Fits, 2);
    e->SetSource("#2");
    EXPECT_EQ(e->Fits, 3);
}

TEST_F(ElementBaseTest, DestroyLeavesNoReferenceInAnyList)
{
    auto* a = new TTinyElement;
    auto* gone = new TTinyElement;
    auto* c = new TTinyElement;
    for (TTinyElement* e : {a, gone, c})
        e->Refreshed = true;
    RebuildRefreshList();
    for (int channel : {5, 6}) {
        Terminal->AddDependant(channel, a);
        Terminal->AddDependant(channel, gone);
        Terminal->AddDependant(channel, c);
    }
    // Here the element is the only dependant, on a channel far from the other two, so Destroy has
    // to look beyond 5 and 6.
    Terminal->AddDependant(999, gone);

    gone->Destroy();

    EXPECT_EQ(ElementList, (std::vector<TIxElementBase*>{a, c}));
    EXPECT_EQ(RefreshList, (std::vector<TIxElementBase*>{a, c}));
    for (const TKanal& kanal : Terminal->Kanal)
        EXPECT_FALSE(kanal.Dependants.Contains(gone));
    for (int channel : {5, 6})
        EXPECT_EQ(Terminal->Kanal[channel].Dependants.Items, (std::vector<void*>{a, c}));
    // The decoder lock must have no owner once Destroy has returned.
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}

TEST_F(ElementBaseTest, RefreshListHoldsTheRefreshedElementsInCreationOrder)
{
    auto* a = new TTinyElement;
    auto* b = new TTinyElement;
    auto* c = new TTinyElement;
    // c is marked before a, yet the list comes out as a, c: the order follows ElementList, not the
    // order of marking.
    c->Refreshed = true;
    a->Refreshed = true;
    RebuildRefreshList();
    EXPECT_EQ(ElementList, (std::vector<TIxElementBase*>{a, b, c}));
    EXPECT_EQ(RefreshList, (std::vector<TIxElementBase*>{a, c}));
    a->Refreshed = false;
    RebuildRefreshList();
    EXPECT_EQ(RefreshList, (std::vector<TIxElementBase*>{c}));
}

TEST_F(ElementBaseTest, DeliveriesOnlyStoreAndMarkTheKindOfValue)
{
    TTinyElement e;
    EXPECT_FALSE(e.ValueIsNumber);
    e.SetValue(2.5);
    EXPECT_EQ(e.Value, 2.5);
    EXPECT_TRUE(e.ValueIsNumber);
    e.SetText("Hallo");
    EXPECT_EQ(e.Text, "Hallo");
    // A text leaves the old number in Value, so only ValueIsNumber tells which of the two was
    // delivered last.
    EXPECT_EQ(e.Value, 2.5);
    EXPECT_FALSE(e.ValueIsNumber);
}
