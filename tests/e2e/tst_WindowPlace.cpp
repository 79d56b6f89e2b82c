// The real program keeps its window's place in the user's settings file
// ($XDG_CONFIG_HOME/orvento/orvento.conf): a normal start restores it and the end saves it; the
// screenshot mode starts at the default size and leaves the file alone; a settings file that
// cannot be read costs the start nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "shell/uWindowPlace.h"

using namespace e2e;

namespace {

struct WindowPlaceProgramTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    QString ConfigHome() const { return Dir.filePath(QStringLiteral("config")); }
    QString SettingsPath() const { return ConfigHome() + QStringLiteral("/orvento/orvento.conf"); }

    // A size and a position, and no "maximized" key: the program's save writes that one.
    void WriteSettings(const QSize& size, const QPoint& position) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsPath()).path()));
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[MainWindow]\nsize=@Size(%1 %2)\nposition=@Point(%3 %4)\n")
                       .arg(size.width()).arg(size.height()).arg(position.x()).arg(position.y())
                       .toUtf8());
    }

    bool Saved() const
    {
        return QSettings(SettingsPath(), QSettings::IniFormat).contains(QStringLiteral("MainWindow/maximized"));
    }

    TWindowPlace ReadSettings() const
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        return ReadWindowPlace(settings);
    }

    // A normal start with a recorder project (its dashed line tells that the program is up),
    // ended by SIGTERM as a desktop session would end it.
    void RunUntilTerminated()
    {
        const std::string project = Dir.filePath(QStringLiteral("p.orvp")).toStdString();
        const std::string record = Dir.filePath(QStringLiteral("r.dat")).toStdString();
        WriteProject(project, "", record);
        TProgram program;
        ASSERT_TRUE(program.Start(project, {{QStringLiteral("XDG_CONFIG_HOME"), ConfigHome()}}));
        ASSERT_TRUE(program.WaitForRecording(record));
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.WaitForExit());
        EXPECT_TRUE(program.ExitedNormally());
        EXPECT_EQ(program.ExitCode(), 0);
    }

    QTemporaryDir Dir;
};

TEST_F(WindowPlaceProgramTest, ANormalStartRestoresTheSavedPlaceAndTheEndSavesIt)
{
    // A size above the window's least size (every tab and the status box shown).
    WriteSettings(QSize(800, 500), QPoint(20, 30));
    RunUntilTerminated();
    // Had the start not restored the place, the end would have saved the default 954 x 463.
    EXPECT_TRUE(Saved());
    const TWindowPlace saved = ReadSettings();
    EXPECT_EQ(saved.Size, QSize(800, 500));
    EXPECT_EQ(saved.Position, QPoint(20, 30));
    EXPECT_FALSE(saved.Maximized);
}

TEST_F(WindowPlaceProgramTest, APlaceOffEveryScreenIsIgnoredButTheSizeKept)
{
    WriteSettings(QSize(800, 500), QPoint(-5000, -5000));
    RunUntilTerminated();
    EXPECT_TRUE(Saved());
    const TWindowPlace saved = ReadSettings();
    EXPECT_EQ(saved.Size, QSize(800, 500));
    ASSERT_TRUE(saved.Position);
    EXPECT_NE(*saved.Position, QPoint(-5000, -5000));
}

TEST_F(WindowPlaceProgramTest, ASettingsFileThatCannotBeReadDoesNotStopTheProgram)
{
    ASSERT_TRUE(QDir().mkpath(SettingsPath())); // a folder where the file should be
    RunUntilTerminated();
    EXPECT_TRUE(QFileInfo(SettingsPath()).isDir());
}

TEST_F(WindowPlaceProgramTest, TheScreenshotModeStartsAtTheDefaultSizeAndSavesNothing)
{
    WriteSettings(QSize(700, 500), QPoint(20, 30));
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    program.setProcessEnvironment(environment);
    const QString shots = Dir.filePath(QStringLiteral("shots"));
    program.start(QStringLiteral(ORVENTO_BINARY), {QStringLiteral("--screenshots"), shots});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(QImage(QDir(shots).filePath(QStringLiteral("1_start.png"))).size(), QSize(954, 463));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
} // namespace
