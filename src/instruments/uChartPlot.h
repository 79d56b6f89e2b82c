#pragma once
// The plot widget of the time charts and the ticks of its axes. The widget always paints its
// current state (a picture taken right after a setter shows the change), only the left button
// drags a zoom rectangle, and the axes write as many tick labels as fit. GUI thread.
#include <QString>
#include <qcustomplot.h>

// The step of a zoomed view's ticks: the one of 1, 2, 2.5 and 5 x 10^n nearest to step.
double RoundedStep(double step);
// The label of a tick at value on an axis whose ticks lie step apart and whose largest end is
// magnitude: three significant digits of the step, no trailing zeros; exponent form for very
// large or very small numbers.
QString TickLabelText(double value, double step, double magnitude, const QLocale& locale);

// The ticks of one axis. The configured window divides into Intervals equal parts
// ("Skalenteilung"); a zoomed view (Rounded) uses the rounded step nearest to the same count.
// Every tick keeps its grid line; where neighbouring labels would overlap in the axis's label
// font, only every second (third, ...) label is written.
class TChartTicker : public QCPAxisTicker {
public:
    explicit TChartTicker(QCPAxis* axis)
        : Axis(axis)
    {
    }
    int Intervals = 5;
    bool Rounded = false;
    // The axis length in pixels that the current labels were thinned for.
    int UsedLength = -1;
    int AxisLength() const;

protected:
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override;

private:
    double TickIndex(const QVector<double>& ticks, qsizetype i, double step) const;
    // Every how many ticks a label is written so that written labels keep apart.
    int LabelEvery(const QVector<double>& ticks, const QVector<QString>& labels,
                   double rangeSize, double step) const;
    QCPAxis* Axis;
};

class TChartPlot : public QCustomPlot {
public:
    explicit TChartPlot(QWidget* parent);
    TChartTicker* XTicker = nullptr;
    TChartTicker* YTicker = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitTicksToLayout();
};
