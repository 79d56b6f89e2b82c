#include "editing/uEditMode.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

#include "editing/uPropertyEditor.h"
#include "widgets/uWidgetLook.h"
#include "instruments/uIxControls.h"
#include "projects/uFileLoader.h"

TEditPanel* EditPanel = nullptr;
std::vector<TEditComp*> EditComponentsList;
int QtyMarked = 0;
std::array<TEditComp*, MaxMarked> Marked{};
std::array<QWidget*, MaxMarked> MarkRects{};

namespace {
// One press on a frame, from mouse-down to mouse-up.
bool ButtonDown = false;
bool Moved = false;
QPoint Last; // in the sheet's coordinates, from which the next drag step is measured

// While the edit mode moves the marked instruments to their frames, a re-fit that keeps the
// size keeps the picture: a move changes nothing of an instrument's looks.
bool MovingMarked = false;

// The frames that hold a picture, the bytes they hold together, and the order of painting.
std::vector<TEditComp*> PictureHolders;
qint64 HeldBytes = 0;
quint64 PaintClock = 0;
quint64 TakenCount = 0;

constexpr int DragThreshold = 5;
constexpr int MarkGap = 2; // the ring lies this far outside the frame and is this wide
const QColor MarkColor(90, 196, 207);

// A mark ring: a panel cut down to its 2-pixel border. A press on the ring does nothing.
class TMarkRect : public QWidget {
public:
    explicit TMarkRect(QWidget* parent)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette ring = palette();
        ring.setColor(QPalette::Window, MarkColor);
        setPalette(ring);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

QRect MarkBounds(const TEditComp* frame)
{
    return frame->geometry().adjusted(-MarkGap, -MarkGap, MarkGap, MarkGap);
}

// Shows only the 2-pixel border of the mark; the frame inside stays visible.
void PlaceMark(QWidget* mark, const TEditComp* frame)
{
    const QRect bounds = MarkBounds(frame);
    mark->setGeometry(bounds);
    const QRegion outer(0, 0, bounds.width(), bounds.height());
    const QRegion inner(MarkGap, MarkGap, bounds.width() - 2 * MarkGap,
                        bounds.height() - 2 * MarkGap);
    mark->setMask(outer.subtracted(inner));
}

QWidget* Sheet()
{
    return EditPanel ? EditPanel->SheetBox : nullptr;
}

// The arrow and Delete keys reach EditKeyDown through the run sheet's key preview, so the
// focus goes to the scroll box; this also ends the editing of a property row.
void FocusSheet()
{
    QWidget* sheet = Sheet();
    if (!sheet)
        return;
    QWidget* target = sheet;
    for (QWidget* w = sheet; w; w = w->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(w)) {
            target = w;
            break;
        }
    target->setFocus(Qt::MouseFocusReason);
}

QPoint ToSheet(const TEditComp* frame, const QPointF& position)
{
    const QPoint local = position.toPoint();
    QWidget* sheet = Sheet();
    return sheet ? frame->mapTo(sheet, local) : frame->mapToParent(local);
}

void RaiseMarks()
{
    for (int i = 0; i < QtyMarked; ++i)
        MarkRects[i]->raise();
}

void BringPanelToFront()
{
    if (!EditPanel)
        return;
    EditPanel->raise();
    RaiseMarks();
}

// Removes entry i of the marked set and its mark, keeping the marking order.
void RemoveMarkAt(int i)
{
    delete MarkRects[i];
    for (int j = i; j + 1 < QtyMarked; ++j) {
        Marked[j] = Marked[j + 1];
        MarkRects[j] = MarkRects[j + 1];
    }
    --QtyMarked;
    Marked[QtyMarked] = nullptr;
    MarkRects[QtyMarked] = nullptr;
}

// The marked instruments take their frames' positions; the frames are re-fitted once each.
// The part of a drag step that keeps every marked frame at a position of 0..MaxGeometry, as
// the project file holds them; the group keeps its arrangement at the edge.
QPoint BoundedStep(QPoint step)
{
    for (int i = 0; i < QtyMarked; ++i) {
        const QPoint at = Marked[i]->pos();
        step.setX(std::clamp(step.x(), std::min(0, -at.x()), std::max(0, MaxGeometry - at.x())));
        step.setY(std::clamp(step.y(), std::min(0, -at.y()), std::max(0, MaxGeometry - at.y())));
    }
    return step;
}

int BoundedPosition(int v) { return std::clamp(v, 0, static_cast<int>(MaxGeometry)); }

void MoveMarkedTargetsToFrames()
{
    MovingMarked = true;
    for (int i = 0; i < QtyMarked; ++i) {
        TEditComp* frame = Marked[i];
        TIxElement* target = frame->Target;
        if (!target)
            continue;
        target->SetFrameLocked(true);
        target->SetLeft(BoundedPosition(frame->x()));
        target->SetTop(BoundedPosition(frame->y()));
        target->SetFrameLocked(false);
    }
    MovingMarked = false;
}

// The next multiple of 10 below or above, with the division truncating toward zero.
int GridDown(int v) { return ((v - 1) / 10) * 10; }
int GridUp(int v) { return (v / 10) * 10 + 10; }

// The frame takes its instrument's bounds; its picture is outdated unless the edit mode is
// moving it (and it kept its size). repaint: the frame asks for its own repaint.
void FitFrame(TEditComp* frame, bool repaint)
{
    const QRect bounds = frame->Target->geometry();
    const bool sameSize = frame->size() == bounds.size();
    if (frame->geometry() != bounds)
        frame->setGeometry(bounds);
    if (!(MovingMarked && sameSize))
        frame->PictureOutdated(repaint);
}

void NudgeMarked(int key)
{
    for (int i = 0; i < QtyMarked; ++i) {
        TEditComp* frame = Marked[i];
        int left = frame->x();
        int top = frame->y();
        switch (key) {
        case KeyLeft: left = GridDown(left); break;
        case KeyRight: left = GridUp(left); break;
        case KeyUp: top = GridDown(top); break;
        case KeyDown: top = GridUp(top); break;
        default: break;
        }
        frame->move(BoundedPosition(left), BoundedPosition(top));
    }
    RefitMarks();
    // The frames already lie at the new place, so the instruments move as plain controls.
    for (int i = 0; i < QtyMarked; ++i)
        if (TIxElement* target = Marked[i]->Target)
            target->move(Marked[i]->pos());
}
} // namespace

TEditPanel::TEditPanel(QWidget* sheet)
    : QWidget(sheet)
    , SheetBox(sheet)
{
    // Without a palette of its own the panel paints in the sheet's colour.
    setAutoFillBackground(true);
    if (sheet) {
        setGeometry(sheet->rect());
        sheet->installEventFilter(this);
    }
    hide();
}

TEditPanel::~TEditPanel()
{
    UnmarkAll();
    if (EditPanel == this)
        EditPanel = nullptr;
    ButtonDown = false;
    Moved = false;
}

bool TEditPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SheetBox && event->type() == QEvent::Resize)
        setGeometry(SheetBox->rect());
    return QWidget::eventFilter(watched, event);
}

void TEditPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!EditMode)
        return;
    // As a press on a frame: a row being edited writes its value, and the keys stay on the sheet
    // when the panel closes.
    FocusSheet();
    UnmarkAll();
    TPropertyEditor::CloseEditor();
}

void TEditPanel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

TEditComp::TEditComp(TIxElement* target)
    : QWidget(EditPanel)
    , Target(target)
{
    // Not marked opaque, although the picture covers the frame: the window would then keep the
    // union of all frames as the region the panel need not paint, and recompute it over every
    // frame after each move of a frame or a mark.
    EditComponentsList.push_back(this);
    setGeometry(target->geometry());
    BringPanelToFront();
    if (EditPanel)
        show();
}

TEditComp::~TEditComp()
{
    DropPicture();
    for (int i = 0; i < QtyMarked; ++i)
        if (Marked[i] == this) {
            RemoveMarkAt(i);
            break;
        }
    EditComponentsList.erase(std::remove(EditComponentsList.begin(), EditComponentsList.end(), this),
                             EditComponentsList.end());
    if (Target && Target->EditComp == this)
        Target->EditComp = nullptr;
}

void TEditComp::PictureOutdated(bool repaint)
{
    DropPicture();
    Outdated = true;
    if (repaint)
        update();
}

qint64 TEditComp::PictureBytes() const
{
    return Picture.isNull() ? 0 : qint64(Picture.width()) * Picture.height() * Picture.depth() / 8;
}

