// The send animation's bar and self-release, and the area-averaging picture scaler.
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "instruments/uAnim.h"
#include "instruments/uIxControls.h"
#include "instruments/uStretchPicture.h"

namespace {
// Looks at direct children only and gives null when there is none, so the same call finds the bar
// and later proves that it is gone.
TShape* FindBar(QWidget* owner)
{
    return owner->findChild<TShape*>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

TEST(SendAnimationTest, BarSlidesAThirdOfTheWidthInSixStepsThenReleasesItself)
{
    QWidget control;
    control.resize(90, 40);
    control.show();
    // The animation deletes itself, so it is held in a QPointer, which turns null at that moment
    // instead of dangling.
    QPointer<TAnim> anim = new TAnim(&control, 6, control.width());
    TShape* bar = FindBar(&control);
    ASSERT_NE(bar, nullptr);
    // The bar is a third of the width and starts one third in: 90 / 3 = 30 for both x and width.
    EXPECT_EQ(bar->geometry(), QRect(30, 0, 30, 6));
    EXPECT_EQ(anim->Step, 10);
    EXPECT_TRUE(anim->Timer->isActive());
    EXPECT_EQ(anim->Timer->interval(), 25);

    QPointer<TShape> watchedBar = bar;
    // Stops at five because the object is gone after its last step. The wait tests anim before
    // reading StepCount, since the object can vanish while events are processed.
    for (int tick = 1; tick <= 5; ++tick) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return anim && anim->StepCount >= tick; }, 20000));
        EXPECT_EQ(watchedBar->x(), 30 + 10 * tick);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return anim.isNull(); }, 20000));
    EXPECT_TRUE(watchedBar.isNull());
    EXPECT_EQ(FindBar(&control), nullptr);
}

TEST(SendAnimationTest, NarrowControlsGetAStillOrEmptyBar)
{
    // Whole-number division decides these: a width of 8 gives a bar of 8 / 3 = 2 at x 2 and a step
    // of 0, so it stands still; a width of 2 gives a bar of width 0. Both must still release
    // themselves.
    const struct {
        int width;
        QRect bar;
        int step;
    } cases[] = {{8, QRect(2, 0, 2, 6), 0}, {2, QRect(0, 0, 0, 6), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget control;
        control.resize(c.width, 10);
        QPointer<TAnim> anim = new TAnim(&control, 6, c.width);
        EXPECT_EQ(anim->Bar->geometry(), c.bar);
        EXPECT_EQ(anim->Step, c.step);
        ASSERT_TRUE(QTest::qWaitFor([&] { return anim.isNull(); }, 20000));
    }
}

TEST(SendAnimationTest, AnimationOutlivesItsControlSafely)
{
    auto control = std::make_unique<QWidget>();
    control->resize(90, 10);
    QPointer<TAnim> anim = new TAnim(control.get(), 6, 90);
    // The bar is a child of the control and dies with it, but the animation must not: the next
    // line still reads through it, and it has to end later by its own timer.
    control.reset();
    EXPECT_TRUE(anim->Bar.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return anim.isNull(); }, 20000));
}

namespace {
QImage Row(std::initializer_list<QRgb> pixels)
{
    QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : pixels)
        image.setPixel(x++, 0, p);
    return image;
}

// Lists the pixels row by row from the top, with the alpha byte forced to opaque so that a
// comparison depends on colour alone.
std::vector<QRgb> PixelsOf(const QImage& image)
{
    std::vector<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(image.pixel(x, y) | 0xFF000000);
    return out;
}
} // namespace

TEST(StretchPictureTest, AveragesTheCoveredSourceAreaPerComponent)
{
    const QRgb a = qRgb(10, 100, 250), b = qRgb(20, 0, 51), c = qRgb(200, 61, 3), d = qRgb(0, 0, 0);
    // Every source is one pixel high, so these cases exercise the horizontal pass. Halves round
    // up: in the second case blue is (250 + 51) / 2 = 150.5, giving 151, and green (61 + 0) / 2 =
    // 30.5, giving 31.
    const struct {
        const char* name;
        QImage source;
        int targetWidth;
        std::vector<QRgb> expected;
    } cases[] = {
        {"2 to 4 copies each pixel twice", Row({a, b}), 4, {a, a, b, b}},
        {"4 to 2 averages pairs", Row({a, b, c, d}), 2, {qRgb(15, 50, 151), qRgb(100, 31, 2)}},
        // (p1 + p2/2)*2/3 and (p2/2 + p3)*2/3: red 13.33, 140; green 66.67, 40.67; blue 183.67, 19
        {"3 to 2 splits the middle pixel", Row({a, b, c}), 2, {qRgb(13, 67, 184), qRgb(140, 41, 19)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(c.targetWidth, 1, QImage::Format_RGB32);
        StretchPicture(c.source, target);
        EXPECT_EQ(PixelsOf(target), c.expected);
    }
}

TEST(StretchPictureTest, ScalesColumnsInTheSecondPass)
{
    QImage source(1, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(0, 1, qRgb(100, 200, 50));
    // Both directions double, so each source row fills two target rows of two pixels: four top
    // pixels, then four bottom ones.
    QImage target(2, 4, QImage::Format_RGB32);
    StretchPicture(source, target);
    const QRgb top = qRgb(0, 0, 0), bottom = qRgb(100, 200, 50);
    EXPECT_EQ(PixelsOf(target), (std::vector<QRgb>{top, top, top, top, bottom, bottom, bottom, bottom}));
}

TEST(StretchPictureTest, EmptyTargetStaysEmpty)
{
    // A default QImage is null and has no pixels to write; the call must return and leave it so.
    QImage target;
    StretchPicture(Row({qRgb(1, 2, 3)}), target);
    EXPECT_TRUE(target.isNull());
}
