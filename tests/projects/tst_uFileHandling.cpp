// The project commands New, Open, Save as and Save, driven through the dialog seam with real
// files.
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <unistd.h>

#include "ProjectTestObjects.h"
#include "editing/uPropertyEditor.h"
#include "projects/uFileHandling.h"

namespace {
// The tests compare the complete message, so a changed wording or an added sentence fails them.
const QString OpenError = QStringLiteral("Fehler beim Öffnen der Datei.");
const QString SaveError = QStringLiteral("Fehler beim Speichern: Datei kann nicht geöffnet werden.");
} // namespace

// Replaces the dialogs, the message box and the sheet selection with members that record what was
// asked for, so the commands run without a user.
class FileHandlingTest : public ProjectFileTest {
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        // The base class has set a name; clearing it starts every test with an unnamed project,
        // for which Save has to ask.
        FileName.clear();
        Handling = std::make_unique<TFileHandling>();
        // Notes which dialog was asked and hands out the prepared answers in order. When none is
        // left it returns an empty text, so a test that prepares nothing cancels the dialog.
        Handling->RunDialog = [this](QFileDialog& dialog) {
            AskedDialogs.push_back(&dialog);
            if (Answers.empty())
                return QString();
            const QString answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        Handling->ShowMessage = [this](const QString& text) { Messages.push_back(text); };
        Handling->SelectEditSheet = [this] { ++EditSheetSelections; };
        Handling->CloseEditor = [] { TPropertyEditor::CloseEditor(); };
        // The box is shown below so that a test can see it being hidden and shown again.
        Handling->RunSheetBox = &Box;
        Box.show();
    }
    void TearDown() override
    {
        // Goes first, since its callbacks point to members of this fixture.
        Handling.reset();
        // A test may have set this to a widget on its own stack, which no longer exists by now.
        PanelProperties = nullptr;
        ProjectFileTest::TearDown();
    }

    // The file a dialog will return next; an empty text is a cancelled dialog.
    void Answer(const QString& file) { Answers.push_back(file); }
    QString PathOf(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    QWidget Box;
    std::unique_ptr<TFileHandling> Handling;
    std::deque<QString> Answers;
    // Holds addresses rather than copies, so a test can compare them with OpenDialog() and
    // SaveDialog() to see which one was asked.
    std::vector<QFileDialog*> AskedDialogs;
    QStringList Messages;
    int EditSheetSelections = 0;
};

TEST_F(FileHandlingTest, DialogsCarryTheirTitlesFiltersAndSuffix)
{
    QFileDialog& open = Handling->OpenDialog();
    EXPECT_EQ(open.windowTitle(), "Öffnen");
    EXPECT_EQ(open.nameFilters(), QStringList{"Orvento Projekt (*.orvp)"});
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.defaultSuffix(), "");
    EXPECT_EQ(open.directory().absolutePath(), QDir::currentPath());

