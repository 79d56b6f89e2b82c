// Why something failed, shown without a modal box: a connect that failed or was lost, and a
// recorder that cannot open its file, on their boxes and frames and beside the status box.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "common/uErrorText.h"
#include "ProgramFixture.h"
#include "common/uFailures.h"
#include "instruments/uIxFileRec.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "shell/uFailureView.h"
#include "shell/uTabBar.h"
#include "widgets/uShape.h"

namespace {

// Failures reach the list in two ways here, through a connect click that fails or by a direct
// report to TFailureList, and are read back from the marker beside the status box, the port's box
// and the recorder's frame. The accessors look their object up on each call, so they follow what
// the program holds at that moment. A port setting is written straight into the port object and
// takes effect with the next connect.
class FailureViewTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        TComPort::ShowMessage = nullptr; // the lost-port box is not what these tests look at
    }

    // The cast is unchecked: it needs a serial port as the first entry of PortList.
    static TComPort* Serial() { return static_cast<TComPort*>(PortList.at(0)); }
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static TFailureView* View() { return MainForm->FailureView; }
};

TEST_F(FailureViewTest, AFailedConnectShowsItsReasonOnItsBoxAndBesideTheStatusBoxUntilAConnectSucceeds)
{
    EXPECT_FALSE(View()->isVisible()) << "nothing has failed yet";
    Serial()->PortName = "COM5"; // not present here
    ASSERT_FALSE(ClickConnect());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no modal box";

    const QString reason = QStringLiteral("Port COM5: Datei oder Gerät nicht gefunden");
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(View()->toolTip(), reason);
    // Only the start is compared, because the marker may shorten its text to the room it has; the
    // tooltip carries the whole reason.
    EXPECT_TRUE(View()->text().startsWith(QStringLiteral("Fehler: Port COM5"))) << View()->text().toStdString();
    // QRect::right() is the last column inside the rectangle, so with the status box at x = 821
    // the marker may reach column 820.
    EXPECT_LT(View()->geometry().right(), MainForm->ConnectStatus3->x()) << "beside the status box";
    EXPECT_LE(View()->geometry().bottom(), 30) << "on the top bar";
    EXPECT_EQ(BoxList.at(0)->toolTip(), reason);
    EXPECT_TRUE(BoxList.at(0)->InfoLabel->text().contains(QStringLiteral("Fehler: Port COM5")));

    // The slave side of a pseudo terminal is a device that can be opened, so the same port object
    // that has just failed now connects, and the reason has to go from the marker, the tooltip and
    // the box text.
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    Serial()->PortName = pty.SlavePath;
    ASSERT_TRUE(ClickConnect());
    EXPECT_FALSE(View()->isVisible());
    EXPECT_EQ(BoxList.at(0)->toolTip(), QString());
    EXPECT_FALSE(BoxList.at(0)->InfoLabel->text().contains(QStringLiteral("Fehler")));
    Click(MainForm->ButtonDisconnect);
}

TEST_F(FailureViewTest, TheMarkerStandsBetweenTheTabsAndTheStatusBoxAtAnyWindowWidth)
{
    // The test object itself is the key of this report, so no port or recorder is needed. The same
    // key has to be withdrawn at the end, since the address means nothing once the test is over.
    TFailureList::Report(this, "Port /dev/ttyUSB0: Verbindung verloren (Gerät getrennt?) – warte auf Gerät");
    // 200 is less than the window allows and gives its smallest width, 954 is the width after
    // start, and 1400 leaves room to spare.
    for (int width : {200, 954, 1400}) {
        SCOPED_TRACE(width);
        MainForm->resize(width, 500);
        // Runs the event loop once, so pending layout work is done before the geometry is read.
        QTest::qWait(1);
        ASSERT_TRUE(View()->isVisible());
        if (width == 954)
            EXPECT_TRUE(View()->text().startsWith(QStringLiteral("Fehler: Port"))) << "room for the text";
        const QRect marker = View()->geometry();
        // Tabs are placed relative to the tab bar, the marker relative to the window. A tab at x =
        // 406 in a bar at x = 120 covers columns 526 to 625 of the window.
        for (TTabElement* tab : TabBar->Tabs)
            EXPECT_FALSE(marker.intersects(tab->geometry().translated(TabBar->pos()))) << "covers a tab";
        EXPECT_LT(marker.right(), MainForm->ConnectStatus3->x());
        EXPECT_GE(marker.width(), TFailureView::LeastWidth);
        // Where the room is short, a "!" stands for the text; the tooltip keeps it whole.
        EXPECT_TRUE(View()->text().startsWith(QStringLiteral("Fehler")) || View()->text() == QStringLiteral("!"))
            << View()->text().toStdString();
        EXPECT_TRUE(View()->toolTip().startsWith(QStringLiteral("Port /dev/ttyUSB0")));
    }
    TFailureList::Withdraw(this);
}

