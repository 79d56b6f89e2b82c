// The flat picture button: hover and press colours, and the return to its own colour.
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "shell/IconButton.h"

namespace {
// The event is sent rather than posted, so the button's handler has run by the time this returns
// and the colour can be checked at once. No real pointer movement is involved.
void Enter(QWidget* w)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &event);
}

void Leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

struct IconButtonFixture : ::testing::Test {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    // Window is the parent and deletes the button, so the raw pointer needs no delete. Window must
    // stay declared above Button, because members are initialised in that order.
    TIconButton* Button = new TIconButton(Window.get());
    const QColor Own{192, 192, 192};

    void SetUp() override
    {
        Button->setGeometry(0, 0, 29, 29);
        Button->SetColor(Own);
        Window->show();
    }
};
} // namespace

TEST_F(IconButtonFixture, LightsUpOnEnterAndDarkensWhilePressed)
{
    Enter(Button);
    EXPECT_EQ(Button->Color(), QColor(210, 237, 251));
    QTest::mousePress(Button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Button->Color(), QColor(194, 231, 250));
    EXPECT_TRUE(Button->BevelLowered());
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(5, 5));
    // Releasing with the pointer still inside goes back to the hover colour, not to Own.
    EXPECT_EQ(Button->Color(), QColor(210, 237, 251));
    EXPECT_FALSE(Button->BevelLowered());
}

TEST_F(IconButtonFixture, ReturnsToItsOwnColourOnLeaveAfterAClick)
{
    QSignalSpy clicks(Button, &TIconButton::Clicked);
    Enter(Button);
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(5, 5));
    Leave(Button);
    EXPECT_EQ(Button->Color(), Own);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(IconButtonFixture, ReturnsToItsOwnColourWhenLeftWhilePressed)
{
    Enter(Button);
    QTest::mousePress(Button, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer leaves before the release, so the release that follows must not bring the hover
    // colour back.
    Leave(Button);
    EXPECT_EQ(Button->Color(), Own);
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Button->Color(), Own);
}

TEST_F(IconButtonFixture, StretchesThePictureInsideTheBorderWithAlphaSeeThrough)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    Button->SetAlpha(QColor(192, 192, 192));
    Button->SetPicture(picture);
    // A border of one pixel on each side leaves 29 - 2 = 27.
    ASSERT_EQ(Button->Buffer.size(), QSize(27, 27));
    const QImage buffer = Button->Buffer.toImage();
    // Stretching 4 pixels to 27 gives each source pixel 6.75, so (0, 0) lies wholly in the red one
    // and (20, 20) wholly in grey ones, which the alpha colour makes transparent.
    EXPECT_EQ(buffer.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(buffer.pixel(20, 20)), 0);

    // Resizing alone must rebuild the buffer from the kept picture: 40 - 2 by 20 - 2.
    Button->resize(40, 20);
    EXPECT_EQ(Button->Buffer.size(), QSize(38, 18));
}
