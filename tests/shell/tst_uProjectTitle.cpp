// The safety net for a changed project: the window title marks unsaved changes, and New, Open
// and closing the window ask "Änderungen speichern?" (answered here through the hook).
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxNumericDisp.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "shell/uProjectTitle.h"
#include "shell/uTabBar.h"

namespace {

// The hook installed by InstallAnswer() ties the tests together: a test sets Answer, runs a
// command, and reads from Questions how often the program asked. Both fields live in the fixture
// object, so they keep their values through a Restart() within a test.
class ProjectTitleTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        InstallAnswer();
    }

    // The lambda reads Answer only when the question comes, so a test can change the answer
    // between two commands without installing the hook again. After Restart() the tests call this
    // once more before they act.
    void InstallAnswer()
    {
        FileHandling->AskSave = [this] {
            ++Questions;
            return Answer;
        };
    }

    // The title as the window shows it: the "[*]" mark becomes "*" while modified.
    static QString ShownTitle()
    {
        // A title without the placeholder passes through unchanged, as at a fresh start, where
        // windowTitle() itself is already "Orvento".
        QString title = MainForm->windowTitle();
        return title.replace(QStringLiteral("[*]"),
                             MainForm->isWindowModified() ? QStringLiteral("*") : QString());
    }

    // Lets the title follow the last user action: it is compared shortly after the release.
    static void Settle()
    {
        // The queued events of the last click go first, as they may be what starts the check; only
        // then does waiting for CheckPending() make sense. Running into the 20 seconds marks the
        // test as failed but leaves only this helper, so the caller still goes on to its own
        // expectations.
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([] { return !TProjectTitle::CheckPending(); }, 20000));
    }

    // Takes the first numeric display in list order, or null when the sheet has none. Callers use
    // the result without a check, so they rely on the started program bringing one along.
    static TIxNumericDisp* Display()
    {
        for (TIxElementBase* element : ElementList)
            if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
                return display;
        return nullptr;
    }

    static QPoint Centre(QWidget* w) { return w->rect().center(); }

    // Drags the frame by the offset as the user does, in steps.
    static void Drag(QWidget* frame, QPoint offset)
    {
        // For an offset of (40, 30) the moves go to the centre plus (20, 15) and then plus (40,
        // 30), so the frame sees movement with the button held before the release.
        const QPoint start = Centre(frame);
        QTest::mousePress(frame, Qt::LeftButton, {}, start);
        QTest::mouseMove(frame, start + offset / 2);
        QTest::mouseMove(frame, start + offset);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, start + offset);
    }

    // With Cancel as the default, a test that sets no answer keeps its project when a question
    // comes.
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    int Questions = 0;
};

TEST_F(ProjectTitleTest, AFreshStartIsUnchangedAndValuesConnectingAndResettingChangeNothing)
{
    Settle();
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Orvento"));
    EXPECT_FALSE(FileHandling->IsModified()) << "the starting layout is no change";

    MainForm->EditSimulateRecv->setText(QStringLiteral("#5F12,3;"));
    QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);
    QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton); // the proposed port is not present: no interface opens
    QTest::mouseClick(MainForm->ButtonDisconnect, Qt::LeftButton);
    QTest::mouseClick(MainForm->ButtonValReset, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(FileHandling->IsModified());
    EXPECT_EQ(ShownTitle(), QStringLiteral("Orvento"));

    // The count stays 0 only if none of the steps above left the project modified; otherwise the
    // hook would have been asked.
    FileHandling->NewProject();
    EXPECT_EQ(Questions, 0) << "an unchanged project is closed without a question";
}

