// The tab bar: tab places, the selected tab's bounds and pictures, click versus SelectTab,
// and the background that follows the bar's width.
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "shell/uTabBar.h"

namespace {
// Window owns the bar as its Qt parent, so Bar is a plain pointer and is deleted with the window.
// Changes counts the calls of OnTabChange.
struct TabBarFixture : ::testing::Test {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    TTabBar* Bar = nullptr;
    int Changes = 0;

    void SetUp() override
    {
        Window->resize(954, 200);
        Bar = new TTabBar(Window.get(), 5);
        Bar->setGeometry(120, 0, 954 - 255, 30);
        const char* captions[] = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
        for (int i = 0; i < 5; ++i) {
            Bar->TabCaptions[i] = QString::fromUtf8(captions[i]);
            Bar->TabWidths[i] = 100;
        }
        // Captions and widths have to be set before this call, which places the tabs from them.
        Bar->ArrangeTabs();
        // Connected last, so that nothing done during the setup is counted and Changes starts at
        // 0.
        Bar->OnTabChange = [this](TTabBar*) { ++Changes; };
        Window->show();
    }
};

// An unselected tab starts 4 below the top and is 26 high, so it ends at the bar's lower edge, 4 +
// 26 = 30.
QRect NormalBounds(int left)
{
    return QRect(left, 4, 100, 26);
}
} // namespace

TEST_F(TabBarFixture, PlacesTabsAtFixedLeftsWithTheFirstOneSelected)
{
    // Each left is the previous one plus the width of 100 and a gap of 1: 2, 103, 204 and so on.
    const int lefts[] = {2, 103, 204, 305, 406};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bar->TabLefts[i], lefts[i]);
        EXPECT_EQ(Bar->Tabs[i]->Index, i);
        // The selected tab is 2 wider on either side and uses the full height: left 2 - 2 = 0,
        // width 100 + 4 = 104. TabLefts keeps the unselected place.
        if (i == 0)
            EXPECT_EQ(Bar->Tabs[i]->geometry(), QRect(0, 0, 104, 30));
        else
            EXPECT_EQ(Bar->Tabs[i]->geometry(), NormalBounds(lefts[i]));
    }
    EXPECT_EQ(Bar->ActiveTab, 0);
    EXPECT_TRUE(Bar->Tabs[0]->Active);
}

TEST_F(TabBarFixture, SelectedTabIsWiderReachesBothEdgesAndOpensDownward)
{
    Bar->SelectTab(3);
    // The tab's left of 305 moves out by 2 to 303. It now overlaps its neighbours' places, while
    // tab 0 shrinks back to its normal bounds.
    EXPECT_EQ(Bar->Tabs[3]->geometry(), QRect(303, 0, 104, 30));
    EXPECT_EQ(Bar->Tabs[0]->geometry(), NormalBounds(2));
    EXPECT_FALSE(Bar->Tabs[0]->Active);

    const QImage& active = Bar->Tabs[3]->ActiveImage;
    // Reading pixels only makes sense at the expected size, so a wrong one ends the test here.
    ASSERT_EQ(active.size(), QSize(104, 30));
    const QRgb edge = qRgb(143, 143, 143);
    EXPECT_EQ(active.pixel(0, 15), edge);
    EXPECT_EQ(active.pixel(50, 0), edge);
    EXPECT_EQ(active.pixel(103, 15), edge);
    EXPECT_EQ(active.pixel(50, 29), qRgb(255, 255, 255)); // no line along the bottom
    EXPECT_EQ(active.pixel(2, 28), qRgb(255, 255, 255));
}

TEST_F(TabBarFixture, NormalTabPictureHasOutlineAndGradient)
{
    const QImage& normal = Bar->Tabs[2]->NormalImage;
    ASSERT_EQ(normal.size(), QSize(100, 26));
    // Rows 0 and 25 are the outline and row 1 a white line. Below it the grey falls quickly from
    // 245 to 221 over rows 2 to 10, then slowly from 220 to 205 over rows 11 to 24, so both ends
    // of each slope are checked.
    const struct {
        int y;
        int grey;
    } rows[] = {{0, 143}, {1, 255}, {2, 245}, {10, 221}, {11, 220}, {24, 205}, {25, 143}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(normal.pixel(1, row.y), qRgb(row.grey, row.grey, row.grey));
    }
    EXPECT_EQ(normal.pixel(0, 12), qRgb(143, 143, 143));
    EXPECT_EQ(normal.pixel(99, 12), qRgb(143, 143, 143));
}

TEST_F(TabBarFixture, ClickOnTheSelectedTabRunsNoChangeButSelectTabDoes)
{
    QTest::mouseClick(Bar->Tabs[0], Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(Changes, 0);
    // SelectTab reports a change even for the tab already selected, which lets a caller run the
    // switch again. The bounds must not widen a second time.
    Bar->SelectTab(0);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Bar->ActiveTab, 0);
    EXPECT_EQ(Bar->Tabs[0]->geometry(), QRect(0, 0, 104, 30));
}

TEST_F(TabBarFixture, ClickOnAnotherTabSelectsItAndReportsTheChange)
{
    QTest::mouseClick(Bar->Tabs[4], Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Bar->ActiveTab, 4);
    EXPECT_EQ(Bar->Tabs[4]->geometry(), QRect(404, 0, 104, 30));
    EXPECT_EQ(Bar->Tabs[0]->geometry(), NormalBounds(2));
}

TEST_F(TabBarFixture, SelectTabIgnoresIndexesOutsideTheBar)
{
    // The nearest wrong indexes on either side of the valid 0 to 4. Neither may move the selection
    // or report a change.
    for (int index : {-1, 5}) {
        SCOPED_TRACE(index);
        Bar->SelectTab(index);
        EXPECT_EQ(Changes, 0);
        EXPECT_EQ(Bar->ActiveTab, 0);
    }
}

TEST_F(TabBarFixture, ResizingRedrawsTheBottomLineAcrossTheNewWidth)
{
    Bar->resize(900, 30);
    const QImage background = Bar->Background.toImage();
    ASSERT_EQ(background.size(), QSize(900, 30));
    // The bar was 699 wide before, so column 899 exists only if the background was drawn anew for
    // the new width.
    EXPECT_EQ(background.pixel(899, 29), qRgb(143, 143, 143));
    EXPECT_EQ(background.pixel(899, 28), qRgb(192, 192, 192));
    // The tabs keep their places; only the background depends on the bar's width.
    EXPECT_EQ(Bar->Tabs[4]->geometry(), NormalBounds(406));
}
