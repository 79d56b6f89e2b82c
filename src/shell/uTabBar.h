#pragma once
// The self-drawn tab bar of the main window. Each tab is a small panel holding two prepared
// pictures (normal and selected); the selected tab is 2 pixels wider on each side, reaches the
// top and bottom of the bar and opens downward into the tool area below.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class TTabBar;

class TTabElement : public QWidget {
public:
    explicit TTabElement(TTabBar* owner);

    int Index = 0;
    bool Active = false;
    QString TabCaption;
    QImage NormalImage;
    QImage ActiveImage;

    // Draws both pictures for the tab's current size and caption.
    void DrawImages();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TTabBar* Bar;
    void DrawCaption(QImage& image);
};

class TTabBar : public QWidget {
public:
    TTabBar(QWidget* owner, int tabCount);

    std::vector<TTabElement*> Tabs;
    std::vector<int> TabWidths;
    std::vector<QString> TabCaptions;
    std::function<void(TTabBar*)> OnTabChange;
    int ActiveTab = 0;
    const int TabCount;
    std::vector<int> TabLefts;
    QPixmap Background;

    QColor Color() const { return BarColor; }
    void SetColor(const QColor& color);

    // Lays the tabs out after the owner has set captions and widths.
    void ArrangeTabs();
    // The width the bar needs to show every tab whole, the selected one with its overhang.
    int NeededWidth() const;
    // Selects a tab by program; unlike a click it runs the change again for the selected tab.
    void SelectTab(int index);
    // A click on the tab with this index; a click on the selected tab does nothing.
    void TabClick(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor BarColor = QColor(192, 192, 192);
    void DrawBackground();
    void Activate(int index);
    void Deactivate(int index);
};

// The main window's tab bar, created by the start-up routine.
extern TTabBar* TabBar;
