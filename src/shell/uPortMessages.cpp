/*
 * Posts the modal box to the application object's thread, so the calling thread does not wait for
 * the user's answer.
 */
#include "shell/uPortMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

void ShowPortMessageBox(const std::string& text, std::function<void()> closed)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        closed();
        return;
    }
    // Both are captured by value: the caller has usually returned before the box opens.
    QMetaObject::invokeMethod(
        app,
        [text, closed] {
            QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                            QString::fromStdString(text), QMessageBox::Ok);
            box.exec();
            closed();
        },
        Qt::QueuedConnection);
}
