#include "shell/uProjectTitle.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"

namespace {
TProjectTitle* Title = nullptr; // the live title, for CheckPending

// A held button that never saw its release (a window closed under it) must not hold the mark
// back for ever: after this many postponements the comparison runs anyway.
constexpr int MaxPostponed = 50;
} // namespace

TProjectTitle::TProjectTitle(QWidget* window) : QObject(window), Window(window)
{
    Title = this;
    Check.setSingleShot(true);
    Check.setInterval(CheckDelayMs);
    connect(&Check, &QTimer::timeout, this, &TProjectTitle::CheckAfterRelease);
    FileHandling->ProjectChanged = [this] { Update(); };
    qApp->installEventFilter(this);
    Update();
}

TProjectTitle::~TProjectTitle()
{
    if (Title == this)
        Title = nullptr;
    if (FileHandling)
        FileHandling->ProjectChanged = nullptr;
}

void TProjectTitle::Update()
{
    Check.stop();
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

bool TProjectTitle::CheckPending()
{
    return Title && Title->Check.isActive();
}

void TProjectTitle::CheckAfterRelease()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton && Postponed < MaxPostponed) {
        ++Postponed;
        Check.start();
        return;
    }
    Update();
}

bool TProjectTitle::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // After the release has been handled: a row writes its value, a drag ends, a key moves.
    // Started once, not again at every release: a stream of releases is compared at least
    // every CheckDelayMs.
    if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) && !Check.isActive()) {
        Postponed = 0;
        Check.start();
    }
    return QObject::eventFilter(watched, event);
}
