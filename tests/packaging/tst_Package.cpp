// The Debian package that scripts/package.sh builds (once per test run, before these tests):
// its name and fields, the files it installs, the program started from the unpacked package,
// and lintian's verdict.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

#include "shell/uVersion.h"
#include "support/RunProcess.h"

namespace {
// The version is compiled in as a macro and becomes part of the package's file name. A package
// built for another version is therefore not found, and SetUp ends the test there.
const QString Version = QStringLiteral(ORVENTO_VERSION);

QString Architecture()
{
    // dpkg ends its answer with a newline, which has to be trimmed because the text goes into a
    // file name.
    return QString::fromUtf8(
        RunProcess(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed());
}

QString PackagePath()
{
    // Joins name, version and architecture with underscores: version 1.2 on amd64 would give
    // orvento_1.2_amd64.deb.
    return QStringLiteral(ORVENTO_PACKAGE_DIR "/orvento_") + Version + QLatin1Char('_') +
           Architecture() + QStringLiteral(".deb");
}

// The package unpacked with dpkg-deb -x into a temporary folder.
struct PackageTest : ::testing::Test {
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an
        // unpacked tree.
        ASSERT_TRUE(QFileInfo::exists(PackagePath())) << qPrintable(PackagePath());
        ASSERT_TRUE(Root.isValid());
        // Runs for each test anew, since every test gets its own fixture object and with it its
        // own Root.
        const RunResult unpack =
            RunProcess(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), PackagePath(), Root.path()});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err.constData();
    }

    QString InRoot(const QString& path) const { return Root.path() + QLatin1Char('/') + path; }
    QString Program() const { return InRoot(QStringLiteral("usr/bin/orvento")); }

    // The unpacked program on the offscreen platform, its settings in a folder of its own.
    RunResult RunProgram(const QStringList& arguments) const
    {
        // Starts from the system's environment, so PATH and the rest stay as they are and just two
        // variables differ. The settings folder lies inside Root and is deleted with it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), InRoot(QStringLiteral("config")));
        return RunProcess(Program(), arguments, environment);
    }

    // Reads the field from the package file itself, because dpkg-deb -x unpacks the installed
    // files but not the control data.
    static QString Field(const QString& name)
    {
        return QString::fromUtf8(
            RunProcess(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), PackagePath(), name})
                .out.trimmed());
    }

    QTemporaryDir Root;
};

TEST_F(PackageTest, CarriesTheVersionTheProgramsShowAndDependsOnTheLibrariesTheyLink)
{
    EXPECT_EQ(Field(QStringLiteral("Package")), QStringLiteral("orvento"));
    EXPECT_EQ(Field(QStringLiteral("Version")), Version);
    EXPECT_EQ(Field(QStringLiteral("Architecture")), Architecture());
    // Compares the whole output, including the final newline, so an extra line printed by the
    // program fails the test too.
    EXPECT_EQ(RunProgram({QStringLiteral("--version")}).out,
              QStringLiteral("Orvento V%1\n").arg(Version).toUtf8());
    EXPECT_EQ(RunProcess(InRoot(QStringLiteral("usr/bin/orvento-sim")), {QStringLiteral("--version")}).out,
              QStringLiteral("orvento-sim %1\n").arg(Version).toUtf8());
    // Found by dpkg-shlibdeps in the program itself.
    const QString depends = Field(QStringLiteral("Depends"));
    // This is a substring search, so a longer package name such as libqt6core6t64 satisfies
    // libqt6core6 as well.
    for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6widgets6", "libfftw3-double3"})
        EXPECT_TRUE(depends.contains(QLatin1String(library))) << library << " in " << qPrintable(depends);
}

TEST_F(PackageTest, InstallsTheProgramsMenuEntryIconsFileTypeManPagesAndDocuments)
{
    for (const char* path :
         {"usr/bin/orvento", "usr/bin/orvento-sim", "usr/share/man/man1/orvento-sim.1.gz",
         "usr/share/applications/orvento.desktop",
          "usr/share/icons/hicolor/scalable/apps/orvento.svg",
          "usr/share/icons/hicolor/256x256/apps/orvento.png", "usr/share/mime/packages/orvento.xml",
          "usr/share/man/man1/orvento.1.gz", "usr/share/doc/orvento/README.md",
          "usr/share/doc/orvento/LICENSE", "usr/share/doc/orvento/copyright",
          "usr/share/doc/orvento/changelog.gz"}) {
        EXPECT_TRUE(QFileInfo(InRoot(QString::fromLatin1(path))).isFile()) << path;
    }
    // An image that cannot be loaded is null and has the size 0 x 0, so this one comparison covers
    // both a damaged picture and a wrong size.
    EXPECT_EQ(QImage(InRoot(QStringLiteral("usr/share/icons/hicolor/256x256/apps/orvento.png"))).size(),
              QSize(256, 256));
    const RunResult changelog = RunProcess(QStringLiteral("gzip"),
        {QStringLiteral("-dc"), InRoot(QStringLiteral("usr/share/doc/orvento/changelog.gz"))});
    // A Debian changelog has its newest entry at the top, so looking at the start checks that the
    // latest entry belongs to this version.
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("orvento (%1) ").arg(Version).toUtf8()));
}

