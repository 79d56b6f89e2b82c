#pragma once
// TIxElement: the widget of every instrument on the run sheet, on top of the widget-free
// TIxElementBase, and the sheet the instruments live on.
#include <QFrame>
#include <QWidget>
#include <cstdint>

#include "common/uFontValue.h"
#include "instruments/uIxElementBase.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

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
    // entries: set the control, re-fit the edit frame and, in edit mode, redraw the marks.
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
