// The push button: what a click, a press and a release send on a UDP and a serial interface,
// its caption, the send animation, the keyboard, the 0 it sends when a held button loses its
// release, and its project-file section.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "instruments/SendingHost.h"
#include "instruments/uIxButton.h"

namespace {

enum class Gesture { Click, Press, Release, Space };

void Perform(TIxButton* button, Gesture gesture)
{
    QPushButton* b = button->PushButton;
    switch (gesture) {
    case Gesture::Click:
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    case Gesture::Press:
        QTest::mousePress(b, Qt::LeftButton);
        break;
    case Gesture::Release:
        QTest::mouseRelease(b, Qt::LeftButton);
        break;
    case Gesture::Space:
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        // The button comes up once the release is known to be no key repeat.
        EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000));
        break;
    }
}

// How a windowing system reports a key held down past the repeat delay: each repeat as a
// press and a release flagged as repeats, as a release and press pair without a flag (some X
// servers), or as one more press without a flag.
enum class RepeatReport { Flagged, UnflaggedPair, UnflaggedPress };

void RepeatOf(QPushButton* b, RepeatReport report)
{
    switch (report) {
    case RepeatReport::Flagged:
        QTest::simulateEvent(b, false, Qt::Key_Space, {}, QStringLiteral(" "), true);
        QTest::simulateEvent(b, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
        break;
    case RepeatReport::UnflaggedPair:
        QTest::keyRelease(b, Qt::Key_Space);
        QTest::keyPress(b, Qt::Key_Space);
        break;
    case RepeatReport::UnflaggedPress:
        QTest::keyPress(b, Qt::Key_Space);
        break;
    }
}

struct HoldCase {
    const char* name;
    RepeatReport report;
    bool doubleNotify;
    std::vector<std::string> sent;
};

class ButtonKeyHoldTest : public SendingTest, public ::testing::WithParamInterface<HoldCase> {};

struct SendCase {
    const char* name;
    const char* source;
    bool doubleNotify;
    std::vector<Gesture> gestures;
    std::vector<std::string> sent;
};

class ButtonSendTest : public SendingTest, public ::testing::WithParamInterface<SendCase> {};

std::string CaseName(const testing::TestParamInfo<SendCase>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(ButtonSendTest, SendsExactlyTheCommandsOfTheGesture)
{
    const SendCase& c = GetParam();
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource(c.source);
    button->SetDoubleNotify(c.doubleNotify);
    Connect();
    for (Gesture gesture : c.gestures)
        Perform(button, gesture);
    ExpectSent(c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, ButtonSendTest,
    testing::Values(
        SendCase{"ClickSendsOneOnce", "#5", false, {Gesture::Click}, {"#5F1;"}},
        SendCase{"PressAloneSendsNothing", "#5", false, {Gesture::Press}, {}},
        SendCase{"OnOffPressSendsOneReleaseZero", "#5", true, {Gesture::Press, Gesture::Release},
                 {"#5F1;", "#5F0;"}},
        SendCase{"OnOffClickSendsOnlyPressAndRelease", "#5", true, {Gesture::Click},
                 {"#5F1;", "#5F0;"}},
        SendCase{"LeadingZerosAreDropped", "#007", false, {Gesture::Click}, {"#7F1;"}},
        SendCase{"FirstChannelOfAFormulaIsTheOutput", "#13+#5*2", false, {Gesture::Click},
                 {"#13F1;"}},
        SendCase{"FormulaWithoutChannelSendsNothing", "3+4", false, {Gesture::Click}, {}},
        SendCase{"EmptyFormulaSendsNothing", "", false, {Gesture::Click}, {}},
        SendCase{"SpaceClicks", "#5", false, {Gesture::Space}, {"#5F1;"}},
        SendCase{"OnOffSpaceDownSendsOneUpZero", "#5", true, {Gesture::Space},
                 {"#5F1;", "#5F0;"}}),
    CaseName);

// Space held for 30 key repeats, then let go: one press, whatever the repeats look like.
TEST_P(ButtonKeyHoldTest, SpaceHeldDownIsOnePressWhateverTheRepeatsLookLike)
{
    const HoldCase& c = GetParam();
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource("#13");
    button->SetDoubleNotify(c.doubleNotify);
    Connect();
    QPushButton* b = button->PushButton;
    b->setFocus();
    QTest::keyPress(b, Qt::Key_Space);
    for (int i = 0; i < 30; ++i)
        RepeatOf(b, c.report);
    EXPECT_TRUE(b->isDown()) << "still held after the repeats";
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000));
    ExpectSent(c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, ButtonKeyHoldTest,
    testing::Values(
        HoldCase{"FlaggedRepeatsSendOnce", RepeatReport::Flagged, false, {"#13F1;"}},
        HoldCase{"UnflaggedPairsSendOnce", RepeatReport::UnflaggedPair, false, {"#13F1;"}},
        HoldCase{"UnflaggedPressesSendOnce", RepeatReport::UnflaggedPress, false, {"#13F1;"}},
        HoldCase{"OnOffFlaggedRepeatsSendOneThenZero", RepeatReport::Flagged, true,
                 {"#13F1;", "#13F0;"}},
        HoldCase{"OnOffUnflaggedPairsSendOneThenZero", RepeatReport::UnflaggedPair, true,
                 {"#13F1;", "#13F0;"}},
        HoldCase{"OnOffUnflaggedPressesSendOneThenZero", RepeatReport::UnflaggedPress, true,
                 {"#13F1;", "#13F0;"}}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// A press after the held-back release has gone to the button is a new press, and the 0 of
// "Ein-Aus-Signal" goes out when the key comes up, not before.
TEST_F(SendingTest, SpacePressedTwiceIsTwoPressesAndItsZeroWaitsForTheRelease)
{
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource("#13");
    button->SetDoubleNotify(true);
    Connect();
    QPushButton* b = button->PushButton;
    b->setFocus();
    for (int press = 0; press < 2; ++press) {
        QTest::keyPress(b, Qt::Key_Space);
        ExpectSent({"#13F1;"});
        QTest::keyRelease(b, Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000));
        ExpectSent({"#13F0;"});
    }
}

TEST_F(SendingTest, AButtonNotConnectedSendsNothingButItsAnimationRuns)
{
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource("#5");
    BuildDependencies();
    QTest::mouseClick(button->PushButton, Qt::LeftButton);
    ASSERT_TRUE(button->Anim);
    EXPECT_EQ(button->Anim->Bar->parentWidget(), button);
    EXPECT_EQ(button->Anim->Bar->geometry(), QRect(33, 0, 33, 6));
    EXPECT_TRUE(button->Anim->Bar->isVisible());
    ExpectSent({});
}

TEST_F(SendingTest, EveryActingEventStartsItsOwnAnimation)
{
    auto* button = TIxButton::CreateOnSheet();
    button->SetSource("3+4"); // no channel: nothing to send, the bar shows all the same
    button->SetDoubleNotify(true);
    Connect();
    QTest::mousePress(button->PushButton, Qt::LeftButton);
    const QPointer<TAnim> onPress = button->Anim;
    QTest::mouseRelease(button->PushButton, Qt::LeftButton);
    ASSERT_TRUE(onPress);
    ASSERT_TRUE(button->Anim);
    EXPECT_NE(button->Anim.data(), onPress.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return onPress.isNull() && button->Anim.isNull(); }, 20000));
    ExpectSent({});
}

TEST_F(SendingTest, AHeldOnOffButtonThatLosesItsReleaseSendsZeroOnce)
{
    QLineEdit elsewhere(&Host.Sheet);
    elsewhere.show();
    QApplication::setActiveWindow(&Host.Sheet);
    const struct {
        const char* name;
        std::function<void()> lose;
    } cases[] = {
        {"focus taken by another control", [&] { elsewhere.setFocus(); }},
        {"sheet hidden (another sheet selected)", [&] { Host.Sheet.hide(); }},
        {"connection ended", [] { Connection->Disconnect(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host.Sheet.show();
        // Shown again after the hidden sheet of the case before, the sheet is made the active
        // window again: the connect below lets the events through that tell it is not.
        QApplication::setActiveWindow(&Host.Sheet);
        auto* button = TIxButton::CreateOnSheet();
        button->SetSource("#5");
        button->SetDoubleNotify(true);
        Connect();
        button->PushButton->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->PushButton->hasFocus(); }, 20000));
        QTest::mousePress(button->PushButton, Qt::LeftButton);
        c.lose();
        EXPECT_FALSE(button->PushButton->isDown());
        QTest::mouseRelease(button->PushButton, Qt::LeftButton); // the release comes late
        ExpectSent({"#5F1;", "#5F0;"});
        Connection->Disconnect();
        button->Destroy();
    }
}

TEST_F(SendingTest, AReleasedOrPlainButtonSendsNothingWhenTheConnectionEnds)
{
    for (bool doubleNotify : {false, true}) {
        auto* button = TIxButton::CreateOnSheet();
        button->SetSource("#5");
        button->SetDoubleNotify(doubleNotify);
    }
    Connect();
    auto* plain = static_cast<TIxButton*>(ElementList[0]);
    QTest::mousePress(plain->PushButton, Qt::LeftButton); // held, but not in "Ein-Aus-Signal"
    Connection->Disconnect();
    ExpectSent({});
}

TEST(ButtonCaptionTest, ShowsStartUntilTheFirstCaptionUpdateThenTheShowFlags)
{
    TInstrumentHost host;
    auto* button = TIxButton::CreateOnSheet();
    EXPECT_EQ(button->PushButton->text(), "Start");
    button->SetElemName("Pumpe");
    EXPECT_EQ(button->PushButton->text(), "");
    button->SetSource("#13");
    const struct {
        bool name, source;
        const char* caption;
    } cases[] = {{true, true, "Pumpe =#13"}, {true, false, "Pumpe"}, {false, true, "=#13"},
                 {false, false, ""}};
    for (const auto& c : cases) {
        button->SetShowName(c.name);
        button->SetShowSource(c.source);
        EXPECT_EQ(button->PushButton->text(), c.caption) << c.name << c.source;
    }
}

TEST(ButtonLayoutTest, TheButtonCoversTheFramesInnerEdgeByOnePixel)
{
    TInstrumentHost host;
    host.Sheet.show(); // lays the button out at once, as on the program's sheet
    auto* button = TIxButton::CreateOnSheet();
    EXPECT_EQ(button->size(), QSize(100, 50));
    EXPECT_EQ(button->PushButton->geometry(), QRect(5, 5, 90, 40));
    button->SetFrameWidth(10);
    button->SetWidth(160);
    EXPECT_EQ(button->PushButton->geometry(), QRect(9, 9, 142, 32));
    EXPECT_EQ(button->Frame->geometry(), QRect(0, 0, 160, 50));
}

TEST(ButtonFileSetTest, WritesItsEntriesInOrderWithTheDefaults)
{
    TProjectHost project;
    TIxButton::CreateOnSheet();
    const std::string bytes = project.Save("defaults.orvp");
    // The default font depends on the machine; everything else is fixed.
    const size_t font = bytes.find("font name=");
    ASSERT_NE(font, std::string::npos);
    EXPECT_EQ(bytes.substr(0, font),
              "IXBUTTON\r\ndenom \"\"\r\nsource \"\"\r\nshowDenom false\r\nshowSource false\r\n"
              "position x=0 y=0\r\nsize x=100 y=50\r\ndoubleNotify false\r\n");
    EXPECT_EQ(bytes.substr(bytes.find("\r\n", font) + 2), "frameColor $00C0C0C0\r\nframewidth 6\r\n");
}

TEST(ButtonFileSetTest, ReadsTheNameFlagFromShowDenom)
{
    TProjectHost project;
    project.Load("IXBUTTON\r\ndenom \"Pumpe\"\r\nsource \"#13\"\r\nshowDenom true\r\n"
                 "doubleNotify true\r\nframewidth 3\r\n");
    ASSERT_EQ(ElementList.size(), 1u);
    auto* button = static_cast<TIxButton*>(ElementList[0]);
    EXPECT_EQ(button->PushButton->text(), "Pumpe");
    EXPECT_TRUE(button->DoubleNotify);
    EXPECT_EQ(button->PushButton->geometry(), QRect(2, 2, 96, 46));
}
