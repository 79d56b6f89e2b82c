#pragma once
// Edit mode: the panel that covers the instrument sheet while "Bearbeiten" is shown, one
// frame per instrument holding a snapshot of it, and the marks. Frames are marked with the
// mouse, dragged, nudged on a 10-pixel grid with the arrow keys and deleted with Delete.
// Everything here runs on the GUI thread.
#include <QPixmap>
#include <QWidget>
#include <array>
#include <vector>

class TIxElement;

// Covers the instrument sheet in edit mode; its colour follows the sheet's palette.
class TEditPanel : public QWidget {
public:
    explicit TEditPanel(QWidget* sheet);
    ~TEditPanel() override;

    bool EditMode = false;
    QWidget* SheetBox = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override; // the background press
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The stand-in of one instrument on the edit panel: a snapshot at the instrument's bounds.
class TEditComp : public QWidget {
public:
    // Joins EditComponentsList, takes the target's bounds and a first snapshot.
    explicit TEditComp(TIxElement* target);
    // Leaves EditComponentsList and the marked set (with its mark).
    ~TEditComp() override;

    TIxElement* Target = nullptr;
    QPixmap Snapshot;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

constexpr int MaxMarked = 100;

// The one edit panel, created by CreateEditPanel at start-up.
extern TEditPanel* EditPanel;
// All frames in creation order.
extern std::vector<TEditComp*> EditComponentsList;
// The marked frames in marking order and their mark rings; entries 0..QtyMarked-1 are used.
extern int QtyMarked;
extern std::array<TEditComp*, MaxMarked> Marked;
extern std::array<QWidget*, MaxMarked> MarkRects;

// Creates EditPanel on the sheet (hidden, edit mode off) and moves frames made before it
// onto it. FreeEditPanel removes the marks and deletes the panel with its frames (the
// instruments stay and lose their frames); tests use the pair per test.
void CreateEditPanel(QWidget* sheet);
void FreeEditPanel();

// Turns the edit mode on (panel shown in front) or off (panel hidden, marks removed).
void SetEditMode(bool on);
bool InEditMode();
// Refit on every frame.
void RefitAll();
// While set, frames follow their instruments' bounds but take no snapshot: loading a project
// creates many instruments before they are shown, and a snapshot of an instrument not yet shown
// lays out the whole window. The project commands end with RefitAll, which takes them all.
extern bool SnapshotsDeferred;
// Bounds of the frame's instrument and a fresh snapshot of it.
void Refit(TEditComp* frame);
// Places every mark ring 2 pixels around its frame and shows it.
void RefitMarks();
void UnmarkAll();
// Adds the frame to the marked set (at most MaxMarked; marking twice does nothing).
void Mark(TEditComp* frame);
bool IsMarked(const TEditComp* frame);
// Closes the property editor and destroys the instruments of all marked frames.
void DeleteMarked();

// Key codes EditKeyDown understands.
constexpr int KeyLeft = 37;
constexpr int KeyUp = 38;
constexpr int KeyRight = 39;
constexpr int KeyDown = 40;
constexpr int KeyDelete = 46;
// The key code of a Qt key for EditKeyDown (Qt::Key_Left -> 37 ..., Qt::Key_Delete -> 46);
// no other key maps to one of these five.
int KeyCodeOf(int qtKey);

// The run sheet's key preview. In edit mode with marks: arrows move the marked frames and
// their instruments to the next multiple of 10 in that direction, Delete runs DeleteMarked,
// and every key is consumed (key := 0, returns true). Otherwise nothing, returns false.
bool EditKeyDown(int& key, Qt::KeyboardModifiers modifiers);
