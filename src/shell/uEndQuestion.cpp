/*
 * Shows a modal warning with the number of waiting lines and returns true only for Yes.
 */
#include "shell/uEndQuestion.h"

#include <QApplication>
#include <QMessageBox>

bool AskLoseWaitingLines(QWidget* parent, int64_t lines)
{
    const QString text = lines == 1
                             ? QStringLiteral("1 Zeile konnte noch nicht geschrieben werden. Trotzdem beenden?")
                             : QStringLiteral("%1 Zeilen konnten noch nicht geschrieben werden. Trotzdem beenden?")
                                   .arg(lines);
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default as well as the escape button, so a hasty Enter keeps the program running
    // and the lines waiting.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
