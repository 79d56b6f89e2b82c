// Dropping files on the main window: a project file is opened as "Öffnen" opens the chosen
// file, wherever on the window it is dropped; anything else is refused and changes nothing.
// The drags go through the window as the window system delivers them.
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "instruments/uIxNumericDisp.h"
#include "shell/uTabBar.h"

namespace {

// Puts the paths in as local file URLs, the form in which a desktop hands over dragged files. The
// caller owns the result, and must keep it alive while the events run, because they hold just a
// pointer to it.
QMimeData* FilesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

struct MainDropTest : ProjectFixture {
    // A drag that enters the window at point (window coordinates); true if the window takes it.
    static bool DragEnter(const QMimeData& data, const QPoint& point)
    {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        // Goes to the window handle and not to MainForm, so Qt itself looks up the widget under
        // the point; a child that swallowed the drag would be noticed here.
        QCoreApplication::sendEvent(MainForm->windowHandle(), &enter);
        return enter.isAccepted();
    }

    // A DragEnter that was taken has to come first, because Qt hands the drop to the widget that
    // accepted the drag.
    static bool Drop(const QMimeData& data, const QPoint& point)
    {
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(MainForm->windowHandle(), &drop);
        // The window opens the file once the drop is over: run what it queued.
        QCoreApplication::sendPostedEvents();
        return drop.isAccepted();
    }

    // Ends a drag without a drop, so that Qt forgets its target before the next event.
    static void DragLeave()
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(MainForm->windowHandle(), &leave);
    }

    // A saved project of one numeric display named "Kessel"; then the program starts anew.
    QString SaveKesselProject(const QString& name)
    {
        FileHandling->NewProject();
        TIxNumericDisp::CreateOnSheet()->SetElemName("Kessel");
        const QString path = PathOf(name);
        // SaveFile has no path parameter; it writes to the global FileName, which therefore has to
        // be set first.
        FileName = path.toStdString();
        bool ok = false;
        TFileLoad::SaveFile(ok);
        // EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(ok);
        // Without the fresh start the display just created would still be there, and ExpectOpened
        // could pass although nothing was opened.
        Restart();
        return path;
    }

    void ExpectOpened(const QString& path)
    {
        const auto displays = ElementsOf<TIxNumericDisp>();
        // One element in the whole list shows that the project replaced the starting layout and
        // was not added to it. The two ASSERTs also guard displays[0] below; they leave this
        // method, not the calling test.
        ASSERT_EQ(ElementList.size(), 1u);
        ASSERT_EQ(displays.size(), 1u);
        EXPECT_EQ(displays[0]->ElemName, "Kessel");
        EXPECT_EQ(FileName, path.toStdString());
        EXPECT_EQ(ProjectFolder, (Folder.path() + QLatin1Char('/')).toStdString());
        // MainDropPointTest selects tab 0 before its drop, so there tab 1 and the edit mode must
        // come from the opening.
        EXPECT_EQ(TabBar->ActiveTab, 1);
        EXPECT_TRUE(InEditMode());
        EXPECT_TRUE(DialogsAsked.empty());
        EXPECT_TRUE(Messages.empty());
    }
};

struct DropPoint {
    const char* name;
    // A function and not a fixed point: the parameters are set up before a test runs, when there
    // is no window or instrument whose position could be asked.
    QPoint (*point)();
};

// googletest finds this by argument lookup and prints the name in its reports instead of the raw
// bytes of the struct.
void PrintTo(const DropPoint& p, std::ostream* out)
{
    *out << p.name;
}

class MainDropPointTest : public MainDropTest, public ::testing::WithParamInterface<DropPoint> {};