TEST_F(PackageTest, TheManPageShowsEveryOptionOfTheHelp)
{
    const RunResult help = RunProgram({QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0);
    const RunResult page = RunProcess(QStringLiteral("gzip"),
        {QStringLiteral("-dc"), InRoot(QStringLiteral("usr/share/man/man1/orvento.1.gz"))});
    ASSERT_EQ(page.exitCode, 0);
    // The page's text with roff's fonts and escapes taken out.
    QString text = QString::fromUtf8(page.out);
    // With these codes and the escapes below replaced, a roff tag like \fB\-\-connect\fR becomes
    // --connect, the form in which the help prints it.
    for (const char* code : {"\\fB", "\\fI", "\\fR"})
        text.remove(QLatin1String(code));
    text.replace(QStringLiteral("\\-"), QStringLiteral("-")).replace(QStringLiteral("\\(:u"), QStringLiteral("ü"));

    // Matches a help line made of an indent of at least two spaces, the option, a gap of at least
    // two spaces and the description. In "  -h, --help  Shows this" the single space after the
    // comma stays inside the first group. A line without such a gap is no match.
    const QRegularExpression option(QStringLiteral("^  +(\\S.*\\S)  +(\\S.*)$"),
                                    QRegularExpression::MultilineOption);
    int options = 0;
    // The loop header counts the matches, and a failed EXPECT does not leave the loop, so one run
    // reports every option that differs.
    for (auto match = option.globalMatch(QString::fromUtf8(help.out)); match.hasNext(); ++options) {
        const auto m = match.next();
        // The page must hold the tag line and the description line exactly as the help gives them,
        // so a description wrapped in the page does not match.
        EXPECT_TRUE(text.contains(QStringLiteral(".TP\n") + m.captured(1) + QLatin1Char('\n') +
                                  m.captured(2) + QLatin1Char('\n')))
            << qPrintable(m.captured(0));
    }
    // Without a lower bound, a help text in another layout would match nothing and the loop would
    // pass without having compared anything.
    EXPECT_GE(options, 5);
    EXPECT_TRUE(text.contains(QStringLiteral(".B orvento\n[FILE.orvp] [--connect] [--screenshots DIR]\n")));
}

TEST_F(PackageTest, TheUnpackedProgramTakesItsScreenshots)
{
    const QString shots = InRoot(QStringLiteral("shots"));
    const RunResult run = RunProgram({QStringLiteral("--screenshots"), shots});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // A picture that was not written loads as a null image, so its size differs and the failure
    // names the file.
    for (const char* name : {"1_start.png", "2_run_value.png", "3_edit_two_marked.png",
                             "4_run_display_instruments.png", "5_run_sending.png",
                             "6_run_charts.png", "7_interfaces_tcp.png", "9_interfaces_mqtt.png"})
        EXPECT_EQ(QImage(QDir(shots).filePath(QString::fromLatin1(name))).size(), QSize(954, 463)) << name;
}

TEST_F(PackageTest, LintianFindsNoErrors)
{
    // A display limit of 0 makes lintian print every occurrence of a tag, and -I adds the
    // informational ones.
    const RunResult lintian = RunProcess(QStringLiteral("lintian"),
        {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), QStringLiteral("-I"),
         PackagePath()}, QProcessEnvironment::systemEnvironment(), 300000);
    // Warnings and notes stay visible in the test's output.
    std::cout << lintian.out.constData();
    // Only lines that start with "E: " count as errors, and they are joined into the failure
    // message.
    QStringList errors;
    for (const QString& line : QString::fromUtf8(lintian.out).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("E: ")))
            errors << line;
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    // Output without any line also leaves the error list empty, so the exit code is needed to
    // notice a run that broke off.
    EXPECT_EQ(lintian.exitCode, 0) << lintian.err.constData();
}
} // namespace
