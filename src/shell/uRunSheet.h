#pragma once
// The run sheet: a borderless form filled by the scroll box ScrollBox1, whose content widget is
// the sheet the instruments lie on (in run and in edit mode). The sheet grows to cover every
// instrument, so the scroll bars reach each instrument. Its colour tells the mode.
#include <QColor>
#include <QScrollArea>
#include <QWidget>
#include <functional>

// The scrolled sheet: at least as large as the visible area, and large enough for every
// instrument on it.
class TSheetContent : public QWidget {
public:
    explicit TSheetContent(QScrollArea* box);
    // Recomputes the size from the viewport and the children.
    void Grow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An instrument moved or changed its size from old to now: the sheet grows at once if it
    // must; it is recomputed only when the instrument left the sheet's far edge, so that
    // placing many instruments costs one look at each, not one at all of them.
    void Follow(const QRect& old, const QRect& now);
    // One recompute once the events being handled are done (after instruments went).
    void GrowLater();

    QScrollArea* Box;
    bool GrowPending = false;
};

class TRunSheet : public QWidget {
public:
    static inline const QColor RunColor{209, 220, 233};
    static inline const QColor EditColor{236, 234, 210};

    explicit TRunSheet(QWidget* owner);
    ~TRunSheet() override;

    QScrollArea* ScrollBox1;

    // The widget instruments are placed on (the scroll box's content).
    QWidget* Sheet() const { return ScrollBox1->widget(); }
    QColor SheetColor() const { return Color; }
    void SetSheetColor(const QColor& color);

    // Sees every key-down meant for a control of the sheet before that control does. The
    // handler may set the key to 0 to consume it.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor Color;
};

extern TRunSheet* RunSheet;
