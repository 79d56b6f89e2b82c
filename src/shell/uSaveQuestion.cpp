/*
 * Turns the button pressed in a modal box into a TSaveAnswer; saving or discarding is left to the
 * caller.
 */
#include "shell/uSaveQuestion.h"

#include <QApplication>
#include <QMessageBox>

TSaveAnswer AskSaveChanges(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    QStringLiteral("Änderungen speichern?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // Enter saves unless another button has the focus.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return TSaveAnswer::Save;
    case QMessageBox::Discard:
        return TSaveAnswer::Discard;
    // Any result other than Save or Discard counts as Cancel.
    default:
        return TSaveAnswer::Cancel;
    }
}
