// The string send instrument: what the send button and Enter send on a UDP and a serial
// interface, the field keeping its text, the caption line, the square send button with its
// rescaled picture, the keyboard on the run sheet, and its project-file section.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editing/uEditMode.h"
#include "instruments/SendingHost.h"
#include "instruments/uIxStringSend.h"
#include "widgets/uTextMeasure.h"

namespace {

// Counts the key presses of one key that reach a widget.
class TKeyCounter : public QObject {
public:
    TKeyCounter(QWidget* watched, int key) : Key(key) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Key)
            ++Count;
        return false;
    }
    int Key;
    int Count = 0;
};

TIxStringSend* NewStringSend(const char* source, const char* text)
{
    auto* send = TIxStringSend::CreateOnSheet();
    send->SetSource(source);
    send->TextEdit->setText(QString::fromUtf8(text));
    return send;
}

} // namespace

TEST_F(SendingTest, TheSendButtonSendsTheTextAndTheFieldKeepsIt)
{
    auto* send = NewStringSend("#5", "Test12");
    Connect();
    QTest::mouseClick(send->SendButton, Qt::LeftButton);
    EXPECT_EQ(send->TextEdit->text(), "Test12");
    ASSERT_TRUE(send->Anim);
    EXPECT_EQ(send->Anim->Bar->geometry(), QRect(66, 0, 66, 6));
    ExpectSent({"#5STest12;"});
}

TEST_F(SendingTest, EnterInTheFieldSendsAndGoesNoFurther)
{
    auto* send = NewStringSend("#5", "Test12");
    TKeyCounter sheetSees(&Host.Sheet, Qt::Key_Return);
    TKeyCounter elementSees(send, Qt::Key_Return);
    int returnPressed = 0;
    QObject::connect(send->TextEdit, &QLineEdit::returnPressed, [&] { ++returnPressed; });
    Connect();
    QTest::keyClick(send->TextEdit, Qt::Key_Return);
    QTest::keyClick(send->TextEdit, Qt::Key_Enter);
    EXPECT_EQ(send->TextEdit->text(), "Test12");
    EXPECT_EQ(sheetSees.Count + elementSees.Count + returnPressed, 0);
    ExpectSent({"#5STest12;", "#5STest12;"});
}

TEST_F(SendingTest, TheTextGoesOutAsTypedOnTheFirstChannel)
{
    const struct {
        const char* source;
        const char* text;
        const char* sent;
    } cases[] = {{"#007", "a;b#c", "#7Sa;b#c;"}, {"#13-#5", " Grüße ", "#13S Grüße ;"}};
    for (const auto& c : cases)
        NewStringSend(c.source, c.text);
    Connect();
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        static_cast<TIxStringSend*>(ElementList[i])->SendClick();
        expected.emplace_back(cases[i].sent);
    }
    ExpectSent(expected);
}

