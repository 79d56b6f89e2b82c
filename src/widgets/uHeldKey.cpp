#include "widgets/uHeldKey.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>

namespace {
bool IsButtonKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select;
}
} // namespace

THeldKey::THeldKey(QAbstractButton* button)
    : QObject(button)
    , Button(button)
{
    PendingRelease.setSingleShot(true);
    PendingRelease.setInterval(HeldKeyRepeatWindowMs);
    connect(&PendingRelease, &QTimer::timeout, this, &THeldKey::DeliverRelease);
    button->installEventFilter(this);
}

bool THeldKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Button || Delivering)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: return KeyPressed(*static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: return KeyReleased(*static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
    case QEvent::Hide:
        // A key let go just before: the button still comes up by it, before it loses the key.
        if (PendingRelease.isActive())
            DeliverRelease();
        HeldKey = 0;
        return false;
    default: return false;
    }
}

// Returns true for a press the button must not see.
bool THeldKey::KeyPressed(const QKeyEvent& event)
{
    if (!IsButtonKey(event.key()))
        return false;
    if (event.isAutoRepeat())
        return true;
    if (event.key() == HeldKey) {
        // Right after its release: the pair was a repeat, the key is still down.
        PendingRelease.stop();
        return true;
    }
    if (PendingRelease.isActive())
        DeliverRelease(); // another key: the first one really came up
    HeldKey = event.key();
    return false;
}

// Returns true for a release the button must not see (now).
bool THeldKey::KeyReleased(const QKeyEvent& event)
{
    if (!IsButtonKey(event.key()))
        return false;
    if (event.isAutoRepeat())
        return true;
    if (event.key() != HeldKey)
        return false; // no press went to the button before it: nothing to hold back
    if (PendingRelease.isActive())
        return true;
    ReleaseModifiers = event.modifiers();
    ReleaseText = event.text();
    PendingRelease.start();
    return true;
}

void THeldKey::DeliverRelease()
{
    PendingRelease.stop();
    const int key = HeldKey;
    HeldKey = 0;
    if (key == 0)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, ReleaseModifiers, ReleaseText);
    const QPointer<THeldKey> alive(this); // the button's click may end the button
    Delivering = true;
    QCoreApplication::sendEvent(Button, &release);
    if (alive)
        Delivering = false;
}
