#pragma once
// The plot frame that every chart kind shares (the time chart, the multi time chart, the XY
// chart and the spectrum): the framed plot with the caption line above it, the axes with their
// grid ("Skalenteilung"), the colours around and behind the plot, the user's zoom (a dragged
// rectangle, a double click or "Zoom zurücksetzen" returns), and the context menu with the
// picture and the data export. What the plot shows and its unzoomed view are the kind's own.
#include <QMouseEvent>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uCaptionLine.h"
#include "instruments/uChartExport.h"
#include "instruments/uIxFramed.h"

class QCustomPlot;
class QCPGraph;
class QLabel;
class TChartPlot;
class TFLSet;

// Sets the low or the high end of a range; an end that would reach or pass the other one moves
// the other end first, so that the span stays. A range the chart cannot draw is refused (false)
// and the range stays: an end that is no finite number, ends beyond what the plot can draw,
// or a span lost to rounding (min + span == min).
bool SetRangeEnd(double value, bool low, double& lo, double& hi, double& span);

class TIxChartFrame : public TIxFramed {
    Q_OBJECT
public:
    // The frame, the caption line (hidden) and the plot with its axes, at the given size.
    TIxChartFrame(QWidget* owner, int width, int height);

    QCustomPlot* Chart = nullptr;
    QLabel* NameLabel = nullptr;
    int CaptionHeight = 0;
    bool Zoomed = false;
    int XIntervals = 5, YIntervals = 5;

    // A curve of the colour (0x00BBGGRR) that keeps its points inside the plot when drawn.
    QCPGraph* AddCurve(uint32_t color);
    // Line and 2 x 2 point colour of a curve.
    void ColorCurve(QCPGraph* graph, uint32_t color);

    void UpdateCaption() override { BuildCaption(); }
    void SourceChanged() override { BuildCaption(); }
    // The caption line the kind's CaptionLine gives, shown or hidden, and the plot below it.
    void BuildCaption();
    void LayoutChart();
    // Back to the kind's own view. GUI thread.
    void ResetZoom();
    // Zooms into the given ranges as a dragged rectangle does. GUI thread.
    void ZoomTo(double x1, double x2, double y1, double y2);

    // Accessors of the shared rows and entries. GUI thread.
    int GetXIntervals() const { return XIntervals; }
    void SetXIntervals(int count);
    int GetYIntervals() const { return YIntervals; }
    void SetYIntervals(int count);
    // The chart around the plot shows the frame's background colour too.
    void SetBackgroundColor(uint32_t color) override;
    uint32_t GetCurveBackColor() const { return CurveBackColor; }
    void SetCurveBackColor(uint32_t color);

protected:
    // The caption line's text and whether it shows.
    virtual TCaptionLine CaptionLine() const = 0;
    // Sets the axes to the unzoomed view (the live window, the fixed or fitted ranges).
    virtual void ShowView() = 0;
    // The lines of "Daten exportieren…" as they are now.
    virtual TCsvTable ExportTable() = 0;
    // Zoom on or off; the axes label rounded steps while zoomed.
    virtual void SetZoomed(bool zoomed);
    void LayoutContents() override { LayoutChart(); }
    TChartPlot* Plot = nullptr; // Chart, with its tickers

private:
    void SetupAxes();
    void ShowContextMenu(const QPoint& pos);
    void SavePicture();
    void ExportData();

    uint32_t CurveBackColor = 0xFFFFFF;
};

// The rows and entries of the frame (uIxChartRows), for every chart kind. Start-up, GUI thread.
// "Skalenteilung" with the captions of its two counts.
void AddChartGridRow(const QString& xLabel, const QString& yLabel);
// "Hintergrundfarbe" and "Kurvenhintergrund".
void AddChartBackgroundRows();
// "Rahmenfarbe" and "Rahmenbreite".
void AddChartFrameRows();
// "spacing"; "bckGndColor" and "curveBackColor"; "frameColor" and "framewidth".
void AddChartGridEntry(TFLSet& section);
void AddChartBackgroundEntries(TFLSet& section);
void AddChartFrameEntries(TFLSet& section);
