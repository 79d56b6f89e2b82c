// The newcomer's guide, docs/guide.md: the README links it at its top, every link in it leads
// to a file that exists and to a heading that exists, and every picture it shows is one the
// screenshot run writes into its "guide" folder and scripts/screenshots.sh copies into
// docs/guide, so the committed pictures follow the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/RunProcess.h"

namespace {
const QString Source = QStringLiteral(ORVENTO_SOURCE_DIR);
const QString Docs = Source + QStringLiteral("/docs");
const QString GuideFile = Docs + QStringLiteral("/guide.md");

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Markdown without its fenced code blocks and code spans, where brackets are no links.
QString WithoutCode(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("^```[^\\n]*\\n.*?^```[^\\n]*$"),
                                   QRegularExpression::MultilineOption |
                                       QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("`[^`\\n]*`")));
    return text;
}

struct Link {
    bool picture;
    QString target;
};

std::vector<Link> LinksOf(const QString& markdown)
{
    std::vector<Link> links;
    static const QRegularExpression link(
        QStringLiteral("(!?)\\[[^\\]]*\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"));
    for (auto it = link.globalMatch(WithoutCode(markdown)); it.hasNext();) {
        const auto match = it.next();
        links.push_back({!match.captured(1).isEmpty(), match.captured(2)});
    }
    return links;
}

// The anchors a Markdown file's headings get on the usual hosting sites: lower case, letters,
// digits, "-" and "_" kept, blanks to "-", everything else dropped; repeats numbered.
QSet<QString> AnchorsOf(const QString& markdown)
{
    QSet<QString> anchors;
    QHash<QString, int> seen;
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.+?)\\s*#*\\s*$"),
                                            QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(WithoutCode(markdown)); it.hasNext();) {
        QString slug;
        for (const QChar c : it.next().captured(1).toLower()) {
            if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                slug += c;
            else if (c == QLatin1Char(' '))
                slug += QLatin1Char('-');
        }
        const int count = seen.value(slug, 0);
        seen[slug] = count + 1;
        anchors.insert(count == 0 ? slug : slug + QLatin1Char('-') + QString::number(count));
    }
    return anchors;
}

bool IsExternal(const QString& target)
{
    return target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"));
}

// The pictures the guide shows, as paths relative to docs/.
QStringList GuidePictures()
{
    QStringList pictures;
    for (const Link& link : LinksOf(ReadText(GuideFile)))
        if (link.picture)
            pictures << link.target;
    return pictures;
}

TEST(Guide, TheReadmeLinksItAtItsTop)
{
    const QString readme = ReadText(Source + QStringLiteral("/README.md"));
    ASSERT_FALSE(readme.isEmpty());
    // Before the first section: what a newcomer reads first.
    const QString top = readme.left(readme.indexOf(QStringLiteral("\n## ")));
    EXPECT_TRUE(top.contains(QStringLiteral("](docs/guide.md)"))) << qPrintable(top);
}

TEST(Guide, EveryLinkLeadsToAFileAndHeadingThatExist)
{
    const QString guide = ReadText(GuideFile);
    ASSERT_FALSE(guide.isEmpty()) << qPrintable(GuideFile);
    const std::vector<Link> links = LinksOf(guide);
    int checked = 0;
    for (const Link& link : links) {
        if (IsExternal(link.target))
            continue;
        const qsizetype hash = link.target.indexOf(QLatin1Char('#'));
        const QString file = hash < 0 ? link.target : link.target.left(hash);
        const QString anchor = hash < 0 ? QString() : link.target.mid(hash + 1);
        const QString path = file.isEmpty() ? GuideFile : QDir(Docs).absoluteFilePath(file);
        EXPECT_TRUE(QFileInfo(path).isFile()) << qPrintable(link.target);
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(AnchorsOf(ReadText(path)).contains(anchor)) << qPrintable(link.target);
        }
        ++checked;
    }
    // The guide links its sections and shows a picture for every step.
    EXPECT_GE(checked, 8);
}

TEST(Guide, AHeadingsAnchorIsItsTextInLowerCaseWithHyphens)
{
    const QSet<QString> anchors = AnchorsOf(
        QStringLiteral("# Title\n## 2. Connecting a device\n## Keys & mouse\n```\n"
                       "## not a heading\n```\n## Title\n"));
    EXPECT_EQ(anchors, (QSet<QString>{QStringLiteral("title"),
                                      QStringLiteral("2-connecting-a-device"),
                                      QStringLiteral("keys--mouse"), QStringLiteral("title-1")}));
}

TEST(Guide, EveryPictureIsMadeByTheScreenshotRunAndCopiedByTheScript)
{
    const QStringList pictures = GuidePictures();
    ASSERT_GE(pictures.size(), 5);
    const QString script = ReadText(Source + QStringLiteral("/scripts/screenshots.sh"));
    EXPECT_TRUE(script.contains(QStringLiteral("cp \"$folder\"/guide/*.png docs/guide/")));

    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), shots.filePath(QStringLiteral("config")));
    const RunResult run = RunProcess(QStringLiteral(ORVENTO_BINARY),
                                     {QStringLiteral("--screenshots"), shots.path()}, environment,
                                     100000);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    for (const QString& picture : pictures) {
        ASSERT_TRUE(picture.startsWith(QStringLiteral("guide/"))) << qPrintable(picture);
        const QImage made(shots.filePath(picture));
        EXPECT_FALSE(made.isNull()) << "not made by the screenshot run: " << qPrintable(picture);
        const QImage committed(QDir(Docs).filePath(picture));
        EXPECT_FALSE(committed.isNull()) << "not in docs: " << qPrintable(picture);
        // The committed picture is one of this run's kind (scripts/screenshots.sh renews it).
        EXPECT_EQ(committed.size(), made.size()) << qPrintable(picture);
    }
    // Nothing in docs/guide that the guide does not show.
    const QDir folder(Docs + QStringLiteral("/guide"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}))
        EXPECT_TRUE(pictures.contains(QStringLiteral("guide/") + name)) << qPrintable(name);
}
} // namespace
