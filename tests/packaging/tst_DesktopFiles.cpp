// The files that put Orvento on a desktop, checked with the desktop's own tools: the menu entry,
// the description of the project file type (and the MIME database built from it), and the
// licence that the package's copyright file names.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/RunProcess.h"

namespace {
const QString Packaging = QStringLiteral(ORVENTO_SOURCE_DIR "/packaging/");
const QString DesktopEntry = Packaging + QStringLiteral("orvento.desktop");
const QString MimeDescription = Packaging + QStringLiteral("orvento-mime.xml");
const QString ProjectType = QStringLiteral("application/x-orvento-project");

QString Text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of a key in the desktop entry's main group (untranslated).
QString DesktopValue(const QString& key)
{
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) +
                                  QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(Text(DesktopEntry)).captured(1);
}

TEST(DesktopFilesTest, TheDesktopEntryIsValid)
{
    const RunResult check = RunProcess(QStringLiteral("desktop-file-validate"), {DesktopEntry});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out + check.err, QByteArray());
}

TEST(DesktopFilesTest, TheDesktopEntryOpensProjectFilesWithTheProgram)
{
    EXPECT_EQ(DesktopValue(QStringLiteral("Exec")), QStringLiteral("orvento %f"));
    EXPECT_EQ(DesktopValue(QStringLiteral("Icon")), QStringLiteral("orvento"));
    EXPECT_EQ(DesktopValue(QStringLiteral("MimeType")), ProjectType + QLatin1Char(';'));
}

TEST(DesktopFilesTest, TheMimeDescriptionIsWellFormedXml)
{
    // Debian 12 ships no schema for shared-mime-info files; the database build below checks
    // the elements themselves.
    const RunResult check =
        RunProcess(QStringLiteral("xmllint"), {QStringLiteral("--noout"), MimeDescription});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out + check.err, QByteArray());
}

TEST(DesktopFilesTest, TheMimeDatabaseTakesOrvpFilesForProjects)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mime = dir.filePath(QStringLiteral("mime"));
    ASSERT_TRUE(QDir().mkpath(mime + QStringLiteral("/packages")));
    ASSERT_TRUE(QFile::copy(MimeDescription, mime + QStringLiteral("/packages/orvento.xml")));

    // The folder is named as a data folder, so the tool has no note about the search path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    const RunResult update = RunProcess(QStringLiteral("update-mime-database"), {mime}, environment);
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(update.err, QByteArray());
    EXPECT_TRUE(Text(mime + QStringLiteral("/globs2"))
                    .contains(QStringLiteral(":") + ProjectType + QStringLiteral(":*.orvp\n")));
    const QString type = Text(mime + QLatin1Char('/') + ProjectType + QStringLiteral(".xml"));
    EXPECT_TRUE(type.contains(QStringLiteral("<comment>Orvento project</comment>")));
    EXPECT_TRUE(type.contains(QStringLiteral("<comment xml:lang=\"de\">Orvento-Projekt</comment>")));
    EXPECT_TRUE(Text(mime + QStringLiteral("/subclasses"))
                    .contains(ProjectType + QStringLiteral(" text/plain\n")));
}

TEST(DesktopFilesTest, TheLicenceIsTheGplVersionThreeThatTheCopyrightFileNames)
{
    const QString licence = Text(QStringLiteral(ORVENTO_SOURCE_DIR "/LICENSE"));
    EXPECT_TRUE(licence.startsWith(QStringLiteral("                    GNU GENERAL PUBLIC LICENSE\n"
                                                  "                       Version 3, 29 June 2007\n")));
    EXPECT_TRUE(licence.contains(QStringLiteral("                     END OF TERMS AND CONDITIONS\n")));
    const QString copyright = Text(Packaging + QStringLiteral("copyright"));
    EXPECT_EQ(copyright.count(QStringLiteral("\nLicense: GPL-3+\n")), 2);
    EXPECT_TRUE(copyright.contains(QStringLiteral("either version 3 of the License, or\n"
                                                  " (at your option) any later version.")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("\"/usr/share/common-licenses/GPL-3\"")));
}
} // namespace
