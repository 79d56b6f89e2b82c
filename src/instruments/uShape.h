#pragma once
// A plain shape: a rectangle filled with a brush colour and outlined with a 1-pixel pen, or
// without outline. Status boxes, the heartbeat, separator lines and the send animation's bar.
#include <QColor>
#include <QWidget>

class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor = Qt::white;
    QColor PenColor = Qt::black;
    bool PenVisible = true;

    void SetBrushColor(const QColor& color);
    void SetPenColor(const QColor& color);
    void SetPenVisible(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
};