TEST_F(SendingTest, NothingIsSentWithoutTextChannelOrConnectionButTheAnimationRuns)
{
    const struct {
        const char* source;
        const char* text;
        bool connect;
    } cases[] = {{"#5", "", true}, {"3+4", "Test12", true}, {"", "Test12", true},
                 {"#5", "Test12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.text);
        auto* send = NewStringSend(c.source, c.text);
        if (c.connect)
            Connect();
        else
            BuildDependencies();
        QTest::mouseClick(send->SendButton, Qt::LeftButton);
        EXPECT_TRUE(send->Anim);
        ExpectSent({});
        Connection->Disconnect();
        send->Destroy();
    }
}

TEST(StringSendLayoutTest, TheCaptionLineMovesTheDarkAreaDownByTheTextHeightPlusFive)
{
    TInstrumentHost host;
    auto* send = TIxStringSend::CreateOnSheet();
    send->SetElemName("Befehl");
    send->SetSource("#5");
    const QRect plain = send->EditBack->geometry();
    EXPECT_EQ(plain, QRect(6, 6, 188, 38));
    const int textHeight = MeasureTextHeight(send->CaptionLabel->font());

    send->SetShowName(true);
    EXPECT_FALSE(send->CaptionLabel->isHidden());
    EXPECT_EQ(send->CaptionLabel->text(), "Befehl ");
    EXPECT_EQ(send->CaptionLabel->geometry(), QRect(12, 9, 182, textHeight));
    EXPECT_EQ(send->EditBack->y(), 6 + textHeight + 5);
    EXPECT_EQ(send->EditBack->height(), 50 - (6 + textHeight + 5) - 6);

    send->SetShowSource(true);
    EXPECT_EQ(send->CaptionLabel->text(), "Befehl => #5");
    send->SetShowName(false);
    EXPECT_EQ(send->CaptionLabel->text(), "=> #5");

    send->SetShowSource(false);
    EXPECT_TRUE(send->CaptionLabel->isHidden());
    EXPECT_EQ(send->EditBack->geometry(), plain);
}

TEST(StringSendLayoutTest, TheSendButtonStaysASquareAtTheRightEndWithItsPictureRescaled)
{
    TInstrumentHost host;
    host.Sheet.show();
    auto* send = TIxStringSend::CreateOnSheet();
    for (QSize size : {QSize(200, 50), QSize(300, 60), QSize(120, 90)}) {
        SCOPED_TRACE(size.width());
        send->SetWidth(size.width());
        send->SetHeight(size.height());
        const QRect back = send->EditBack->geometry();
        const QRect button = send->SendButton->geometry();
        EXPECT_EQ(button.width(), button.height());
        EXPECT_EQ(button.height(), back.height() + 2);
        EXPECT_EQ(button.top(), back.top() - 1);
        EXPECT_EQ(button.right(), back.right() + 1);
        const int side = button.width() - 4;
        EXPECT_EQ(send->SendGlyph.size(), QSize(side, side));
        EXPECT_EQ(send->SendButton->iconSize(), QSize(side, side));
        // The send symbol is drawn on the button: its dark arrow shows in the middle.
        const QImage shown = send->SendButton->grab().toImage();
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_LT(middle.lightness(), 200) << middle.name().toStdString();
    }
}

TEST(StringSendLayoutTest, TheFieldTakesTheWholeInnerHeightOfTheDarkArea)
{
    TInstrumentHost host;
    auto* send = TIxStringSend::CreateOnSheet();
    send->SetFrameWidth(3);
    const QRect back = send->EditBack->geometry();
    EXPECT_EQ(back, QRect(3, 3, 194, 44));
    EXPECT_EQ(send->TextEdit->geometry(), QRect(4, 4, 194 - 44 - 1, 42));
}

TEST(RunSheetKeyboardTest, TabReachesTheSendingControlsOnTheRunSheetButNotInEditMode)
{
    TInstrumentHost host;
    CreateEditPanel(&host.Sheet);
    auto* send = TIxStringSend::CreateOnSheet();
    for (QWidget* control : {static_cast<QWidget*>(send->TextEdit),
                             static_cast<QWidget*>(send->SendButton)})
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);

    host.Sheet.show();
    QApplication::setActiveWindow(&host.Sheet);
    send->TextEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return send->TextEdit->hasFocus(); }, 20000));
    QTest::keyClick(send->TextEdit, Qt::Key_Tab);
    EXPECT_TRUE(send->SendButton->hasFocus());

    SetEditMode(true);
    EXPECT_FALSE(send->SendButton->hasFocus());
    for (QWidget* control : {static_cast<QWidget*>(send->TextEdit),
                             static_cast<QWidget*>(send->SendButton)})
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
    SetEditMode(false);
    EXPECT_TRUE(send->TextEdit->focusPolicy() & Qt::TabFocus);
    send->Destroy();
    FreeEditPanel();
}

TEST(StringSendFileSetTest, WritesItsEntriesInOrderWithTheDefaults)
{
    TProjectHost project;
    TIxStringSend::CreateOnSheet();
    const std::string bytes = project.Save("defaults.orvp");
    // The default font depends on the machine; everything else is fixed.
    const size_t font = bytes.find("font name=");
    ASSERT_NE(font, std::string::npos);
    EXPECT_EQ(bytes.substr(0, font),
              "IXSTRINGSEND\r\ndenom \"\"\r\nsource \"\"\r\nshowName false\r\nshowSource false\r\n"
              "position x=0 y=0\r\nsize x=200 y=50\r\n");
    EXPECT_EQ(bytes.substr(bytes.find("\r\n", font) + 2),
              "bckGndColor $00FFFFFF\r\neditBackColor $20000000\r\nframeColor $00C0C0C0\r\n"
              "framewidth 6\r\n");
}

TEST(StringSendFileSetTest, ReadsTheNameFlagFromShowName)
{
    TProjectHost project;
    project.Load("IXSTRINGSEND\r\ndenom \"Befehl\"\r\nshowName true\r\neditBackColor $0000FFFF\r\n");
    ASSERT_EQ(ElementList.size(), 1u);
    auto* send = static_cast<TIxStringSend*>(ElementList[0]);
    EXPECT_FALSE(send->CaptionLabel->isHidden());
    EXPECT_EQ(send->CaptionLabel->text(), "Befehl ");
    EXPECT_EQ(send->TextEdit->palette().color(QPalette::Base), QColor(255, 255, 0));
}
