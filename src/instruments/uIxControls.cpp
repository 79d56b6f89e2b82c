/*
 * Gives an instrument its widget and ties it to the edit mode, the sub-elements and the refresh. A
 * value that arrives on another thread is shown through PostRefresh, which queues a Refresh on the
 * GUI thread. The geometry setters end in GeometryChanged, so the edit frame and the marks follow
 * each accepted change. Destruction detaches the element before its parts are taken down.
 */
#include "instruments/uIxControls.h"

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "projects/uFileLoader.h"

QWidget* InstrumentSheet = nullptr;

TIxElement::TIxElement(QWidget* owner)
    : QFrame(owner)
{
    setFrameShape(QFrame::NoFrame);
    // Without this a child widget would not paint the palette's Window colour itself.
    setAutoFillBackground(true);
    QPalette green = palette();
    green.setColor(QPalette::Window, ColorToQColor(0x008000));
    setPalette(green);
    setGeometry(0, 0, 0, 0);
}

TIxElement::~TIxElement()
{
    // No refresh pass or decoded command may reach the element while its parts go.
    Detach();
    if (CurrentElement == this)
        CurrentElement = nullptr;
    // Deleting a sub-element also removes it from Qt's child list, so the QWidget destructor does
    // not delete it a second time.
    for (TIxElement* sub : SubElements)
        sub->Destroy();
    SubElements.clear();
    delete EditComp;
    EditComp = nullptr;
}

TIxElement* TIxElement::AddSubElement(const std::string& source)
{
    auto* sub = new TIxElement(this);
    AdoptSubElement(sub, source);
    return sub;
}

void TIxElement::AdoptSubElement(TIxElement* sub, const std::string& source)
{
    sub->IsSubElement = true;
    sub->Refreshed = false;
    sub->InputKind = 1;
    sub->SetSource(source);
    SubElements.push_back(sub);
}

void TIxElement::PostRefresh()
{
    if (RefreshPosted.exchange(true))
        return;
    // A call still on its way is dropped when the element goes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the copy: a value delivered during Refresh can then queue another
            // call. Cleared afterwards, such a value could stay unshown.
            RefreshPosted = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

void TIxElement::AddRunControl(QWidget* control)
{
    RunControls.push_back(control);
    control->setFocusPolicy(InEditMode() ? Qt::NoFocus : Qt::StrongFocus);
}

void TIxElement::SetRunControlsActive(bool active)
{
    for (QWidget* control : RunControls) {
        control->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
        if (!active)
            control->clearFocus(); // a key typed while editing reaches no run control
    }
}

void TIxElement::CreateEditFrame()
{
    if (!EditComp)
        EditComp = new TEditComp(this);
}

void TIxElement::FitEditFrame()
{
    if (EditComp)
        Refit(EditComp);
}

void TIxElement::GeometryChanged()
{
    // Does nothing while FrameLocked is set, as during LoadEntries, which fits the frame once at
    // the end.
    UpdateEditFrame();
    if (InEditMode())
        RefitMarks();
}

void TIxElement::SetLeft(int value)
{
    // MaxGeometry itself is still accepted; a refused value returns before anything moves, so no
    // refit is needed.
    if (value > MaxGeometry)
        return;
    move(value, y());
    GeometryChanged();
}

void TIxElement::SetTop(int value)
{
    if (value > MaxGeometry)
        return;
    move(x(), value);
    GeometryChanged();
}

void TIxElement::SetWidth(int value)
{
    if (value > MaxGeometry)
        return;
    resize(value, height());
    GeometryChanged();
}

void TIxElement::SetHeight(int value)
{
    if (value > MaxGeometry)
        return;
    resize(width(), value);
    GeometryChanged();
}
