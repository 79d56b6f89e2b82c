#pragma once
// The player bar on the run sheet's tool page, shown while the project has a playback
// interface; it drives the first one. Play and pause, a position slider with the time and the
// total ("00:12,4 / 03:05,0"), and the speed; while the playback's file is being indexed, a
// progress bar and "Abbrechen" instead of the slider. Moving the slider jumps there: every
// channel takes the value it had at that time, the charts clear as with "Werte löschen" and
// the recorders start a new session. The bar scrolls where the window is too narrow for it.
#include <QScrollArea>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class TPlayback;

class TPlayerBar : public QScrollArea {
public:
    // On the page, from left to the page's right edge.
    TPlayerBar(QWidget* page, int left);

    QToolButton* PlayButton = nullptr;
    QLabel* TimeLabel = nullptr;
    QComboBox* SpeedBox = nullptr;
    QSlider* Slider = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelButton = nullptr; // "Abbrechen": ends the connect while indexing
    QLabel* Caption = nullptr;           // "Wiedergabe"

    // Shows or hides the bar with the first playback interface and shows its state. GUI
    // thread; run by the bar's timer, and by tests.
    void Update();
    // Jumps the playback the bar drives to seconds, with what goes with a jump.
    void JumpTo(double seconds);
    // "mm:ss,d" with the program's decimal separator.
    static QString TimeText(int64_t milliseconds);

    // Run when "Abbrechen" is pressed (the shell disconnects).
    std::function<void()> Cancel;
    static constexpr int UpdateMs = 100;
    static constexpr int ContentWidth = 400;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    void SpeedChosen();
    TPlayback* Driven() const;

    QWidget* Page;
    const int Left;
    QTimer* Ticker = nullptr;
    bool Dragging = false;
};
