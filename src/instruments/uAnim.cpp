/*
 * Slides a bar across its owner with a repeating timer that counts the steps and finally schedules
 * the object's own deletion.
 */
#include "instruments/uAnim.h"

#include <QTimer>

#include "widgets/uShape.h"

TAnim::TAnim(QWidget* owner, int barHeight, int width)
    : Timer(new QTimer(this))
{
    Bar = new TShape(owner);
    Bar->SetBrushColor(0x008000);
    Bar->SetPenColor(0x008000); // no outline
    Bar->setGeometry(width / 3, 0, width / 3, barHeight);
    Bar->show();
    Bar->raise();
    // A width of 90 gives a bar 30 wide at x = 30 and steps of 10, so six ticks end at x = 90.
    Step = Bar->width() / 3;
    Timer->setInterval(StepInterval);
    connect(Timer, &QTimer::timeout, this, &TAnim::Tick);
    Timer->start();
}

TAnim::~TAnim()
{
    delete Bar.data();
}

// The release waits until this tick has returned to the event loop.
void TAnim::Tick()
{
    if (Bar)
        Bar->move(Bar->x() + Step, Bar->y());
    ++StepCount;
    if (StepCount >= StepTotal) {
        Timer->stop();
        if (Bar)
            Bar->hide();
        deleteLater();
    }
}
