// A value typed into a property row or an interface-sheet field and not yet confirmed (no
// Enter, the field still has the focus) is written before every sheet switch, Save, Save as,
// New, Open and the closing of the window: what the field shows is what the project holds.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <functional>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxNumericDisp.h"
#include "interfaces/uComPort.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uUDPPortPage.h"
#include "shell/IconButton.h"
#include "shell/uTabBar.h"

namespace {
using MainPendingEditsTest = ProjectFixture;

// The starting layout's numeric display.
TIxNumericDisp* StartDisplay()
{
    const auto displays = ProjectFixture::ElementsOf<TIxNumericDisp>();
    return displays.empty() ? nullptr : displays.front();
}

void ClickTab(int index)
{
    QTest::mouseClick(TabBar->Tabs[index], Qt::LeftButton, {}, QPoint(30, 12));
}

// Clicks into the field, replaces its text by typing and leaves it unconfirmed.
void TypeWithoutEnter(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    ASSERT_TRUE(edit->hasFocus());
}

// The "Name" row of the numeric display's listing, shown for the starting display.
QLineEdit* DisplayNameRow()
{
    TIxNumericDisp* display = StartDisplay();
    if (!display)
        return nullptr;
    TabBar->SelectTab(1);
    QTest::mouseClick(display->EditComp, Qt::LeftButton, {}, QPoint(5, 5));
    for (TEEEintrag* row : ListingOf(2)->Rows)
        if (auto* text = dynamic_cast<TEEEZeichenUAuswahl*>(row);
            text && text->CaptionLabel->text() == QStringLiteral("Name"))
            return text->Edit;
    return nullptr;
}

// A UDP-receive interface marked on the interface sheet; its "Port" field.
QLineEdit* UdpPortField(TUDPRecv*& port)
{
    port = new TUDPRecv;
    ClickTab(4);
    QTest::mouseClick(port->PortBox, Qt::LeftButton);
    return InterfaceSheet->Notebook1->isVisible()
               ? InterfaceSheet->Page<TUDPRecvPage>()->EditUDPRecvPort
               : nullptr;
}

// The default serial interface marked on the interface sheet; the text field of "Baudrate".
QLineEdit* BaudField(TComPort*& port)
{
    port = PortList.empty() ? nullptr : dynamic_cast<TComPort*>(PortList.front());
    if (!port)
        return nullptr;
    ClickTab(4);
    QTest::mouseClick(port->PortBox, Qt::LeftButton);
    return InterfaceSheet->Notebook1->isVisible()
               ? InterfaceSheet->Page<TComPortPage>()->ComboBoxBaudrate->lineEdit()
               : nullptr;
}

// One kind of field: how to reach it, what to type, and whether the typed value arrived.
struct FieldCase {
    const char* name;
    std::function<QLineEdit*()> open;
    QString typed;
    std::function<bool()> written;
    const char* savedLine; // the line the saved project holds afterwards
};

std::vector<FieldCase> FieldCases()
{
    static TUDPRecv* udp = nullptr;
    static TComPort* com = nullptr;
    return {
        {"property row", [] { return DisplayNameRow(); }, QStringLiteral("Kessel"),
         [] { return StartDisplay() && StartDisplay()->ElemName == "Kessel"; }, "denom \"Kessel\""},
        {"UDP port field", [] { return UdpPortField(udp); }, QStringLiteral("15777"),
         [] { return udp && udp->UdpPort == "15777"; }, "port \"15777\""},
        {"serial rate field", [] { return BaudField(com); }, QStringLiteral("57600"),
         [] { return com && com->Baud == 57600; }, "baudrate 57600"},
    };
}
} // namespace

TEST_F(MainPendingEditsTest, EverySheetSwitchWritesTheFieldFirst)
{
    for (const FieldCase& field : FieldCases()) {
        for (int tab = 0; tab < 5; ++tab) {
            SCOPED_TRACE(std::string(field.name) + ", tab " + std::to_string(tab));
            QLineEdit* edit = field.open();
            ASSERT_TRUE(edit);
            if (TabBar->ActiveTab == tab)
                continue; // a click on the shown tab switches nothing
            TypeWithoutEnter(edit, field.typed);
            ASSERT_FALSE(field.written());
            ClickTab(tab);
            EXPECT_TRUE(field.written());
            Restart();
        }
    }
}

TEST_F(MainPendingEditsTest, SaveAndSaveAsWriteWhatTheFieldShows)
{
    const struct {
        const char* name;
        std::function<void()> run;
    } saves[] = {
        {"Save button", [] { QTest::mouseClick(MainForm->IconButton4, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"Save as button", [] { QTest::mouseClick(MainForm->IconButton3, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"Ctrl+S", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }},
    };
    for (const FieldCase& field : FieldCases()) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(field.name) + ", " + save.name);
            const QString path = PathOf(QStringLiteral("shown.orvp"));
            FileName = path.toStdString();
            NextChoice = path;
            QLineEdit* edit = field.open();
            ASSERT_TRUE(edit);
            TypeWithoutEnter(edit, field.typed);
            save.run();
            EXPECT_TRUE(field.written());
            EXPECT_TRUE(Bytes(path).contains(QByteArray(field.savedLine) + "\r\n"));
            EXPECT_TRUE(Messages.empty());
            Restart();
        }
    }
}

TEST_F(MainPendingEditsTest, ClosingTheWindowWritesTheFieldFirst)
{
    for (const FieldCase& field : FieldCases()) {
        SCOPED_TRACE(field.name);
        QLineEdit* edit = field.open();
        ASSERT_TRUE(edit);
        TypeWithoutEnter(edit, field.typed);
        MainForm->close();
        EXPECT_TRUE(field.written());
        Restart();
    }
}

// New and Open discard the project, so the written value is seen only while they run: the
// field is finished before the first object goes.
TEST_F(MainPendingEditsTest, NewAndOpenFinishTheFieldBeforeTheProjectCloses)
{
    const QString stored = PathOf(QStringLiteral("stored.orvp"));
    FileName = stored.toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);
    const struct {
        const char* name;
        TIconButton* TMainForm::*button;
    } commands[] = {{"New", &TMainForm::IconButton1}, {"Open", &TMainForm::IconButton2}};
    for (const FieldCase& field : FieldCases()) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(field.name) + ", " + command.name);
            QLineEdit* edit = field.open();
            ASSERT_TRUE(edit);
            TypeWithoutEnter(edit, field.typed);
            // Interfaces go first, then the instruments: the hook runs before either.
            bool writtenFirst = false;
            const std::function<void()> arrange = TIxPort::BeforeFreeAll;
            TIxPort::BeforeFreeAll = [&] {
                writtenFirst = field.written();
                arrange();
            };
            NextChoice = stored;
            QTest::mouseClick(MainForm->*command.button, Qt::LeftButton, {}, QPoint(10, 10));
            TIxPort::BeforeFreeAll = arrange;
            EXPECT_TRUE(writtenFirst);
            Restart();
        }
    }
}