TEST_P(MainDropPointTest, AProjectFileDroppedOnTheWindowIsOpened)
{
    const QString path = SaveKesselProject(QStringLiteral("kessel.orvp"));
    TabBar->SelectTab(0);
    // Taken after the restart, so that the instrument case maps an element of the running program.
    const QPoint point = GetParam().point();
    std::unique_ptr<QMimeData> data(FilesData({path}));
    ASSERT_TRUE(DragEnter(*data, point));
    ASSERT_TRUE(Drop(*data, point));
    ExpectOpened(path);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MainDropPointTest,
    ::testing::Values(DropPoint{"TabBar", [] { return QPoint(300, 15); }},
                      DropPoint{"ToolArea", [] { return QPoint(800, 60); }},
                      DropPoint{"EmptySheet", [] { return QPoint(900, 440); }},
                      DropPoint{"Instrument",
                                [] {
                                    auto* first = dynamic_cast<QWidget*>(ElementList.at(0));
                                    // Five pixels inside the instrument's corner, converted to the
                                    // window coordinates that DragEnter and Drop expect.
                                    return first->mapTo(MainForm, QPoint(5, 5));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDropTest, AProjectFileNameInCapitalsIsOpenedToo)
{
    // ExpectOpened compares the whole path, so the capitals must also survive in FileName.
    const QString path = SaveKesselProject(QStringLiteral("KESSEL.ORVP"));
    std::unique_ptr<QMimeData> data(FilesData({path}));
    const QPoint point(900, 440);
    ASSERT_TRUE(DragEnter(*data, point));
    ASSERT_TRUE(Drop(*data, point));
    ExpectOpened(path);
}

// Drags that bring no single readable project file.
struct RefusedCase {
    const char* name;
    // Runs inside the test, since several cases first create files or a folder in the fixture's
    // directory. The caller owns the result.
    QMimeData* (*make)(const ProjectFixture& fixture);
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class MainDropRefusedTest : public MainDropTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MainDropRefusedTest, IsRefusedAndChangesNothing)
{
    // The open project: the starting layout, a file name, the run sheet.
    const std::vector<TIxElementBase*> elements = ElementList;
    // With an empty list the comparison at the end would prove nothing.
    ASSERT_FALSE(elements.empty());
    FileName = PathOf(QStringLiteral("bisher.orvp")).toStdString();
    TabBar->SelectTab(0);

    std::unique_ptr<QMimeData> data(GetParam().make(*this));
    const QPoint point(900, 440);
    EXPECT_FALSE(DragEnter(*data, point));
    DragLeave();
    // Even a drop that arrives without an accepted drag is not taken.
    QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Sent to the widget directly: Qt would not route a drop to a widget that has refused the
    // drag.
    QCoreApplication::sendEvent(MainForm, &drop);
    // An accepted drop queues the opening, so the queue has to run before the state is compared; a
    // wrongly queued opening would otherwise go unnoticed.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(drop.isAccepted());

    // Compares pointers: the same objects in the same order must still be there, not just similar
    // ones.
    EXPECT_EQ(ElementList, elements);
    EXPECT_EQ(FileName, PathOf(QStringLiteral("bisher.orvp")).toStdString());
    EXPECT_EQ(TabBar->ActiveTab, 0);
    EXPECT_FALSE(InEditMode());
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(DialogsAsked.empty());
}

// The file is closed when the QFile goes out of scope, so the content is written by the time the
// caller gets the path.
QString WriteFile(const ProjectFixture& fixture, const QString& name, const QByteArray& content)
{
    const QString path = fixture.PathOf(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, MainDropRefusedTest,
    ::testing::Values(
        RefusedCase{"TextFile",
                    [](const ProjectFixture& f) {
                        return FilesData({WriteFile(f, QStringLiteral("notizen.txt"), "#5F1;\n")});
                    }},
        RefusedCase{"FolderNamedLikeAProject",
                    [](const ProjectFixture& f) {
                        const QString path = f.PathOf(QStringLiteral("ordner.orvp"));
                        // The path exists and has the right suffix; being a directory is what
                        // rules it out.
                        EXPECT_TRUE(QDir().mkpath(path));
                        return FilesData({path});
                    }},
        RefusedCase{"MissingFile",
                    [](const ProjectFixture& f) {
                        return FilesData({f.PathOf(QStringLiteral("fehlt.orvp"))});
                    }},
        RefusedCase{"TwoProjectFiles",
                    [](const ProjectFixture& f) {
                        // Both files are really written, so the refusal comes from their number
                        // and not from a missing file.
                        return FilesData({WriteFile(f, QStringLiteral("a.orvp"), "IXNUMERICDISP\n"),
                                          WriteFile(f, QStringLiteral("b.orvp"), "IXNUMERICDISP\n")});
                    }},
        RefusedCase{"RemoteAddress",
                    [](const ProjectFixture&) {
                        auto* data = new QMimeData;
                        data->setUrls({QUrl(QStringLiteral("https://localhost/anlage.orvp"))});
                        return data;
                    }},
        RefusedCase{"PlainText",
                    [](const ProjectFixture& f) {
                        auto* data = new QMimeData;
                        // The text is the path of an existing project file, but the data carries
                        // no URLs; a window that took text for a path would open it.
                        data->setText(WriteFile(f, QStringLiteral("anlage.orvp"), "IXNUMERICDISP\n"));
                        return data;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
