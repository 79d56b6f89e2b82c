#pragma once
// TIxElement: the widget of every instrument on the run sheet, on top of the widget-free
// TIxElementBase. Also the sheet the instruments live on, the rectangle shape several
// instruments draw their frame with, and the font value at the widget boundary.
#include <QFrame>
#include <QWidget>
#include <cstdint>

#include "common/uFontValue.h"
#include "instruments/uIxElementBase.h"

class TEditComp;

// The run sheet's scroll-box content widget: owner and parent of every instrument. Set by the
// start-up routine (tests set their own). GUI thread.
extern QWidget* InstrumentSheet;

class TIxElement : public QFrame, public TIxElementBase {
    Q_OBJECT
public:
    // Parent := owner (the instrument sheet); painted $008000 without bevel; bounds 0.
    explicit TIxElement(QWidget* owner);
    // Leaves every list before the widget goes, then frees the edit frame.
    ~TIxElement() override;

    // The element's selection frame in edit mode; created by each class constructor through
    // CreateEditFrame, freed with the element (null if the edit panel went first).
    TEditComp* EditComp = nullptr;

    // Geometry accessors of the "Position" and "Abmaße" rows and the "position" and "size"
    // entries: set the control, re-fit the edit frame and, in edit mode, redraw the marks. A
    // value above MaxGeometry, which no project file holds, is refused.
    int GetLeft() const { return x(); }
    void SetLeft(int value);
    int GetTop() const { return y(); }
    void SetTop(int value);
    int GetWidth() const { return width(); }
    void SetWidth(int value);
    int GetHeight() const { return height(); }
    void SetHeight(int value);

protected:
    // Class constructors call this once their child controls exist.
    void CreateEditFrame();
    void FitEditFrame() override;

private:
    void GeometryChanged();
};

// A rectangle filling its parent, drawn with a pen and a brush; the pen lies inside the bounds.
class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent);

    uint32_t BrushColor = 0xFFFFFF; // 0x00BBGGRR
    uint32_t PenColor = 0x000000;
    int PenWidth = 1;               // 0 draws a one-pixel line
    Qt::PenJoinStyle PenJoin = Qt::MiterJoin;

    void SetBrushColor(uint32_t color);
    void SetPenColor(uint32_t color);
    void SetPenWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Font value <-> widget font and text colour (the colour lives in the widget's palette).
TFontValue FontValueOf(const QWidget* widget);
void ApplyFontValue(QWidget* widget, const TFontValue& font);
