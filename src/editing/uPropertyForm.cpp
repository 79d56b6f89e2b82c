/*
 * Keeps the form's child widgets at its full size, refitting them when a widget is added and after
 * the form itself is resized.
 */
#include "editing/uPropertyForm.h"

#include <QChildEvent>

TPropertyForm::TPropertyForm(QWidget* owner)
    : QWidget(owner, Qt::FramelessWindowHint)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(15);
    setFont(font);
    resize(400, 240);
}

void TPropertyForm::FitChildren()
{
    // A child that is a window of its own, such as a dialog, keeps its geometry.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            widget->setGeometry(rect());
}

bool TPropertyForm::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded
        && qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
        FitChildren();
    return QWidget::event(event);
}

void TPropertyForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitChildren();
}
