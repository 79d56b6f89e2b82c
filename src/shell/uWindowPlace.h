#pragma once
// Where the main window was: its size, its position and whether it was maximised, kept in the
// user's settings file between runs. Only the program's normal start uses it; the screenshot
// mode and the tests start at the window's default size.
//
// The settings group "MainWindow" holds "size" (QSize), "position" (QPoint, the top-left corner
// of the frame) and "maximized" (bool). Everything here runs on the GUI thread.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QSettings;
class QWidget;

// A place read from the settings; a value that is missing or of the wrong kind is empty.
struct TWindowPlace {
    std::optional<QSize> Size;
    std::optional<QPoint> Position;
    bool Maximized = false;
};

TWindowPlace ReadWindowPlace(QSettings& settings);
void WriteWindowPlace(QSettings& settings, const TWindowPlace& place);

// What of a saved place is used on the given screens (their available areas, the primary one
// first): a size that is not positive is dropped, one larger than the screen the window lands on
// is cut to fit it; a position at which no screen shows at least 100 x 40 pixels of the window
// (of a window of defaultSize when no size was saved) is dropped, so the window system places
// the window.
TWindowPlace FitToScreens(TWindowPlace place, const QSize& defaultSize,
                          const std::vector<QRect>& screens);

// The window's place now: when maximised, only that flag and the size of its normal state.
TWindowPlace PlaceOf(const QWidget& window);

// Sets the place from the settings on a window that is not shown yet. False when the settings
// could not be read (the window keeps its default place).
bool RestoreWindowPlace(QWidget& window, QSettings& settings);
// Writes the window's place; false when it could not be written.
bool SaveWindowPlace(const QWidget& window, QSettings& settings);

// The normal start: made before the window shows, it restores the place from the user's settings
// file (~/.config/orvento/orvento.conf, or under $XDG_CONFIG_HOME); Save writes it again at the
// end, however the program ends (also by a close signal that came before the main loop ran). A
// settings file that cannot be read or written is reported in one line on stderr; the program
// goes on.
class TKeptWindowPlace {
public:
    explicit TKeptWindowPlace(QWidget& window);
    ~TKeptWindowPlace();
    TKeptWindowPlace(const TKeptWindowPlace&) = delete;
    TKeptWindowPlace& operator=(const TKeptWindowPlace&) = delete;

    void Save();

private:
    QWidget& Window;
    std::unique_ptr<QSettings> Settings;
};
