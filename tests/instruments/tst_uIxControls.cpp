// The widget base of the instruments: sub-elements and the queued refresh of the kinds that
// show from their own SetValue.
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxControls.h"
#include "protocol/uTerminal.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    TInstrumentHost Host;
};

TEST_F(ControlsTest, SubElementsFollowTheirOwnerInTheListsAndGoWithIt)
{
    auto* before = new TIxElement(InstrumentSheet);
    auto* owner = new TIxElement(InstrumentSheet);
    TIxElement* second = owner->AddSubElement("#5+2");
    TIxElement* third = owner->AddSubElement("#5+4");
    EXPECT_EQ(ElementList, (std::vector<TIxElementBase*>{before, owner, second, third}));
    for (TIxElement* sub : {second, third}) {
        EXPECT_TRUE(sub->IsSubElement);
        EXPECT_FALSE(sub->Refreshed);
        EXPECT_EQ(sub->InputKind, 1);
        EXPECT_EQ(sub->parentWidget(), owner);
        EXPECT_EQ(sub->size(), QSize(0, 0));
    }
    EXPECT_EQ(third->Source, "#5+4");

    // Registered on its channel by the dependency build, it receives its value from a decode.
    InitFormulaTables();
    UPNStack = new TUPNStack;
    BuildDependencies();
    {
        TDecoderLock lock(this);
        Terminal->Decode("#5F1;");
    }
    EXPECT_EQ(second->Value, 3.0);

    owner->Destroy();
    EXPECT_EQ(ElementList, (std::vector<TIxElementBase*>{before}));
    EXPECT_EQ(Terminal->Kanal[5].Dependants.Count(), 0);
    delete UPNStack;
    UPNStack = nullptr;
}

// A lamp that shows from its own SetValue: it asks for a refresh with every value.
class TLamp : public TIxElement {
public:
    using TIxElement::TIxElement;
    void SetValue(double value) override
    {
        TIxElementBase::SetValue(value);
        PostRefresh();
    }
    void ShowSnapshot() override { ShownValues.push_back(Shown.Value); }
    std::vector<double> ShownValues; // GUI thread
};

TEST_F(ControlsTest, ValuesAReaderDeliversAreShownOnTheGuiThreadInOrderWithFewCalls)
{
    auto* lamp = new TLamp(InstrumentSheet);
    constexpr int Count = 2000;
    int readerOwner = 0;
    std::jthread reader([&] {
        for (int i = 1; i <= Count; ++i) {
            TDecoderLock lock(&readerOwner);
            lamp->SetValue(i);
        }
    });
    reader.join();
    ASSERT_TRUE(QTest::qWaitFor([lamp] { return !lamp->ShownValues.empty(); }, 20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lamp->ShownValues.back(), Count);
    EXPECT_TRUE(std::is_sorted(lamp->ShownValues.begin(), lamp->ShownValues.end()));
    EXPECT_LE(lamp->ShownValues.size(), 2u) << "the requests of one burst merge";

    lamp->SetValue(Count + 1);
    lamp->Destroy(); // a request still on its way is dropped with the lamp
    QCoreApplication::sendPostedEvents();
}

} // namespace
