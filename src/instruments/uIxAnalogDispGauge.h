#pragma once
// TAnalogDisp: the scale control of the analog gauge. It paints a horizontal linear scale
// (main ticks, fine ticks between them) and a needle for a value within a range, on an
// off-screen image that covers the whole control, so nothing is ever erased first.
#include <QWidget>
#include <cstdint>

class TAnalogDisp : public QWidget {
public:
    explicit TAnalogDisp(QWidget* parent);

    double MinValue = 0.0;    // value at the left end of the scale
    double MaxValue = 100.0;  // value at the right end
    double NeedleValue = 0.0; // NaN is painted as MinValue and stored as such
    int Divisions = 4;        // below 1 drawn as 1
    int SubDivisions = 5;     // below 2 draws no fine ticks
    double Thickness = 3.0;   // pen width of the main ticks; the needle is 2 pixels wider
    double SubThickness = 2.0;
    uint32_t ScaleBackColor = 0xFFFFFF; // 0x00BBGGRR
    uint32_t ScaleColor = 0x000000;
    uint32_t NeedleColor = 0x0000FF;

    // Stores the value and repaints. GUI thread.
    void SetNeedleValue(double value);

    // The main divisions drawn and labelled: Divisions, at least 1 and at most
    // MaxDrawnDivisions, so that no setting makes a paint or a label row take unbounded time.
    int DrawnDivisions() const;
    static constexpr int MaxDrawnDivisions = 1000;

    // Left and right end of the scale for a control width: width / 8 and 7 * width / 8.
    static int ScaleStart(int width) { return width / 8; }
    static int ScaleEnd(int width) { return 7 * width / 8; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // x of the needle for NeedleValue on a scale from x0 spanning span pixels.
    int NeedleX(int x0, int span);
};