QRect TEditComp::VisiblePart() const
{
    QRect part = rect();
    QPoint origin; // of the ancestor w, in the frame's coordinates
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget() && !part.isEmpty();) {
        origin -= w->pos();
        w = w->parentWidget();
        part &= QRect(origin, w->size());
    }
    return part;
}

const QPixmap& TEditComp::ShownPicture()
{
    const QRect part = VisiblePart();
    if (part.isEmpty())
        DropPicture();
    else if (Outdated || !PictureArea.contains(part))
        TakePicture(part);
    return Picture;
}

void TEditComp::TakePicture(const QRect& part)
{
    DropPicture();
    Outdated = false;
    if (!Target || part.isEmpty())
        return;
    // grab() paints the instrument's current state at once, whether it is covered or not.
    Picture = Target->grab(part);
    PictureArea = part;
    ++TakenCount;
    LastPainted = ++PaintClock;
    HeldBytes += PictureBytes();
    PictureHolders.push_back(this);
    // Over the budget, the pictures painted longest ago go; this one stays.
    while (HeldBytes > PictureBudget && PictureHolders.size() > 1) {
        auto oldest = std::min_element(PictureHolders.begin(), PictureHolders.end(),
                                       [](const TEditComp* a, const TEditComp* b) {
                                           return a->LastPainted < b->LastPainted;
                                       });
        if (*oldest == this)
            break;
        (*oldest)->DropPicture();
    }
}

void TEditComp::DropPicture()
{
    if (Picture.isNull())
        return;
    HeldBytes -= PictureBytes();
    Picture = QPixmap();
    PictureArea = QRect();
    PictureHolders.erase(std::remove(PictureHolders.begin(), PictureHolders.end(), this),
                         PictureHolders.end());
}

void TEditComp::paintEvent(QPaintEvent* event)
{
    const QRect needed = event->rect() & rect();
    if (needed.isEmpty())
        return;
    if (Outdated || !PictureArea.contains(needed))
        TakePicture((VisiblePart() | needed) & rect());
    LastPainted = ++PaintClock;
    QPainter painter(this);
    if (Picture.isNull()) {
        painter.fillRect(needed, palette().window());
        return;
    }
    painter.drawPixmap(PictureArea.topLeft(), Picture);
}

void TEditComp::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!InEditMode())
        return;
    FocusSheet();
    if (!(event->modifiers() & Qt::ControlModifier))
        UnmarkAll();
    Mark(this);
    ButtonDown = true;
    Last = ToSheet(this, event->position());
    Moved = false;
}

void TEditComp::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!ButtonDown || QtyMarked == 0)
        return;
    const QPoint now = ToSheet(this, event->position());
    const QPoint delta = now - Last;
    if (!Moved && (std::abs(delta.x()) >= DragThreshold || std::abs(delta.y()) >= DragThreshold)) {
        Moved = true;
        // Closing the panel hands the focus on to the next control of the window (the add
        // buttons); the keys of edit mode need it on the sheet.
        TPropertyEditor::CloseEditor();
        FocusSheet();
    }
    if (!Moved)
        return;
    // Only the frames follow the mouse; the instruments take the place on release. At the edge
    // of the positions a file holds the frames stop, and the pointer moves on alone.
    const QPoint step = BoundedStep(delta);
    Last += step;
    for (int i = 0; i < QtyMarked; ++i) {
        Marked[i]->move(Marked[i]->pos() + step);
        MarkRects[i]->hide();
    }
}

