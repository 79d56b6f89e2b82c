// The window's place between runs: what of a saved place fits the screens, a place written and
// read back through a settings file, and settings files that are damaged or cannot be read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "shell/uWindowPlace.h"

namespace {
// Stands in for the size when a saved place has none, and is the size of the windows before a
// place is restored.
const QSize DefaultSize(954, 463);

// Two screens side by side: A (primary) 1024 x 768, B 800 x 600 to its right.
const std::vector<QRect> Screens{QRect(0, 0, 1024, 768), QRect(1024, 0, 800, 600)};

struct FitCase {
    const char* name;
    TWindowPlace saved;
    TWindowPlace expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

// An empty size or position means that the value was not saved, which differs from a saved zero.
TWindowPlace Place(std::optional<QSize> size, std::optional<QPoint> position, bool maximized = false)
{
    return TWindowPlace{size, position, maximized};
}

class WindowPlaceFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowPlaceFitTest, KeepsWhatFitsTheScreens)
{
    const FitCase& c = GetParam();
    // Size and position are judged separately: either can be dropped or changed while the other is
    // kept.
    const TWindowPlace fitted = FitToScreens(c.saved, DefaultSize, Screens);
    EXPECT_EQ(fitted.Size, c.expected.Size);
    EXPECT_EQ(fitted.Position, c.expected.Position);
    EXPECT_EQ(fitted.Maximized, c.expected.Maximized);
}

const QSize Small(700, 500);

// Enough of the window must stay on a screen. At x = 1790 only 1824 - 1790 = 34 columns show and
// the position is dropped; at -600 with width 700 there are 100, and it is kept. A position
// without size counts with width 954: at -900 only 54 columns show. A size too large is cut to its
// screen, but the position stays, even if the window then reaches past the edge, as 1100 + 800 =
// 1900 does.
INSTANTIATE_TEST_SUITE_P(
    Places, WindowPlaceFitTest,
    ::testing::Values(
        FitCase{"NothingSaved", Place({}, {}), Place({}, {})},
        FitCase{"OnThePrimaryScreen", Place(Small, QPoint(30, 40)), Place(Small, QPoint(30, 40))},
        FitCase{"OnTheSecondScreen", Place(QSize(600, 400), QPoint(1100, 50)),
                Place(QSize(600, 400), QPoint(1100, 50))},
        FitCase{"TooLargeForTheScreenItLandsOn", Place(QSize(1500, 900), QPoint(1100, 0)),
                Place(QSize(800, 600), QPoint(1100, 0))},
        FitCase{"TooLargeWithoutPositionFitsThePrimaryScreen", Place(QSize(3000, 2000), {}),
                Place(QSize(1024, 768), {})},
        FitCase{"FarOffEveryScreen", Place(Small, QPoint(-3000, -3000)), Place(Small, {})},
        FitCase{"BelowTheScreens", Place(Small, QPoint(100, 2000)), Place(Small, {})},
        FitCase{"OnlyASliverOnTheSecondScreen", Place(Small, QPoint(1790, 100)), Place(Small, {})},
        FitCase{"PartlyOffButEnoughOnScreen", Place(Small, QPoint(-600, 100)),
                Place(Small, QPoint(-600, 100))},
        FitCase{"PositionWithoutSizeJudgedAtTheDefaultSize", Place({}, QPoint(-900, 100)),
                Place({}, {})},
        FitCase{"SizeNotPositive", Place(QSize(0, 500), QPoint(10, 10)),
                Place({}, QPoint(10, 10))},
        FitCase{"Maximized", Place(Small, QPoint(30, 40), true), Place(Small, QPoint(30, 40), true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlaceFitNoScreenTest, WithoutAnyScreenAPositionIsDropped)
{
    // With no screen there is nothing to limit the size, so it stays, but no position can be shown
    // to be visible.
    const TWindowPlace fitted = FitToScreens(Place(Small, QPoint(30, 40)), DefaultSize, {});
    EXPECT_EQ(fitted.Size, Small);
    EXPECT_FALSE(fitted.Position);
}

// --------------------------------------------------------------------------------------------
// Through a settings file, on real windows of the offscreen platform (one 800 x 800 screen)

const QPoint DefaultPosition(15, 25);

// Each test has its own temporary folder, removed with the fixture, so no settings carry over from
// one test to another.
struct WindowPlaceSettingsTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Window.resize(DefaultSize);
        Window.move(DefaultPosition);
    }

    void ExpectDefaultPlace() const
    {
        EXPECT_EQ(Window.size(), DefaultSize);
        EXPECT_EQ(Window.pos(), DefaultPosition);
        EXPECT_FALSE(Window.windowState() & Qt::WindowMaximized);
    }

    QString Path() const { return Dir.filePath(QStringLiteral("orvento.conf")); }

    static void ShowAndWait(QWidget& window)
    {
        window.show();
        // ASSERT_TRUE leaves only this helper. The calling test goes on, though it is marked as
        // failed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QTemporaryDir Dir;
    QWidget Window; // a window not shown yet, at its default place
};

TEST_F(WindowPlaceSettingsTest, ASavedPlaceComesBackInTheNextWindow)
{
    {
        // The block ends the first window and its settings object before the second one starts, as
        // between two runs of the program.
        QWidget first;
        first.resize(Small);
        first.move(30, 40);
        ShowAndWait(first);
        QSettings settings(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveWindowPlace(first, settings));
    }
    QWidget second;
    // Starts from another size than the saved one, so that Small can only come from the settings.
    second.resize(DefaultSize);
    QSettings settings(Path(), QSettings::IniFormat);
    // The place is restored before the window is shown, so it first appears where it belongs.
    ASSERT_TRUE(RestoreWindowPlace(second, settings));
    ShowAndWait(second);
    EXPECT_EQ(second.size(), Small);
    EXPECT_EQ(second.pos(), QPoint(30, 40));
    EXPECT_FALSE(second.isMaximized());
}

TEST_F(WindowPlaceSettingsTest, AMaximizedWindowComesBackMaximizedWithItsNormalSize)
{
    {
        QWidget first;
        first.resize(Small);
        first.move(30, 40);
        ShowAndWait(first);
        first.showMaximized();
        // Maximizing may take effect only after some events. Saving earlier could catch the window
        // still at its normal size and prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() != Small; }, 20000));
        QSettings settings(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveWindowPlace(first, settings));
    }
    QSettings settings(Path(), QSettings::IniFormat);
    const TWindowPlace saved = ReadWindowPlace(settings);
    EXPECT_TRUE(saved.Maximized);
    // The saved size is the one from before maximizing, not the size that fills the screen.
    // Otherwise the window could not return to it.
    EXPECT_EQ(saved.Size, Small);

    QWidget second;
    second.resize(DefaultSize);
    ASSERT_TRUE(RestoreWindowPlace(second, settings));
    ShowAndWait(second);
    EXPECT_TRUE(second.isMaximized());
    EXPECT_EQ(second.normalGeometry().size(), Small);
}

TEST_F(WindowPlaceSettingsTest, AWindowPlacedOffEveryScreenComesBackAtItsSizeOnly)
{
    {
        QSettings settings(Path(), QSettings::IniFormat);
        // Written directly, because the position is outside the screen and no window has to be put
        // there.
        WriteWindowPlace(settings, Place(Small, QPoint(-5000, 9000)));
    }
    QSettings settings(Path(), QSettings::IniFormat);
    // True means that the settings could be read, not that everything in them was used: the
    // position is dropped and the window stays where the fixture put it.
    ASSERT_TRUE(RestoreWindowPlace(Window, settings));
    EXPECT_EQ(Window.size(), Small);
    EXPECT_EQ(Window.pos(), DefaultPosition);
}

// Settings files that hold no usable place: the window keeps its default place, nothing fails
// loudly, and the next save leaves a file that holds the window's place.
struct BadSettingsCase {
    const char* name;
    QByteArray content;
    bool readable; // the file could be read (it only held nothing usable)
};

void PrintTo(const BadSettingsCase& c, std::ostream* out)
{
    *out << c.name;
}

// The base is already a Test, so only the parameter interface is added. TestWithParam would bring
// in a second Test base.
class WindowPlaceBadSettingsTest : public WindowPlaceSettingsTest,
                                   public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(WindowPlaceBadSettingsTest, LeavesTheDefaultPlaceAndSavesAGoodFile)
{
    const BadSettingsCase& c = GetParam();
    {
        // The block closes the file, so its content is on disk before QSettings opens it.
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    {
        QSettings settings(Path(), QSettings::IniFormat);
        // Only an unreadable file gives false. One that can be read but holds nothing usable gives
        // true, and in both cases the window must not move.
        EXPECT_EQ(RestoreWindowPlace(Window, settings), c.readable);
    }
    ExpectDefaultPlace();

    ShowAndWait(Window);
    {
        QSettings settings(Path(), QSettings::IniFormat);
        EXPECT_TRUE(SaveWindowPlace(Window, settings));
    }
    // A new settings object reads the place back, which shows that saving replaced the damaged
    // content with usable values.
    QSettings settings(Path(), QSettings::IniFormat);
    const TWindowPlace saved = ReadWindowPlace(settings);
    EXPECT_EQ(saved.Size, DefaultSize);
    EXPECT_EQ(saved.Position, DefaultPosition);
    EXPECT_FALSE(saved.Maximized);
}

// A group line without its closing bracket breaks the INI format itself, so reading fails. In
// "CutOff" the group line is whole and only the value is incomplete, so the file is readable but
// has no usable size. Likewise "20,30" is a list of strings to QSettings, not a point.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowPlaceBadSettingsTest,
    ::testing::Values(
        BadSettingsCase{"Empty", QByteArray(), true},
        BadSettingsCase{"Garbage", QByteArray("\x01\x02\xff\xfe[[[\n=\n") + QByteArray(2, '\0'), true},
        BadSettingsCase{"ValuesOfTheWrongKind",
                        "[MainWindow]\nsize=hello\nposition=20,30\nmaximized=yes\n", true},
        BadSettingsCase{"BrokenGroupLine", "[MainWindow\nsize=@Size(700 500)\n", false},
        BadSettingsCase{"CutOff", "[MainWindow]\nsize=@Size(700", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowPlaceSettingsTest, ASettingsFileThatCannotBeReadOrWrittenFailsWithoutHarm)
{
    // A folder where the file should be: it can be neither read nor written, whoever runs.
    ASSERT_TRUE(QDir().mkpath(Path()));
    // Opening the settings on a folder raises no error by itself; the failure shows up in the
    // results of restoring and saving.
    QSettings settings(Path(), QSettings::IniFormat);
    EXPECT_FALSE(RestoreWindowPlace(Window, settings));
    ExpectDefaultPlace();
    EXPECT_FALSE(SaveWindowPlace(Window, settings));
    // The failed save must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}
} // namespace