TEST_F(ProjectTitleTest, EveryKindOfUserChangeMarksTheTitle)
{
    // Each entry runs in a program of its own, so a mark in the title can come only from that one
    // change and not from an earlier entry.
    const struct {
        const char* Label;
        std::function<void()> Act;
    } changes[] = {
        {"adding an instrument", [] { QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton); }},
        {"moving an instrument", [] { Drag(Display()->EditComp, QPoint(40, 30)); }},
        {"deleting an instrument",
         [] {
             QTest::mouseClick(Display()->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseClick(MainForm->ButtonDelete, Qt::LeftButton);
         }},
        {"editing an instrument",
         [] {
             QTest::mouseClick(Display()->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
             // The listing can hold several rows of this type, so the cast alone is not enough and
             // the caption picks the right one. Selecting all first makes the typed text replace
             // the old name instead of joining it.
             for (TEEEintrag* row : ListingOf(TIxNumericDisp::KindCode)->Rows)
                 if (auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(row);
                     name && name->CaptionLabel->text() == QStringLiteral("Name")) {
                     QTest::mouseClick(name->Edit, Qt::LeftButton);
                     name->Edit->selectAll();
                     QTest::keyClicks(name->Edit, QStringLiteral("Spannung"));
                     QTest::keyClick(name->Edit, Qt::Key_Return);
                 }
         }},
        {"adding an interface",
         [] { QTest::mouseClick(MainForm->PortAddButtonOf("IXUDPRECV"), Qt::LeftButton); }},
        {"editing an interface",
         [] {
             TabBar->SelectTab(4);
             // at(0) needs an interface box right after the start; with an empty list it throws
             // instead of reading past the end.
             QTest::mouseClick(BoxList.at(0), Qt::LeftButton);
             QLineEdit* port = InterfaceSheet->Page<TComPortPage>()->ComboBoxPort->lineEdit();
             port->selectAll();
             QTest::keyClicks(port, QStringLiteral("ttyUSB7"));
             QTest::keyClick(port, Qt::Key_Return);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Label);
        Restart();
        InstallAnswer();
        // The title has to be at rest before the baseline is taken, or a check left over from the
        // start could be mistaken for the effect of the change.
        Settle();
        ASSERT_FALSE(FileHandling->IsModified());
        c.Act();
        Settle();
        EXPECT_TRUE(FileHandling->IsModified());
        EXPECT_EQ(ShownTitle(), QStringLiteral("Orvento*"));
    }
}

TEST_F(ProjectTitleTest, WithAFileTheTitleNamesItAndSavingClearsTheMark)
{
    NextChoice = PathOf(QStringLiteral("werkbank.orvp"));
    FileHandling->SaveProjectAs();
    Settle();
    EXPECT_EQ(ShownTitle(), QStringLiteral("werkbank.orvp - Orvento"));
    QTest::mouseClick(MainForm->PortAddButtonOf("IXUDPSEND"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(ShownTitle(), QStringLiteral("werkbank.orvp* - Orvento"));
    // No Settle() follows here: saving has to clear the mark at once, not with the next delayed
    // check.
    FileHandling->SaveProject();
    EXPECT_EQ(ShownTitle(), QStringLiteral("werkbank.orvp - Orvento"));

    // NewProject() follows the click without a Settle(), so the question must come even if the
    // title has not caught up with the change yet.
    QTest::mouseClick(MainForm->PortAddButtonOf("IXUDPSEND"), Qt::LeftButton);
    FileHandling->NewProject(); // the answer: cancel
    EXPECT_EQ(Questions, 1);
    Answer = TSaveAnswer::Discard;
    FileHandling->OpenFile(PathOf(QStringLiteral("werkbank.orvp")));
    Settle();
    EXPECT_EQ(ShownTitle(), QStringLiteral("werkbank.orvp - Orvento")) << "what was loaded is unchanged";
    // One interface from the start plus the one added before saving make 2; the one added after it
    // would be the third.
    EXPECT_EQ(PortList.size(), 2u) << "the discarded third interface is gone";
}

TEST_F(ProjectTitleTest, NewOpenAndCloseAskAndFollowTheAnswer)
{
    const QString saved = PathOf(QStringLiteral("gesichert.orvp"));
    const struct {
        const char* Label;
        std::function<void()> Command;
    } commands[] = {
        {"New", [] { FileHandling->NewProject(); }},
        {"Open", [] { FileHandling->OpenProject(); }},
        {"Close", [] { MainForm->close(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Label);
        Restart();
        InstallAnswer();
        // Reset for each command because the counter outlives Restart(); the totals below count
        // from here.
        Questions = 0;
        QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
        const size_t elements = ElementList.size();

        Answer = TSaveAnswer::Cancel;
        c.Command();
        EXPECT_EQ(Questions, 1);
        EXPECT_EQ(ElementList.size(), elements) << "cancel keeps the project";
        EXPECT_TRUE(MainForm->isVisible());
        EXPECT_TRUE(DialogsAsked.empty()) << "no file is asked for after cancel";

        Answer = TSaveAnswer::Save;
        // The question is asked again and answered with Save, which makes it the second one, but
        // without a file name the command must stop as it does after Cancel.
        NextChoice.clear(); // the save dialog is cancelled: nothing is thrown away
        c.Command();
        EXPECT_EQ(ElementList.size(), elements);
        EXPECT_TRUE(MainForm->isVisible());

        NextChoice = saved; // saved under this name, then the command goes on
        c.Command();
        // One question each for Cancel, for Save without a file name and for Save with one: 3.
        EXPECT_EQ(Questions, 3);
        EXPECT_FALSE(Bytes(saved).isEmpty());
        EXPECT_FALSE(FileHandling->IsModified());
        // Without this, a file left by the previous command would satisfy the size check of the
        // next.
        QFile::remove(saved);
    }
}

TEST_F(ProjectTitleTest, DiscardThrowsTheChangedProjectAway)
{
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    Answer = TSaveAnswer::Discard;
    FileHandling->NewProject();
    EXPECT_EQ(Questions, 1);
    EXPECT_TRUE(ElementList.empty());
    // Checked before Settle(), so the new project must count as unchanged immediately; the title
    // may follow later.
    EXPECT_FALSE(FileHandling->IsModified());
    Settle();
    EXPECT_EQ(ShownTitle(), QStringLiteral("Orvento"));
}

TEST_F(ProjectTitleTest, WithoutAnAnswerHookNothingIsAsked)
{
    // Replaces the hook from SetUp(). With none to ask, a changed project is dropped just as if
    // Discard had been answered.
    FileHandling->AskSave = nullptr; // the screenshot run, and tests that do not answer
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    FileHandling->NewProject();
    EXPECT_TRUE(ElementList.empty());
}

} // namespace
