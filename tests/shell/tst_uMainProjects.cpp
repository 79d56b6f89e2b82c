// The project commands New, Open, Save as and Save through the real main window: its icon
// buttons and shortcuts, a project saved and opened again in a second run, and the failures.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <tuple>
#include <QPushButton>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxNumericDisp.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "shell/IconButton.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
using MainProjectsTest = ProjectFixture;

const QString OpenTitle = QStringLiteral("Öffnen");
const QString SaveTitle = QStringLiteral("Speichern unter");
const QString OpenFailed = QStringLiteral("Fehler beim Öffnen der Datei.");

void Click(TIconButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
}

// A numeric display with every setting changed and a file recorder, made with the add buttons.
void BuildProject()
{
    QTest::mouseClick(MainForm->IconButton1, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(MainForm->AddButtonOf(TIxNumericDisp::KindCode), Qt::LeftButton);
    QTest::mouseClick(MainForm->AddButtonOf(TIxFileRec::KindCode), Qt::LeftButton);
    ASSERT_EQ(ElementList.size(), 2u);
    auto* display = dynamic_cast<TIxNumericDisp*>(ElementList[0]);
    auto* recorder = dynamic_cast<TIxFileRec*>(ElementList[1]);
    ASSERT_TRUE(display && recorder);
    display->SetElemName("Druck");
    display->SetSource("#5*2");
    display->SetUnitText("bar");
    display->SetLeft(120);
    display->SetTop(70);
    display->SetWidth(260);
    display->SetShowName(true);
    display->SetShowUnit(true);
    display->SetDecimals(3);
    display->SetFixedDecimals(true);
    display->SetBackgroundColor(0x00102030);
    display->SetFrameColor(0x00405060);
    display->SetFrameWidth(3);
    recorder->SetLeft(400);
    recorder->SetTop(150);
    recorder->SetRecFileName("werte.csv");
    recorder->SetCsvFormat(true);
    recorder->SetTimeStamp(true);
}
} // namespace

TEST_F(MainProjectsTest, SaveAsThenOpenInASecondRunGivesTheSameProject)
{
    BuildProject();
    const QString saved = PathOf(QStringLiteral("anlage.orvp"));
    NextChoice = saved;
    Click(MainForm->IconButton3);
    ASSERT_EQ(DialogsAsked, std::vector<QString>{SaveTitle});
    const QByteArray first = Bytes(saved);
    ASSERT_FALSE(first.isEmpty());

    Restart();
    NextChoice = saved;
    Click(MainForm->IconButton2);
    EXPECT_EQ(DialogsAsked, std::vector<QString>{OpenTitle});
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(FileName, saved.toStdString());
    EXPECT_EQ(ProjectFolder, (Folder.path() + QLatin1Char('/')).toStdString());
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_TRUE(InEditMode());

    const auto displays = ElementsOf<TIxNumericDisp>();
    const auto recorders = ElementsOf<TIxFileRec>();
    ASSERT_EQ(ElementList.size(), 2u);
    ASSERT_EQ(displays.size(), 1u);
    ASSERT_EQ(recorders.size(), 1u);
    const TIxNumericDisp* display = displays[0];
    EXPECT_EQ(display->ElemName, "Druck");
    EXPECT_EQ(display->Source, "#5*2");
    EXPECT_EQ(display->UnitText, "bar");
    EXPECT_EQ(display->geometry(), QRect(120, 70, 260, 50));
    EXPECT_TRUE(display->ShowName);
    EXPECT_TRUE(display->ShowUnit);
    EXPECT_FALSE(display->ShowSource);
    EXPECT_EQ(display->Decimals, 3);
    EXPECT_TRUE(display->FixedDecimals);
    EXPECT_EQ(display->GetBackgroundColor(), 0x00102030u);
    EXPECT_EQ(display->GetFrameColor(), 0x00405060u);
    EXPECT_EQ(display->FrameWidth, 3);
    EXPECT_EQ(display->CaptionLabel->text(), QStringLiteral("Druck="));
    EXPECT_EQ(display->ValueLabel->text(), QStringLiteral("0,000bar"));
    const TIxFileRec* recorder = recorders[0];
    EXPECT_EQ(recorder->pos(), QPoint(400, 150));
    EXPECT_EQ(recorder->RecFileName, "werte.csv");
    EXPECT_TRUE(recorder->CsvFormat);
    EXPECT_TRUE(recorder->TimeStamp);
    // Every edit frame lies on its instrument and shows it.
    ASSERT_EQ(EditComponentsList.size(), 2u);
    for (TEditComp* frame : EditComponentsList) {
        EXPECT_EQ(frame->geometry(), frame->Target->geometry());
        EXPECT_EQ(frame->ShownPicture().size(), frame->Target->size());
    }

    // Saving the opened project again writes the same file.
    Click(MainForm->IconButton4);
    EXPECT_EQ(DialogsAsked.size(), 1u);
    EXPECT_EQ(Bytes(saved), first);
}

