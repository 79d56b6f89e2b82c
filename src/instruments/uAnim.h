#pragma once
// The send animation: a green bar that slides along the top edge of a control in six steps of
// 25 ms and disappears. Whoever starts one may keep a pointer to it but never frees it: the
// animation releases its timer, its bar and itself after the sixth step.
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;
class TShape;

class TAnim : public QObject {
public:
    static constexpr int StepInterval = 25; // ms
    static constexpr int StepTotal = 6;

    // Starts at once on owner: a bar of height barHeight, a third of width wide, from a third
    // of width to the right. GUI thread.
    TAnim(QWidget* owner, int barHeight, int width);
    ~TAnim() override;

    QPointer<TShape> Bar; // owned by the animated control, which may go first
    QTimer* Timer;
    int StepCount = 0;
    int Step = 0;

private:
    void Tick();
};
