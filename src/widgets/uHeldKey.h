#pragma once
// A key held on a button is one press and one release. Key repeats go to the button as nothing:
// those the windowing system flags, further presses of a key already down, and the release and
// press pairs that some X servers send for a repeat without a flag. To tell such a pair from a
// real release, the release of a button key is held back for HeldKeyRepeatWindowMs; a press of
// the same key in that time is the repeat, and both are dropped. GUI thread.
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

class QAbstractButton;

// Release and press of one repeat come from the windowing system together; a finger that
// lets go and presses again takes far longer.
constexpr int HeldKeyRepeatWindowMs = 20;

class THeldKey : public QObject {
public:
    // Watches the keys that press the button (Space, Select); owned by the button.
    explicit THeldKey(QAbstractButton* button);

    // A release is held back and not yet given to the button.
    bool ReleasePending() const { return PendingRelease.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPressed(const QKeyEvent& event);
    bool KeyReleased(const QKeyEvent& event);
    // Gives the held-back release to the button, which then comes up.
    void DeliverRelease();

    QAbstractButton* Button;
    QTimer PendingRelease;
    int HeldKey = 0; // the button key down, 0 while none is
    Qt::KeyboardModifiers ReleaseModifiers;
    QString ReleaseText;
    bool Delivering = false;
};