// Each command from its icon button and from its shortcut, with the effect that shows it ran.
struct CommandCase {
    const char* name;
    TIconButton* TMainForm::*button;
    QKeyCombination keys;
};

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

class MainProjectCommandTest : public ProjectFixture,
                               public ::testing::WithParamInterface<std::tuple<CommandCase, bool>> {
protected:
    void Trigger()
    {
        const auto& [command, byShortcut] = GetParam();
        if (byShortcut)
            QTest::keyClick(MainForm, command.keys.key(), command.keys.keyboardModifiers());
        else
            Click(MainForm->*command.button);
    }
    std::string Name() const { return std::get<0>(GetParam()).name; }
};

TEST_P(MainProjectCommandTest, RunsItsCommand)
{
    // A saved project to open, and a project file name to save to.
    const QString stored = PathOf(QStringLiteral("stored.orvp"));
    const QString target = PathOf(QStringLiteral("target.orvp"));
    BuildProject();
    FileName = stored.toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);
    TabBar->SelectTab(0);

    if (Name() == "New") {
        Trigger();
        EXPECT_TRUE(ElementList.empty());
        EXPECT_TRUE(FileName.empty());
        EXPECT_TRUE(DialogsAsked.empty());
        EXPECT_EQ(TabBar->ActiveTab, 1);
    } else if (Name() == "Open") {
        QTest::mouseClick(MainForm->IconButton1, Qt::LeftButton, {}, QPoint(10, 10));
        NextChoice = stored;
        Trigger();
        EXPECT_EQ(DialogsAsked, std::vector<QString>{OpenTitle});
        EXPECT_EQ(ElementList.size(), 2u);
        EXPECT_EQ(FileName, stored.toStdString());
    } else if (Name() == "Save as") {
        NextChoice = target;
        Trigger();
        EXPECT_EQ(DialogsAsked, std::vector<QString>{SaveTitle});
        EXPECT_EQ(FileName, target.toStdString());
        EXPECT_EQ(Bytes(target), Bytes(stored));
    } else { // Save: to FileName, without a dialog
        ElementList[0]->SetElemName("Neu");
        Trigger();
        EXPECT_TRUE(DialogsAsked.empty());
        EXPECT_TRUE(Bytes(stored).contains("denom \"Neu\""));
    }
    EXPECT_TRUE(Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    IconButtonsAndShortcuts, MainProjectCommandTest,
    ::testing::Combine(
        ::testing::Values(CommandCase{"New", &TMainForm::IconButton1, Qt::CTRL | Qt::Key_N},
                          CommandCase{"Open", &TMainForm::IconButton2, Qt::CTRL | Qt::Key_O},
                          CommandCase{"Save as", &TMainForm::IconButton3,
                                      Qt::CTRL | Qt::SHIFT | Qt::Key_S},
                          CommandCase{"Save", &TMainForm::IconButton4, Qt::CTRL | Qt::Key_S}),
        ::testing::Bool()),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).name;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name + (std::get<1>(info.param) ? "ByShortcut" : "ByIconButton");
    });

