#include "instruments/uChartPlot.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {
constexpr int MaxIntervals = 100; // more ticks than this are drawn as this many
constexpr int MaxRoundedTicks = 1000;
constexpr int LayoutPasses = 3;

int Decade(double value)
{
    return static_cast<int>(std::floor(std::log10(std::abs(value))));
}

// A number as fixed-point text with the given decimals, without trailing zeros.
QString FixedText(double value, int decimals, const QLocale& locale)
{
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}
} // namespace

double RoundedStep(double step)
{
    if (!std::isfinite(step) || step <= 0)
        return step;
    const double scale = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / scale;
    double best = 1;
    for (double candidate : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(std::log(candidate / mantissa)) < std::abs(std::log(best / mantissa)))
            best = candidate;
    return best * scale;
}

QString TickLabelText(double value, double step, double magnitude, const QLocale& locale)
{
    if (std::abs(value) < std::abs(step) * 1e-9)
        value = 0; // a tick at zero that picked up rounding
    if (!std::isfinite(step) || step <= 0)
        return locale.toString(value, 'g', 6);
    const int stepDecade = Decade(step);
    if (magnitude < 1e7 && stepDecade >= -6)
        return FixedText(value, std::max(0, 2 - stepDecade), locale);
    const int digits = value == 0 ? 1 : std::clamp(Decade(value) - stepDecade + 3, 1, 15);
    return locale.toString(value, 'g', digits);
}

int TChartTicker::AxisLength() const
{
    const QCPAxisRect* rect = Axis->axisRect();
    return Axis->orientation() == Qt::Horizontal ? rect->width() : rect->height();
}

void TChartTicker::generate(const QCPRange& range, const QLocale& locale, QChar, int,
                            QVector<double>& ticks, QVector<double>* subTicks,
                            QVector<QString>* tickLabels)
{
    UsedLength = AxisLength();
    const int intervals = std::clamp(Intervals, 1, MaxIntervals);
    ticks.clear();
    double step = range.size() / intervals;
    if (Rounded) {
        step = RoundedStep(step);
        const double first = std::ceil(range.lower / step - 1e-9);
        const double last = std::floor(range.upper / step + 1e-9);
        for (double i = first; i <= last && ticks.size() < MaxRoundedTicks; ++i)
            ticks.append(i * step);
    } else {
        for (int i = 0; i <= intervals; ++i)
            ticks.append(i == intervals ? range.upper : range.lower + i * step);
    }
    if (subTicks)
        subTicks->clear();
    if (!tickLabels)
        return;
    tickLabels->clear();
    const double magnitude = std::max(std::abs(range.lower), std::abs(range.upper));
    for (double tick : ticks)
        tickLabels->append(TickLabelText(tick, step, magnitude, locale));
    const int every = LabelEvery(ticks, *tickLabels, range.size(), step);
    for (qsizetype i = 0; i < ticks.size(); ++i)
        if (std::fmod(TickIndex(ticks, i, step), every) != 0)
            (*tickLabels)[i].clear();
}

// The configured window counts its ticks from its left end; a rounded view counts from zero,
// so that the written labels stay put while it moves.
double TChartTicker::TickIndex(const QVector<double>& ticks, qsizetype i, double step) const
{
    return Rounded ? std::abs(std::round(ticks[i] / step)) : static_cast<double>(i);
}

int TChartTicker::LabelEvery(const QVector<double>& ticks, const QVector<QString>& labels,
                             double rangeSize, double step) const
{
    const int length = AxisLength();
    if (length <= 0 || ticks.size() < 2 || rangeSize <= 0)
        return 1;
    const QFontMetrics metrics(Axis->tickLabelFont());
    const bool across = Axis->orientation() == Qt::Horizontal;
    const double gap = across ? metrics.horizontalAdvance(QLatin1Char(' ')) : 2;
    const auto extent = [&](qsizetype i) {
        return across ? metrics.horizontalAdvance(labels[i]) : metrics.height();
    };
    const double pixelsPerUnit = length / rangeSize;
    const int n = static_cast<int>(ticks.size());
    for (int every = 1; every < n; ++every) {
        bool fits = true;
        qsizetype previous = -1;
        for (qsizetype i = 0; i < ticks.size() && fits; ++i) {
            if (std::fmod(TickIndex(ticks, i, step), every) != 0)
                continue;
            if (previous >= 0) {
                const double apart = (ticks[i] - ticks[previous]) * pixelsPerUnit;
                fits = apart >= (extent(i) + extent(previous)) / 2.0 + gap;
            }
            previous = i;
        }
        if (fits)
            return every;
    }
    return n;
}

TChartPlot::TChartPlot(QWidget* parent)
    : QCustomPlot(parent)
{
    for (QCPAxis* axis : {xAxis, yAxis}) {
        auto ticker = QSharedPointer<TChartTicker>::create(axis);
        (axis == xAxis ? XTicker : YTicker) = ticker.data();
        axis->setTicker(ticker);
    }
    connect(this, &QCustomPlot::afterLayout, this, &TChartPlot::FitTicksToLayout);
}

// The ticks are made before the layout places the axes (their labels decide the margins);
// when the layout then gives an axis another length, the labels are thinned again for it.
void TChartPlot::FitTicksToLayout()
{
    for (int pass = 0; pass < LayoutPasses; ++pass) {
        if (XTicker->UsedLength == XTicker->AxisLength() &&
            YTicker->UsedLength == YTicker->AxisLength())
            return;
        plotLayout()->update(QCPLayoutElement::upPreparation);
        plotLayout()->update(QCPLayoutElement::upMargins);
        plotLayout()->update(QCPLayoutElement::upLayout);
    }
}

// Setters queue their replot; a picture taken before it ran (the edit frame's snapshot, an
// export) would show the chart one change late, so a paint runs the pending replot first.
void TChartPlot::paintEvent(QPaintEvent* event)
{
    if (mReplotQueued)
        replot(rpQueuedRefresh);
    QCustomPlot::paintEvent(event);
}

// Only the left button drags a zoom rectangle; the right one opens the context menu.
void TChartPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void TChartPlot::mouseMoveEvent(QMouseEvent* event)
{
    // A zoom rectangle lives only while the left button is held: a release that went
    // elsewhere (a popup took the mouse) ends it.
    if (selectionRect()->isActive() && !(event->buttons() & Qt::LeftButton))
        selectionRect()->cancel();
    QCustomPlot::mouseMoveEvent(event);
}

void TChartPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}
