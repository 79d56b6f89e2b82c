#include "shell/uProjectTitle.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"

TProjectTitle::TProjectTitle(QWidget* window) : QObject(window), Window(window)
{
    FileHandling->ProjectChanged = [this] { Update(); };
    qApp->installEventFilter(this);
    Update();
}

TProjectTitle::~TProjectTitle()
{
    if (FileHandling)
        FileHandling->ProjectChanged = nullptr;
}

void TProjectTitle::Update()
{
    UpdateQueued = false;
    if (!FileHandling)
        return;
    const bool modified = FileHandling->IsModified();
    QString title = QStringLiteral("Orvento");
    if (!FileName.empty())
        title = QFileInfo(QString::fromStdString(FileName)).fileName() + QStringLiteral("[*] - ") + title;
    else if (modified)
        title += QStringLiteral("[*]"); // an unchanged fresh project is just "Orvento"
    Window->setWindowTitle(title);
    Window->setWindowModified(modified);
}

bool TProjectTitle::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // After the release has been handled: a row writes its value, a drag ends, a key moves.
    if (!UpdateQueued && (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease)) {
        UpdateQueued = true;
        QMetaObject::invokeMethod(this, &TProjectTitle::Update, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