TEST_F(MainProjectsTest, ShortcutsWorkWhileAPropertyRowHasTheFocusAndSaveWritesItsPendingEdit)
{
    BuildProject();
    const QString saved = PathOf(QStringLiteral("pending.orvp"));
    auto* display = dynamic_cast<TIxNumericDisp*>(ElementList[0]);
    QTest::mouseClick(display->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(TPropertyEditor::IsOpen());
    auto* row = dynamic_cast<TEEEZeichenUAuswahl*>(ListingOf(2)->Rows.at(2));
    ASSERT_TRUE(row);
    row->Edit->setFocus();
    row->Edit->selectAll();
    QTest::keyClicks(row->Edit, QStringLiteral("Temperatur"));
    ASSERT_EQ(display->ElemName, "Druck"); // not finished yet

    NextChoice = saved;
    QTest::keyClick(row->Edit, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DialogsAsked, std::vector<QString>{SaveTitle});
    EXPECT_EQ(display->ElemName, "Temperatur");
    EXPECT_TRUE(Bytes(saved).contains("denom \"Temperatur\""));
}

TEST_F(MainProjectsTest, CancellingTheOpenDialogLeavesEverythingAsItWas)
{
    TabBar->SelectTab(0);
    const size_t before = ElementList.size();
    FileName = "/somewhere/else.orvp";
    NextChoice.clear();
    Click(MainForm->IconButton2);
    EXPECT_EQ(DialogsAsked.size(), 1u);
    EXPECT_EQ(ElementList.size(), before);
    EXPECT_EQ(FileName, "/somewhere/else.orvp");
    EXPECT_EQ(TabBar->ActiveTab, 0);
}

TEST_F(MainProjectsTest, OpeningAMissingFileReportsItAndLeavesAnEmptyProjectOnTheEditSheet)
{
    TabBar->SelectTab(0);
    const QString missing = PathOf(QStringLiteral("fehlt.orvp"));
    NextChoice = missing;
    Click(MainForm->IconButton2);
    EXPECT_EQ(Messages, std::vector<QString>{OpenFailed});
    EXPECT_TRUE(ElementList.empty());
    EXPECT_TRUE(EditComponentsList.empty());
    EXPECT_EQ(FileName, missing.toStdString());
    EXPECT_EQ(TabBar->ActiveTab, 1);
    EXPECT_TRUE(InEditMode());
    EXPECT_FALSE(TPropertyEditor::IsOpen());
}

TEST_F(MainProjectsTest, SavingWhereNoFileCanBeMadeReportsItAndKeepsTheName)
{
    const QString unwritable = PathOf(QStringLiteral("kein/ordner/x.orvp"));
    NextChoice = unwritable;
    const size_t before = ElementList.size();
    Click(MainForm->IconButton3);
    EXPECT_EQ(Messages,
              std::vector<QString>{QStringLiteral("Fehler beim Speichern: Datei kann nicht geöffnet werden.")});
    EXPECT_EQ(FileName, unwritable.toStdString());
    EXPECT_EQ(ElementList.size(), before);
}

// "Verbinden" returns while the interfaces open on their threads. Whatever the user does before
// they are open, the program ends consistent: after a sheet switch to "Bearbeiten", New, Open
// or closing the window no interface is open and the status reads "Getrennt"; a second
// "Verbinden" opens the interfaces once.
TEST_F(MainProjectsTest, HandlersRunWhileConnectingLeaveAConsistentState)
{
    const QString project = PathOf(QStringLiteral("p.orvp"));
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("IXNUMERICDISP\r\ndenom \"Geladen\"\r\n");
    }
    const struct {
        const char* Name;
        std::function<void()> Handler;
        bool ConnectedAfter;
    } cases[] = {
        {"Bearbeiten", [] { TabBar->SelectTab(TSheetSelect::TabEdit); }, false},
        {"Neu", [] { Click(MainForm->IconButton1); }, false},
        {"Öffnen", [] { Click(MainForm->IconButton2); }, false},
        {"Verbinden", [] { QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton); }, true},
        {"Schließen", [] { MainForm->close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIxPort::FreeAll();
        auto* port = new TUDPRecv;
        port->IP = "127.0.0.1";
        port->UdpPort = std::to_string(PortTest::FreeUdpPort());
        TabBar->SelectTab(TSheetSelect::TabRun);
        NextChoice = project;
        MainForm->ButtonConnect->click();
        c.Handler();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return MainForm->StatusLabel->text() != QStringLiteral("Verbinden..."); }, 20000));

        EXPECT_EQ(Connection->Connected, c.ConnectedAfter);
        for (TIxPort* p : PortList)
            EXPECT_EQ(p->Connected, c.ConnectedAfter);
        EXPECT_EQ(MainForm->StatusLabel->text(),
                  c.ConnectedAfter ? QStringLiteral("Verbunden") : QStringLiteral("Getrennt"));
        Connection->Disconnect();
    }
    EXPECT_EQ(ElementList.size(), 1u); // the opened project's display
}

