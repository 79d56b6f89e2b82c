#pragma once
// Edit mode: the panel that covers the instrument sheet while "Bearbeiten" is shown, one
// frame per instrument holding a snapshot of it, and the marks. Frames are marked with the
// mouse, dragged, nudged on a 10-pixel grid with the arrow keys and deleted with Delete.
// Everything here runs on the GUI thread.
#include <QPixmap>
#include <QRect>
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

// The stand-in of one instrument on the edit panel: a picture of the instrument at its bounds.
// The picture is taken when the frame is painted and the instrument may have changed since the
// last one, and only of the part of the frame that can be seen (the sheet's visible area), at
// the size shown: a frame nobody sees costs no picture, and no frame holds more than a screen.
// The pictures of all frames together stay under PictureBudget; the least recently painted go
// first and are taken again when they are painted again.
class TEditComp : public QWidget {
public:
    // Joins EditComponentsList and takes the target's bounds; the picture waits for the paint.
    explicit TEditComp(TIxElement* target);
    // Leaves EditComponentsList and the marked set (with its mark), and gives its picture up.
    ~TEditComp() override;

    TIxElement* Target = nullptr;

    // The instrument may look different now: the picture goes and is taken anew when the frame
    // is painted next; repaint asks for that paint (the caller may repaint a whole area).
    void PictureOutdated(bool repaint = true);
    // The picture the frame shows of its visible part, taken now if it is outdated or does not
    // cover that part; null when no part of the frame can be seen.
    const QPixmap& ShownPicture();
    // The part of the frame, in its own coordinates, that the current picture covers.
    QRect PictureRect() const { return PictureArea; }
    bool HasPicture() const { return !Picture.isNull(); }
    // The bytes a picture of this frame holds.
    qint64 PictureBytes() const;
    // The part of the frame that its ancestors let be seen (not the siblings covering it).
    QRect VisiblePart() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Takes the picture of the given part of the frame (within the frame's bounds).
    void TakePicture(const QRect& part);
    void DropPicture();

    QPixmap Picture;
    QRect PictureArea;
    bool Outdated = true;
    quint64 LastPainted = 0; // order of use, for giving up the oldest picture first
};

constexpr int MaxMarked = 100;
// The most memory the pictures of all frames hold together: four screens of 1920 x 1080 at
// 32 bits; a picture being painted is kept even if it alone were larger.
constexpr qint64 PictureBudget = qint64(4) * 1920 * 1080 * 4;
// What the pictures of all frames hold now, and how many pictures were taken since start
// (the benchmarks and tests read them).
qint64 PictureBytesHeld();
quint64 PicturesTaken();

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
// Refit on every frame; one pass over the frames, no picture is taken here.
void RefitAll();
// The frame takes its instrument's bounds, and its picture is outdated (unless only the
// position changed while the instruments are being moved by the edit mode itself).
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
