/*
 * Keeps a row of child tab widgets in step with one selected index. The owner fills in captions
 * and widths, then ArrangeTabs places the tabs and has each paint its normal and selected picture
 * in advance. After that a selection only moves, enlarges and raises tabs, and painting just
 * copies a finished picture. A mouse release goes from the tab through TabClick to SelectTab,
 * which switches the tabs before it calls OnTabChange.
 */
#include "shell/uTabBar.h"

#include <QMouseEvent>
#include <QPainter>

TTabBar* TabBar = nullptr;

namespace {
constexpr int EdgeGrey = 143;

QColor Grey(int level)
{
    return QColor(level, level, level);
}
} // namespace

// --- TTabElement ---------------------------------------------------------------------------

TTabElement::TTabElement(TTabBar* owner)
    : QWidget(owner)
    , Bar(owner)
{
    DrawImages();
}

void TTabElement::DrawCaption(QImage& image)
{
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(Qt::black);
    // Centres the caption by its advance width and line height; drawText expects the baseline,
    // hence the ascent added to the top.
    const QFontMetrics metrics(font());
    const int x = (image.width() - metrics.horizontalAdvance(TabCaption)) / 2;
    const int y = (image.height() - metrics.height()) / 2;
    painter.drawText(x, y + metrics.ascent(), TabCaption);
}

void TTabElement::DrawImages()
{
    // The tab must have its normal size here, because the selected picture is made 4 pixels larger
    // both ways. ArrangeTabs therefore draws before it enlarges the selected tab.
    const int w = width();
    const int h = height();

    // Normal picture: grey outline on white, a gradient from light to darker grey.
    NormalImage = QImage(qMax(w, 1), qMax(h, 1), QImage::Format_RGB32);
    NormalImage.fill(Qt::white);
    {
        QPainter painter(&NormalImage);
        painter.setPen(Grey(EdgeGrey));
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, w - 1, h - 1);
        // Rows 2 to 10 fall from 245 to 221 in steps of 3.
        for (int y = 2; y <= 10 && y <= h - 2; ++y) {
            painter.setPen(Grey(245 - 3 * (y - 2)));
            painter.drawLine(1, y, w - 2, y);
        }
        // The rest falls from 220 to 205 at row h - 2, whatever the height; h = 13 would divide by
        // zero.
        if (h - 13 != 0) {
            for (int y = 11; y <= h - 2; ++y) {
                painter.setPen(Grey(220 - (15 * (y - 11)) / (h - 13)));
                painter.drawLine(1, y, w - 2, y);
            }
        }
    }
    // The block above ends its painter first, since an image takes only one active painter at a
    // time.
    DrawCaption(NormalImage);

    // Selected picture: white, outlined left, top and right only, so it opens downward.
    ActiveImage = QImage(w + 4, h + 4, QImage::Format_RGB32);
    ActiveImage.fill(Qt::white);
    {
        QPainter painter(&ActiveImage);
        painter.setPen(Grey(EdgeGrey));
        painter.drawLine(0, 0, 0, h + 3);
        painter.drawLine(0, 0, w + 3, 0);
        painter.drawLine(w + 3, 0, w + 3, h + 3);
    }
    DrawCaption(ActiveImage);
}

void TTabElement::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Active ? ActiveImage : NormalImage);
}

void TTabElement::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the tab selects nothing, so a press can be cancelled by dragging off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Bar->TabClick(Index);
}

// --- TTabBar -------------------------------------------------------------------------------

TTabBar::TTabBar(QWidget* owner, int tabCount)
    : QWidget(owner)
    , TabWidths(tabCount, 0)
    , TabCaptions(tabCount)
    , TabCount(tabCount)
    , TabLefts(tabCount, 0)
{
    for (int i = 0; i < tabCount; ++i) {
        auto* tab = new TTabElement(this);
        tab->Index = i;
        tab->show();
        Tabs.push_back(tab);
    }
}

void TTabBar::SetColor(const QColor& color)
{
    BarColor = color;
    DrawBackground();
}

void TTabBar::DrawBackground()
{
    Background = QPixmap(qMax(width(), 1), qMax(height(), 1));
    Background.fill(BarColor);
    QPainter painter(&Background);
    painter.setPen(Grey(EdgeGrey));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    update();
}

int TTabBar::NeededWidth() const
{
    if (TabCount == 0)
        return 0;
    // The 2 is the selected tab's overhang on the right.
    return TabLefts[TabCount - 1] + TabWidths[TabCount - 1] + 2;
}

void TTabBar::ArrangeTabs()
{
    DrawBackground();
    if (TabCount == 0)
        return;
    // Leaves room for the first tab's overhang. Widths 50 and 60 give lefts 2 and 53; tab 0 when
    // selected covers 0 to 53, one pixel of its neighbour.
    TabLefts[0] = 2;
    for (int i = 0; i + 1 < TabCount; ++i)
        TabLefts[i + 1] = TabLefts[i] + TabWidths[i] + 1;
    for (int i = 0; i < TabCount; ++i) {
        TTabElement* tab = Tabs[i];
        tab->Index = i;
        tab->TabCaption = TabCaptions[i];
        tab->Active = false;
        tab->setGeometry(TabLefts[i], 4, TabWidths[i], height() - 4);
        tab->DrawImages();
    }
    if (ActiveTab >= 0 && ActiveTab < TabCount) {
        TTabElement* active = Tabs[ActiveTab];
        active->Active = true;
        active->setGeometry(TabLefts[ActiveTab] - 2, 0, TabWidths[ActiveTab] + 4, height());
        active->raise();
    }
}

void TTabBar::Deactivate(int index)
{
    TTabElement* tab = Tabs[index];
    tab->hide();
    tab->Active = false;
    tab->setGeometry(TabLefts[index], 4, TabWidths[index], height() - 4);
    tab->show();
}

// The selected tab lies above its neighbours, which it overlaps by one pixel on each side.
void TTabBar::Activate(int index)
{
    TTabElement* tab = Tabs[index];
    tab->hide();
    tab->Active = true;
    tab->setGeometry(TabLefts[index] - 2, 0, TabWidths[index] + 4, height());
    tab->raise();
    tab->show();
}

void TTabBar::SelectTab(int index)
{
    if (index < 0 || index >= TabCount)
        return;
    // Uses the old ActiveTab, so it must run before the index changes.
    Deactivate(ActiveTab);
    ActiveTab = index;
    Activate(index);
    // Called last, so the handler already finds the new index in ActiveTab.
    if (OnTabChange)
        OnTabChange(this);
}

void TTabBar::TabClick(int index)
{
    if (index == ActiveTab)
        return;
    SelectTab(index);
}

void TTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, Background);
}

void TTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the background follows a resize; the tabs keep their geometry until ArrangeTabs runs
    // again.
    DrawBackground();
}
