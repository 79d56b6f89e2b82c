#pragma once
// TIxElement: the widget of every instrument on the run sheet, on top of the widget-free
// TIxElementBase, and the sheet the instruments live on.
#include <QFrame>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/uFontValue.h"
#include "instruments/uIxElementBase.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

class TEditComp;

// The run sheet's scroll-box content widget: owner and parent of every instrument. Set by the
// start-up routine (tests set their own). GUI thread.
extern QWidget* InstrumentSheet;

// A new instrument of class T on InstrumentSheet, shown: what every kind's CreateOnSheet does.
// GUI thread.
template <class T>
T* NewOnSheet()
{
    auto* element = new T(InstrumentSheet);
    element->show();
    return element;
}

class TIxElement : public QFrame, public TIxElementBase {
    Q_OBJECT
public:
    // Parent := owner (the instrument sheet); painted $008000 without bevel; bounds 0.
    explicit TIxElement(QWidget* owner);
    // Leaves every list before the widget goes, then destroys its sub-elements and frees the
    // edit frame.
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

    // Sub-elements carry further formulas of an instrument (the multi time chart's curves 2 to
    // 4): plain elements, children of this one and 0 x 0 pixels in size, with IsSubElement set,
    // Refreshed off, InputKind 1 and the given formula. They join ElementList after the
    // elements before them, so the dependency build compiles and registers them like any
    // element, and they receive SetValue; they are never saved nor shown in the editor, and
    // this element destroys them when it goes. The owner reads their Value in its copy step.
    // GUI thread.
    TIxElement* AddSubElement(const std::string& source);
    std::vector<TIxElement*> SubElements;

    // For kinds that show from their own SetValue instead of the alive tick (the LED): asks
    // the GUI thread to Refresh this element (copy under the decoder lock, then show), in the
    // order of arrival. Requests made before that Refresh ran merge into it, so a flood of
    // values costs one queued call. Any thread; the decoder calls it under the decoder lock.
    void PostRefresh();

    // The controls a user works with on the run sheet (a button, a text field): Tab and a click
    // reach them there. In edit mode the sheet belongs to the editing, and they take no
    // keyboard focus. GUI thread.
    void AddRunControl(QWidget* control);
    // Called by the edit mode for every instrument: false when it turns on, true when off.
    void SetRunControlsActive(bool active);

protected:
    // The same for a sub-element of a class of its own, created with this element as owner.
    void AdoptSubElement(TIxElement* sub, const std::string& source);
    // Class constructors call this once their child controls exist.
    void CreateEditFrame();
    void FitEditFrame() override;

private:
    void GeometryChanged();

    std::atomic<bool> RefreshPosted{false};
    std::vector<QWidget*> RunControls; // children of the element
};