void TEditComp::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!ButtonDown)
        return;
    ButtonDown = false;
    RefitMarks();
    if (Moved)
        MoveMarkedTargetsToFrames();
    else if (QtyMarked == 1 && Target)
        TPropertyEditor::ShowElement(Target);
    else
        TPropertyEditor::CloseEditor();
}

void CreateEditPanel(QWidget* sheet)
{
    EditPanel = new TEditPanel(sheet);
    for (TEditComp* frame : EditComponentsList) {
        frame->setParent(EditPanel);
        frame->show();
    }
}

void FreeEditPanel()
{
    delete EditPanel;
    EditPanel = nullptr;
}

bool InEditMode()
{
    return EditPanel && EditPanel->EditMode;
}

void SetEditMode(bool on)
{
    if (!EditPanel || on == EditPanel->EditMode)
        return;
    EditPanel->EditMode = on;
    for (TEditComp* frame : EditComponentsList)
        if (frame->Target)
            frame->Target->SetRunControlsActive(!on);
    if (on) {
        EditPanel->show();
        BringPanelToFront();
    } else {
        EditPanel->hide();
        UnmarkAll();
    }
}

void RefitAll()
{
    // The panel is repainted once as a whole rather than frame by frame.
    for (TEditComp* frame : EditComponentsList)
        FitFrame(frame, false);
    if (EditPanel)
        EditPanel->update();
}

void Refit(TEditComp* frame)
{
    FitFrame(frame, true);
}

qint64 PictureBytesHeld()
{
    return HeldBytes;
}

quint64 PicturesTaken()
{
    return TakenCount;
}

void RefitMarks()
{
    for (int i = 0; i < QtyMarked; ++i) {
        PlaceMark(MarkRects[i], Marked[i]);
        MarkRects[i]->show();
        MarkRects[i]->raise();
    }
}

void UnmarkAll()
{
    for (int i = 0; i < QtyMarked; ++i) {
        delete MarkRects[i];
        MarkRects[i] = nullptr;
        Marked[i] = nullptr;
    }
    QtyMarked = 0;
}

bool IsMarked(const TEditComp* frame)
{
    return std::find(Marked.begin(), Marked.begin() + QtyMarked, frame) != Marked.begin() + QtyMarked;
}

void Mark(TEditComp* frame)
{
    if (QtyMarked == MaxMarked || IsMarked(frame) || !EditPanel)
        return;
    auto* mark = new TMarkRect(EditPanel);
    PlaceMark(mark, frame);
    mark->show();
    mark->raise();
    Marked[QtyMarked] = frame;
    MarkRects[QtyMarked] = mark;
    ++QtyMarked;
}

void DeleteMarked()
{
    if (QtyMarked == 0)
        return;
    TPropertyEditor::CloseEditor();
    // An instrument's destruction may take others with it (a chart its curves), so the
    // targets are held weakly.
    std::vector<QPointer<TIxElement>> targets;
    for (int i = 0; i < QtyMarked; ++i)
        targets.emplace_back(Marked[i]->Target);
    UnmarkAll();
    for (const QPointer<TIxElement>& target : targets)
        if (target)
            target->Destroy();
}

int KeyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Delete: return KeyDelete;
    default: break;
    }
    // Letters and digits have the same codes; every other key gets a code above the 16-bit
    // range, so that for example "." (46 in Qt) is never taken for Delete.
    const bool letterOrDigit = (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
                               || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z);
    return letterOrDigit || qtKey > 0xFFFF ? qtKey : 0x10000 + qtKey;
}

bool EditKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (!InEditMode() || QtyMarked == 0)
        return false;
    switch (key) {
    case KeyLeft:
    case KeyRight:
    case KeyUp:
    case KeyDown: NudgeMarked(key); break;
    case KeyDelete: DeleteMarked(); break;
    default: break;
    }
    key = 0;
    return true;
}
