#pragma once
// A chart under test records on a clock the test moves: the chart's sampling timer is
// replaced by one without a thread, and Record advances the clock one sampling period at a
// time, firing each sample, with a refresh every 400 ms as the alive tick does.
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <qcustomplot.h>

#include "instruments/uIxChartBase.h"

struct TChartClock {
    explicit TChartClock(TIxChartBase* chart)
        : Chart(chart)
    {
        chart->UseTimer(std::make_unique<TCompareTimer>([this] { return Now; }, false));
    }

    // Moves the clock by ms, firing what falls due, without a refresh.
    void Advance(int64_t ms)
    {
        Now += ms;
        Chart->Timer->RunDue();
    }

    // Records for the given seconds in steps of one period, refreshing every 400 ms.
    void Record(double seconds)
    {
        const int64_t periodMs = Chart->Timer->Interval();
        const int64_t end = Now + static_cast<int64_t>(seconds * 1000 + 0.5);
        while (Now < end) {
            Advance(periodMs);
            if ((Now - SinceRefresh) >= 400) {
                Chart->Refresh();
                SinceRefresh = Now;
            }
        }
        Chart->Refresh();
        SinceRefresh = Now;
    }

    QCPRange XRange() const { return Chart->Chart->xAxis->range(); }

    TIxChartBase* Chart;
    int64_t Now = 0;
    int64_t SinceRefresh = 0;
};

// Pixels of the image that show the colour (0x00BBGGRR) over the white plot background, at
// least 40 % covered: a one-pixel line drawn with antialiasing between two pixel rows shows as
// two rows of half-covered pixels.
inline int PixelsNear(const QImage& image, uint32_t color)
{
    const double k[3] = {double(color & 0xFF), double((color >> 8) & 0xFF),
                         double((color >> 16) & 0xFF)};
    const double d[3] = {255 - k[0], 255 - k[1], 255 - k[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double p[3] = {255.0 - c.red(), 255.0 - c.green(), 255.0 - c.blue()};
            const double cover = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd;
            double off = 0;
            for (int i = 0; i < 3; ++i)
                off += std::abs(p[i] - cover * d[i]);
            if (cover >= 0.4 && cover <= 1.2 && off < 40)
                ++count;
        }
    return count;
}

// Chooses the menu entry of the chart's context menu.
inline void TriggerMenuEntry(TIxChartFrame* chart, const QString& text)
{
    emit chart->Chart->customContextMenuRequested(QPoint(50, 50));
    QMenu* menu = chart->findChildren<QMenu*>().value(0);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->text() == text)
            action->trigger();
    menu->close();
    delete menu;
}
