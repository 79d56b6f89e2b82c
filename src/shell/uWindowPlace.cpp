#include "shell/uWindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {
const QString Group = QStringLiteral("MainWindow");
const QString SizeKey = QStringLiteral("size");
const QString PositionKey = QStringLiteral("position");
const QString MaximizedKey = QStringLiteral("maximized");

// A window counts as on a screen when at least this much of it (or all of it, if smaller) lies
// within the screen's available area: enough to see it and take hold of it.
constexpr int MinVisibleWidth = 100;
constexpr int MinVisibleHeight = 40;

bool ShowsEnoughOf(const QRect& window, const QRect& screen)
{
    const QRect visible = window.intersected(screen);
    return visible.width() >= std::min(MinVisibleWidth, window.width()) &&
           visible.height() >= std::min(MinVisibleHeight, window.height());
}

// The screen that shows most of the window; -1 when none shows enough of it.
int ScreenOf(const QRect& window, const std::vector<QRect>& screens)
{
    int best = -1;
    long long bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        if (!ShowsEnoughOf(window, screens[i]))
            continue;
        const QRect visible = window.intersected(screens[i]);
        const long long area = static_cast<long long>(visible.width()) * visible.height();
        if (best < 0 || area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

// The available areas of the screens, the primary screen first.
std::vector<QRect> ScreenAreas()
{
    std::vector<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(screen->availableGeometry());
    return areas;
}

void Report(const char* what, const QSettings& settings)
{
    std::fprintf(stderr, "orvento: %s %s\n", what, qPrintable(settings.fileName()));
}
} // namespace

TWindowPlace ReadWindowPlace(QSettings& settings)
{
    TWindowPlace place;
    settings.beginGroup(Group);
    const QVariant size = settings.value(SizeKey);
    if (size.typeId() == QMetaType::QSize)
        place.Size = size.toSize();
    const QVariant position = settings.value(PositionKey);
    if (position.typeId() == QMetaType::QPoint)
        place.Position = position.toPoint();
    // Only a real "true" counts; QVariant would take any other word for true as well.
    place.Maximized = settings.value(MaximizedKey).toString() == QLatin1String("true");
    settings.endGroup();
    return place;
}

void WriteWindowPlace(QSettings& settings, const TWindowPlace& place)
{
    settings.beginGroup(Group);
    if (place.Size)
        settings.setValue(SizeKey, *place.Size);
    if (place.Position)
        settings.setValue(PositionKey, *place.Position);
    settings.setValue(MaximizedKey, place.Maximized);
    settings.endGroup();
}

TWindowPlace FitToScreens(TWindowPlace place, const QSize& defaultSize,
                          const std::vector<QRect>& screens)
{
    if (place.Size && (place.Size->width() <= 0 || place.Size->height() <= 0))
        place.Size.reset();
    // The screen the window lands on: the one at its saved position, else the primary one.
    int screen = screens.empty() ? -1 : 0;
    if (place.Position) {
        const int at = ScreenOf(QRect(*place.Position, place.Size.value_or(defaultSize)), screens);
        if (at < 0)
            place.Position.reset();
        else
            screen = at;
    }
    if (place.Size && screen >= 0)
        place.Size = place.Size->boundedTo(screens[static_cast<size_t>(screen)].size());
    return place;
}

TWindowPlace PlaceOf(const QWidget& window)
{
    TWindowPlace place;
    place.Maximized = window.isMaximized();
    if (!place.Maximized) {
        place.Size = window.size();
        place.Position = window.pos();
    } else if (window.normalGeometry().isValid()) {
        place.Size = window.normalGeometry().size();
    }
    return place;
}

bool RestoreWindowPlace(QWidget& window, QSettings& settings)
{
    const TWindowPlace saved = ReadWindowPlace(settings);
    if (settings.status() != QSettings::NoError)
        return false;
    const TWindowPlace place = FitToScreens(saved, window.size(), ScreenAreas());
    if (place.Size)
        window.resize(*place.Size);
    if (place.Position)
        window.move(*place.Position);
    if (place.Maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

bool SaveWindowPlace(const QWidget& window, QSettings& settings)
{
    WriteWindowPlace(settings, PlaceOf(window));
    settings.sync();
    // A file that could not be parsed is written anew; only a file that cannot be written fails.
    return settings.status() != QSettings::AccessError;
}

TKeptWindowPlace::TKeptWindowPlace(QWidget& window)
    : Window(window),
      Settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("orvento"), QStringLiteral("orvento")))
{
    if (!RestoreWindowPlace(Window, *Settings))
        Report("could not read the window's place; starting at the default place:", *Settings);
}

TKeptWindowPlace::~TKeptWindowPlace() = default;

void TKeptWindowPlace::Save()
{
    if (!SaveWindowPlace(Window, *Settings))
        Report("could not save the window's place to", *Settings);
}