// "Neu" and "Öffnen" while connected disconnect before the project goes: the file recorder
// writes every value received up to that moment, also those still waiting for the next refresh.
TEST_F(MainProjectsTest, NewAndOpenWhileConnectedKeepEveryReceivedValueInTheRecording)
{
    const QString other = PathOf(QStringLiteral("other.orvp"));
    QFile empty(other);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const struct {
        const char* name;
        TIconButton* TMainForm::*button;
    } commands[] = {{"New", &TMainForm::IconButton1}, {"Open", &TMainForm::IconButton2}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        Click(MainForm->IconButton1);
        PortTest::TLoopbackUdp device;
        auto* udp = new TUDPRecv;
        udp->IP = "127.0.0.1";
        udp->UdpPort = std::to_string(PortTest::FreeUdpPort());
        TIxFileRec* recorder = TIxFileRec::CreateOnSheet();
        recorder->SetSource("#5");
        const QString record = PathOf(QStringLiteral("record-%1.dat").arg(command.name));
        recorder->SetRecFileName(record.toStdString());
        TabBar->SelectTab(0);
        ASSERT_TRUE(ClickConnect());

        constexpr int Count = 40;
        {
            TDecoderLock lock(Terminal); // channel values outlive a project
            Terminal->Kanal[5].Value = 0;
        }
        for (int i = 1; i <= Count; ++i)
            device.SendTo(std::stoi(udp->UdpPort), "#5F" + std::to_string(i) + ";");
        // The last value has been decoded; the next refresh is up to 400 ms away.
        ASSERT_TRUE(PortTest::WaitUntil([] {
            TDecoderLock lock(Terminal);
            return Terminal->Kanal[5].Value == Count;
        }, std::chrono::seconds(5)));
        NextChoice = other;
        Click(MainForm->*command.button);

        EXPECT_FALSE(Connection->Connected);
        std::string expected;
        for (int i = 1; i <= Count; ++i)
            expected += std::to_string(i) + " " + std::to_string(i) + "\n";
        const std::string recorded = Bytes(record).toStdString();
        const size_t startLineEnd = recorded.find('\n'); // the dashed start line
        ASSERT_NE(startLineEnd, std::string::npos);
        EXPECT_EQ(recorded.substr(startLineEnd + 1), expected);
    }
}

// A file of endless interface sections loads its first MaxLoadedObjects objects and says so.
TEST_F(MainProjectsTest, OpeningAFileWithMoreObjectsThanTheLimitLoadsTheFirstAndSaysSo)
{
    const QString path = PathOf(QStringLiteral("endless.orvp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20000; ++i)
        file.write("IXUDPSEND\r\nip \"127.0.0.1\"\r\nport \"15005\"\r\n");
    file.close();
    NextChoice = path;
    Click(MainForm->IconButton2);
    EXPECT_EQ(PortList.size(), MaxLoadedObjects);
    EXPECT_EQ(Messages, std::vector<QString>{QString::fromUtf8(ObjectLimitMessage)});
    EXPECT_EQ(TabBar->ActiveTab, 1);
}