    QFileDialog& save = Handling->SaveDialog();
    EXPECT_EQ(save.windowTitle(), "Speichern unter");
    EXPECT_EQ(save.nameFilters(), QStringList{"Orvento Projekt (*.orvp)"});
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix(), "orvp");
    // The dialog itself does not ask before an existing file is chosen for replacement.
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(FileHandlingTest, NewProjectRemovesEverythingWhileTheSheetBoxIsHidden)
{
    QWidget panel;
    panel.show();
    // A plain widget takes the place of the property editor's panel, so closing the editor shows
    // as the widget being hidden.
    PanelProperties = &panel;
    // The pointers are not kept: the objects are reached through the global lists and NewProject
    // destroys them.
    new TTestPort;
    new TTestPort;
    new TTestElement;
    new TTestChart; // takes its sub-element with it
    new TTestElement;
    FileName = "/tmp/old.orvp";
    ProjectFolder = "/tmp/";
    std::vector<bool> boxHiddenAtDestruction;
    // Records the state of the box at the moment each element goes, which could not be seen once
    // the command has returned.
    TTestElement::OnDestroy = [&] { boxHiddenAtDestruction.push_back(Box.isHidden()); };

    Handling->NewProject();

    EXPECT_TRUE(PortList.empty());
    EXPECT_TRUE(ElementList.empty());
    // Three entries: the two separate elements and the one inside the chart. The chart itself and
    // the ports do not call this hook.
    EXPECT_EQ(boxHiddenAtDestruction, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(Box.isHidden());
    EXPECT_TRUE(panel.isHidden()); // the property editor was closed
    EXPECT_EQ(FileName, "");
    // New forgets the file name but not the folder.
    EXPECT_EQ(ProjectFolder, "/tmp/");
    EXPECT_EQ(EditSheetSelections, 1);
}

TEST_F(FileHandlingTest, CancelledOpenLeavesProjectNameAndSheetUntouched)
{
    new TTestElement;
    FileName = PathOf("current.orvp").toStdString();
    // No answer was prepared, so the dialog counts as cancelled.
    Handling->OpenProject();
    ASSERT_EQ(AskedDialogs, std::vector<QFileDialog*>{&Handling->OpenDialog()});
    EXPECT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(FileName, PathOf("current.orvp").toStdString());
    EXPECT_EQ(EditSheetSelections, 0);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, OpenReplacesTheProjectWithTheFileAndSelectsTheEditSheetAfterLoading)
{
    WriteBytes(PathOf("saved.orvp"), "IXTESTPORT\r\nport \"COM9\"\r\nIXTESTELEM\r\ndenom \"Neu\"\r\n");
    new TTestPort;
    new TTestElement;
    new TTestElement;
    // A start value that neither an empty project nor the loaded one would give, so a callback
    // that never ran is noticed.
    size_t elementsWhenSheetSelected = 99;
    // Replaces the callback from SetUp, so it has to do the counting itself. It runs more than
    // once and the size from the last call remains.
    Handling->SelectEditSheet = [&] {
        ++EditSheetSelections;
        elementsWhenSheetSelected = ElementList.size();
    };
    Answer(PathOf("saved.orvp"));

    Handling->OpenProject();

    ASSERT_EQ(PortList.size(), 1u);
    // The cast holds because the section IXTESTPORT is declared with TTestPort::Create.
    EXPECT_EQ(static_cast<TTestPort*>(PortList[0])->Port, "COM9");
    ASSERT_EQ(ElementList.size(), 1u);
    EXPECT_EQ(ElementList[0]->ElemName, "Neu");
    EXPECT_EQ(FileName, PathOf("saved.orvp").toStdString());
    EXPECT_EQ(ProjectFolder, (Dir.path() + "/").toStdString());
    EXPECT_EQ(EditSheetSelections, 2); // once by closing, once after loading
    // The last selection saw the one element from the file, so it came after the loading. The two
    // old elements were gone by then.
    EXPECT_EQ(elementsWhenSheetSelected, 1u);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, OpenThatFailsShowsTheMessageKeepsTheNameAndLeavesAnEmptyProject)
{
    new TTestElement;
    // This file is never written, so opening it must fail.
    Answer(PathOf("vanished.orvp"));
    Handling->OpenProject();
    EXPECT_EQ(Messages, QStringList{OpenError});
    // The old project is closed before the file is read, so a failed open does not bring it back.
    EXPECT_TRUE(ElementList.empty());
    EXPECT_EQ(FileName, PathOf("vanished.orvp").toStdString());
    EXPECT_EQ(EditSheetSelections, 2);
}

TEST_F(FileHandlingTest, OpenOfAFileWithoutSectionsGivesAnEmptyProjectWithoutMessage)
{
    // The second line looks like an entry but has no section above it, so it belongs to no object.
    WriteBytes(PathOf("text.orvp"), "just some text\r\nsize x=1 y=2\r\n");
    new TTestPort;
    Answer(PathOf("text.orvp"));
    Handling->OpenProject();
    EXPECT_TRUE(PortList.empty());
    EXPECT_TRUE(ElementList.empty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, SaveWithoutNameAsksLikeSaveAsThenWritesToThatFileWithoutDialog)
{
    // The pointer stays valid because saving destroys nothing, so the element can be renamed for
    // the second save.
    auto* element = new TTestElement;
    element->SetElemName("Eins");
    Answer(PathOf("first.orvp"));
    Handling->SaveProject();
    ASSERT_EQ(AskedDialogs, std::vector<QFileDialog*>{&Handling->SaveDialog()});
    EXPECT_EQ(FileName, PathOf("first.orvp").toStdString());
    EXPECT_EQ(ProjectFolder, (Dir.path() + "/").toStdString());
    EXPECT_NE(ReadBytes(PathOf("first.orvp")).find("denom \"Eins\""), std::string::npos);

    element->SetElemName("Zwei");
    Handling->SaveProject();
    // Still one dialog after two saves: the second took the name that the first had stored.
    EXPECT_EQ(AskedDialogs.size(), 1u);
    EXPECT_NE(ReadBytes(PathOf("first.orvp")).find("denom \"Zwei\""), std::string::npos);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, CancelledSaveAsChangesNothing)
{
    FileName = PathOf("kept.orvp").toStdString();
    new TTestElement;
    // Save as asks even though the project already has a name.
    Handling->SaveProjectAs();
    EXPECT_EQ(AskedDialogs.size(), 1u);
    EXPECT_EQ(FileName, PathOf("kept.orvp").toStdString());
    EXPECT_EQ(ReadBytes(PathOf("kept.orvp")), "<missing>");
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, SaveAsOverAnExistingFileReplacesItWithoutQuestion)
{
    WriteBytes(PathOf("old.orvp"), "IXTESTPORT\r\nport \"old\"\r\n");
    new TTestChart;
    Answer(PathOf("old.orvp"));
    Handling->SaveProjectAs();
    // The complete content shows two things: nothing of the old file is left, and the chart's
    // hidden sub-element gets no section of its own. The name is empty because TTestChart sets
    // none.
    EXPECT_EQ(ReadBytes(PathOf("old.orvp")), "IXTESTCHART\r\ndenom \"\"\r\n");
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FileHandlingTest, SaveThatCannotCreateTheFileShowsTheMessageAndKeepsTheName)
{
    // The folder does not exist, so the file cannot be created in it.
    const QString target = PathOf("missing-folder/p.orvp");
    new TTestElement;
    Answer(target);
    Handling->SaveProjectAs();
    EXPECT_EQ(Messages, QStringList{SaveError});
    // The chosen name is kept despite the failure, which is why the next save goes to the same
    // file without a dialog.
    EXPECT_EQ(FileName, target.toStdString());
    EXPECT_EQ(ElementList.size(), 1u);

    Handling->SaveProject(); // the same name again, no dialog, the same message
    EXPECT_EQ(AskedDialogs.size(), 1u);
    EXPECT_EQ(Messages, (QStringList{SaveError, SaveError}));
}

// A save that cannot be completed (here the disk fills up) says how the file stands: the old
// one as it was, or none made.
TEST_F(FileHandlingTest, ASaveThatCannotBeCompletedSaysTheOldFileIsUnchanged)
{
    const std::string previous = "IXTESTELEM\r\ndenom \"old\"\r\n";
    // Thirty elements make a project too large for the limit set below.
    for (int i = 0; i < 30; ++i)
        new TTestElement;
    const struct {
        const char* Name;
        bool Existing, InPlace;
        QString Said;
    } cases[] = {
        {"rewritten in place", true, true,
         "Fehler beim Speichern: Die Datei konnte nicht vollständig geschrieben werden (ist der "
         "Datenträger voll?). Die bisherige Datei ist unverändert."},
        {"replaced by a temporary", true, false,
         "Fehler beim Speichern: Die Datei konnte nicht vollständig geschrieben werden (ist der "
         "Datenträger voll?). Die bisherige Datei ist unverändert."},
        {"a new file", false, false,
         "Fehler beim Speichern: Die Datei konnte nicht vollständig geschrieben werden (ist der "
         "Datenträger voll?). Es wurde keine Datei angelegt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has its own file, so none starts with what an earlier one left.
        const QString path = PathOf(c.InPlace ? "inplace.orvp" : c.Existing ? "old.orvp" : "new.orvp");
        if (c.Existing)
            WriteBytes(path, previous);
        FileName = path.toStdString();
        // Reset in every round, as the case that rewrites in place leaves its hook set.
        TWholeFileWriter::TemporaryRefused = nullptr;
        if (c.InPlace)
            TWholeFileWriter::TemporaryRefused = [] { return true; };
        Messages.clear();
        {
            // The old file has 25 bytes, so the limit is 1025: enough for the old content but not
            // for the new. The inner block lifts the limit again before the results are checked.
            const TFileSizeLimit full(previous.size() + 1000);
            Handling->SaveProject();
        }
        EXPECT_EQ(Messages, QStringList{c.Said});
        // Compares every byte of the old file, or expects that no file, not even an empty one, is
        // left behind.
        EXPECT_EQ(ReadBytes(path), c.Existing ? previous : "<missing>");
        EXPECT_EQ(FileName, path.toStdString());
    }
}

// Open refuses what is no project file before reading it, and says why.
TEST_F(FileHandlingTest, OpeningSomethingThatIsNoProjectFileSaysWhy)
{
    const QString huge = PathOf("huge.orvp");
    WriteBytes(huge, "IXTESTELEM\r\n");
    // Lengthens the file to 500 MiB, filled up with zero bytes. It still begins with a valid
    // section, so it is the size that gets it refused.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), 500L * 1024 * 1024), 0);
    const struct {
        QString Path;
        QString Said;
    } cases[] = {
        {Dir.path(), "Fehler beim Öffnen der Datei. Sie ist keine gewöhnliche Datei, sondern ein "
                     "Ordner, ein Gerät oder eine Pipe."},
        {huge, "Fehler beim Öffnen der Datei. Sie ist größer als 8 MiB und damit keine Projektdatei."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // Made anew in each round, so the empty list afterwards shows that the old project was
        // closed even though the file was refused.
        new TTestPort;
        Messages.clear();
        // Goes straight to the file, without a dialog.
        Handling->OpenFile(c.Path);
        EXPECT_EQ(Messages, QStringList{c.Said});
        EXPECT_TRUE(PortList.empty());
        EXPECT_TRUE(ElementList.empty());
        EXPECT_EQ(FileName, c.Path.toStdString());
    }
}

TEST_F(FileHandlingTest, NewAfterOpenForgetsTheFileButKeepsTheFolder)
{
    WriteBytes(PathOf("a.orvp"), "IXTESTELEM\r\n");
    // The only answer in this test; opening uses it up, so the later save finds none and counts as
    // cancelled.
    Answer(PathOf("a.orvp"));
    Handling->OpenProject();
    Handling->NewProject();
    EXPECT_EQ(FileName, "");
    EXPECT_EQ(ProjectFolder, (Dir.path() + "/").toStdString());

    Handling->SaveProject(); // asks again; cancelled
    // Save asked again with its own dialog, which shows that the name from opening was really
    // forgotten.
    EXPECT_EQ(AskedDialogs, (std::vector<QFileDialog*>{&Handling->OpenDialog(), &Handling->SaveDialog()}));
    EXPECT_EQ(FileName, "");
}

TEST_F(FileHandlingTest, ElementWithoutSectionIsReportedThroughTheMessageBox)
{
    (new TTestElement)->FileSet = nullptr;
    Answer(PathOf("p.orvp"));
    Handling->SaveProjectAs();
    EXPECT_EQ(Messages, QStringList{"IxFileLoadSet not assigned in Unit uInit!"});
    // An empty text and not "<missing>": the file was created, but nothing was written to it.
    EXPECT_EQ(ReadBytes(PathOf("p.orvp")), "");
}

// A click on "Neu" that arrives while a file loads waits in the event queue: loading never lets
// pending events through, so no command starts on a half-loaded project.
TEST_F(FileHandlingTest, ACommandArrivingWhileAFileLoadsRunsOnlyAfterTheLoading)
{
    WriteBytes(PathOf("three.orvp"), "IXTESTELEM\r\ndenom \"a\"\r\nIXTESTELEM\r\nIXTESTELEM\r\n");
    // Static because the callbacks below capture nothing. Static variables also keep their values
    // when the test is repeated in one process, so they are set again before use.
    static TFileHandling* handling = nullptr;
    static bool posted = false;
    static size_t elementsWhenNewRan = 0;
    handling = Handling.get();
    posted = false;
    elementsWhenNewRan = 0;
    // Asked before every line: the first time, the user's click is queued.
    TFileLoad::StopRequested = [] {
        if (!posted) {
            posted = true;
            // A timer of 0 ms does not run its function here but when the event loop next handles
            // events.
            QTimer::singleShot(0, [] {
                elementsWhenNewRan = ElementList.size();
                handling->NewProject();
            });
        }
        // Lets the loading go on; the hook is used only to get in while a file is being read.
        return false;
    };

    Handling->OpenFile(PathOf("three.orvp"));
    // Without this, a hook that was never called would let the test go on without any command in
    // the queue.
    ASSERT_TRUE(posted);
    // All three sections are loaded and still there, so the queued command has not removed
    // anything.
    EXPECT_EQ(ObjectsOf<TTestElement>().size(), 3u);
    EXPECT_EQ(elementsWhenNewRan, 0u); // not yet run

    // Waiting handles pending events, so the queued command runs now. It ends as soon as the list
    // is empty, or after 20 seconds with a failure.
    EXPECT_TRUE(QTest::qWaitFor([] { return ElementList.empty(); }, 20000));
    // The command found all three elements, so it started on the completely loaded project.
    EXPECT_EQ(elementsWhenNewRan, 3u);
}
