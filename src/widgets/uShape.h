#pragma once
// TShape: a rectangle filling its bounds, drawn with a pen and a brush. Instruments draw their
// frames with it, the sheets and the main window their frames, lines and status boxes.
#include <QWidget>
#include <cstdint>

class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent);

    uint32_t BrushColor = 0xFFFFFF; // 0x00BBGGRR
    uint32_t PenColor = 0x000000;
    int PenWidth = 1;               // 0 draws a one-pixel line
    Qt::PenJoinStyle PenJoin = Qt::MiterJoin;

    // Each stores and repaints. GUI thread.
    void SetBrushColor(uint32_t color);
    void SetPenColor(uint32_t color);
    void SetPenWidth(int width);

protected:
    // The pen lies inside the bounds.
    void paintEvent(QPaintEvent* event) override;
};