TEST_F(FailureViewTest, AClickOnTheMarkerListsEveryFailureAndASecondClickClosesTheList)
{
    // Reported before the connect fails, so this failure comes first: the marker counts both and
    // quotes this one, and the list shows it on its first line.
    TFailureList::Report(this, "Rekorder \"R\": /daten: Is a directory");
    Serial()->PortName = "COM5"; // not present here: fails as well
    ClickConnect();
    ASSERT_TRUE(View()->isVisible());
    EXPECT_TRUE(View()->text().startsWith(QStringLiteral("2 Fehler: Rekorder"))) << View()->text().toStdString();
    EXPECT_FALSE(View()->Details->isVisible());

    Click(View());
    ASSERT_TRUE(View()->Details->isVisible());
    // One line stands for one failure. The count is asserted because both lines are indexed below.
    const QStringList lines = View()->Details->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Rekorder \"R\": /daten: Is a directory"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Port COM5: ")));
    EXPECT_GE(View()->Details->width(), View()->Details->fontMetrics().horizontalAdvance(lines[0]))
        << "each line is shown whole";
    EXPECT_TRUE(MainForm->rect().contains(View()->Details->geometry()));

    Click(View());
    EXPECT_FALSE(View()->Details->isVisible());
    TFailureList::Withdraw(this);
}

TEST_F(FailureViewTest, APulledAdapterLeavesItsReasonAfterTheConnectionEnds)
{
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    Serial()->PortName = pty.SlavePath;
    ASSERT_TRUE(ClickConnect());
    // Closing the master side hangs up the slave, which to the port looks like a device that went
    // away. The wait keeps the event loop running and returns as soon as the connection has ended.
    pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Connection->Connected; }, 20000));
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(View()->toolTip(),
              QString::fromStdString("Port " + pty.SlavePath + ": Verbindung verloren (Gerät getrennt?)"));
    EXPECT_EQ(BoxList.at(0)->toolTip(), View()->toolTip());
}

TEST_F(FailureViewTest, ARecorderThatCannotOpenItsFileShowsOnItsFrameThatItDoesNotRecordAndWhy)
{
    QTemporaryDir dir;
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    Serial()->PortName = pty.SlavePath;
    Click(MainForm->AddButtonOf(TIxFileRec::KindCode));
    // A new element is appended to ElementList, so the last entry is the recorder the click has
    // just added.
    auto* recorder = dynamic_cast<TIxFileRec*>(ElementList.back());
    ASSERT_NE(recorder, nullptr);
    // Read before the first failure, as the reference for both the changed and the restored pen.
    const uint32_t normalPen = recorder->Frame->PenColor;

    // Opening a folder for writing fails with EISDIR, a file below a folder that does not exist
    // with ENOENT. The connect itself succeeds in both cases: a recorder without its file does not
    // stop the ports.
    const struct {
        const char* Label;
        std::string File;
        int Error;
    } cases[] = {{"a folder", dir.path().toStdString(), EISDIR},
                 {"a missing folder", dir.path().toStdString() + "/fehlt/r.dat", ENOENT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        recorder->SetRecFileName(c.File);
        ASSERT_TRUE(ClickConnect());
        EXPECT_FALSE(recorder->IsRecording());
        // Built from the error number with the program's own text function, so the expectation
        // holds whatever wording that function gives. The frame and the marker each put their own
        // words before it.
        const std::string why = c.File + ": " + SystemErrorText(c.Error);
        EXPECT_EQ(recorder->GetFailureReason(), why);
        EXPECT_EQ(recorder->toolTip(), QString::fromStdString("Zeichnet nicht auf: " + why));
        EXPECT_NE(recorder->Frame->PenColor, normalPen);
        EXPECT_EQ(View()->toolTip(), QString::fromStdString("Rekorder \"Rekorder\": " + why));
        // The file is opened on connecting, so each case needs a connect of its own.
        Click(MainForm->ButtonDisconnect);
    }

    // A file that can be opened takes back everything the failed cases left: tooltip, pen colour
    // and marker.
    recorder->SetRecFileName(dir.path().toStdString() + "/r.dat");
    ASSERT_TRUE(ClickConnect());
    ASSERT_TRUE(recorder->IsRecording());
    EXPECT_EQ(recorder->toolTip(), QString());
    EXPECT_EQ(recorder->Frame->PenColor, normalPen);
    EXPECT_FALSE(View()->isVisible());
    Click(MainForm->ButtonDisconnect);
}

} // namespace
