#include "shell/uInit.h"

#include <QApplication>
#include <QIcon>
#include <QStackedWidget>

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyForm.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxKinds.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxStringSend.h"
#include "interfaces/uComPort.h"
#include "interfaces/uConnection.h"
#include "interfaces/uInterfaceKinds.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"
#include "shell/uFill.h"
#include "shell/uFirstFrame.h"
#include "shell/uMain.h"
#include "shell/uPortMessages.h"
#include "shell/uProjectTitle.h"
#include "shell/uRunSheet.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSheet.h"

bool SecondInitDone = false;

// The pictures live in the GUI library, whose resource initialiser a linker may drop.
static void LoadPictures()
{
    Q_INIT_RESOURCE(orvento);
}

namespace {
void CreateRunSheet()
{
    RunSheet = new TRunSheet(MainForm);
    FillWith(MainForm->Panel1, RunSheet);
    RunSheet->show();
    InstrumentSheet = RunSheet->Sheet();
    RunSheet->OnKeyDown = [](int& key, Qt::KeyboardModifiers shift) {
        int code = KeyCodeOf(key);
        if (EditKeyDown(code, shift))
            key = 0;
    };
}

void CreateTabBar()
{
    TabBar = new TTabBar(MainForm, 5);
    TabBar->setGeometry(120, 0, MainForm->width() - 255, 30);
    const char* captions[] = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    for (int i = 0; i < 5; ++i) {
        TabBar->TabCaptions[i] = QString::fromUtf8(captions[i]);
        TabBar->TabWidths[i] = 100;
    }
    TabBar->ActiveTab = 0;
    TabBar->SetColor(QColor(192, 192, 192));
    TabBar->ArrangeTabs();
    MainForm->KeepTabsVisible();
    TabBar->OnTabChange = [](TTabBar* sender) { SheetSelect->TabChange(sender); };
    TabBar->show();
}

void CreatePropertyForm()
{
    auto* form = new TPropertyForm(PanelProperties);
    PropertyForm = form;
    FillWith(PanelProperties, form);
    form->show();
    PanelProperties->show();
    TPropertyEditor::CloseEditor();
}

// A sheet of the sheet area: fills Panel1 and waits hidden until its tab is chosen.
void PutIntoSheetArea(QWidget* sheet)
{
    FillWith(MainForm->Panel1, sheet);
    sheet->hide();
}

void CreateInterfaceSheet()
{
    InterfaceSheet = new TInterfaceSheet(MainForm);
    PutIntoSheetArea(InterfaceSheet);
    InterfaceSheet->Init();
    // Every interface from here on gets its box on this sheet, and so do those made before it
    // (the default one, those of a project opened at start), in the order of PortList.
    InstallInterfaceSheetHooks();
    for (TIxPort* port : PortList)
        if (!port->PortBox)
            TIxPort::CreateBox(port);
}

void CreateTerminalSheet()
{
    TerminalSheet = new TTerminalSheet(MainForm);
    PutIntoSheetArea(TerminalSheet);
    Term = new TTerm(TerminalSheet);
    Term->ShowStatusColor = [](uint32_t color) { MainForm->StatusFrame->SetBrushColor(color); };
    Term->Clear();
}

void CreateConsoleSheet()
{
    ConsoleSheet = new TConsoleSheet(MainForm);
    PutIntoSheetArea(ConsoleSheet);
    Cons = new TCons(ConsoleSheet);
    Cons->ShowStatusColor = [](uint32_t color) { MainForm->StatusFrame1->SetBrushColor(color); };
    Cons->Clear();
}

// A fresh program has exactly one interface: a serial one with its defaults, on the port
// present that a new interface proposes.
void CreateDefaultInterface()
{
    TComPort::ShowMessage = &ShowPortMessageBox;
    new TComPort(TComPort::ProposedPortName());
}

// Channel 0 goes to the console, and the interface shown in the terminal feeds Term.
void ConnectViews()
{
    ConnectConsoleInput(*Terminal, *Cons);
    ConnectTerminalInput(*Term);
}

// Undoes the hooks StartUp installed, so no interface or reader reaches a view that is gone.
void RemoveViewHooks()
{
    TIxPort::CreateBox = nullptr;
    TIxPort::FreeBox = nullptr;
    TIxPort::RefreshBox = nullptr;
    TIxPort::BeforeFreeAll = nullptr;
    TIxPort::AfterFreeAll = nullptr;
    TIxPort::TerminalAddBytes = nullptr;
    TComPort::ShowMessage = nullptr;
    ForgetPortSections();
    if (Terminal)
        Terminal->ConsoleInput = nullptr;
}

void CreateFileHandling()
{
    FileHandling = new TFileHandling(RunSheet);
    FileHandling->RunSheetBox = RunSheet->Sheet();
    FileHandling->SelectEditSheet = [] { TabBar->SelectTab(TSheetSelect::TabEdit); };
    FileHandling->CloseEditor = [] { TPropertyEditor::CloseEditor(); };
    FileHandling->Disconnect = [] {
        if (Connection)
            Connection->Disconnect();
    };
    if (MainForm)
        new TProjectTitle(MainForm);
}

// The example arrangement of a fresh program, in this order: gauge, numeric display, remote
// label, string send, push button. Each formula goes straight into Source, so nothing is
// compiled before the first switch to the run sheet.
void PlaceStartingLayout()
{
    TIxAnalogDisp* gauge = TIxAnalogDisp::CreateOnSheet();
    gauge->setGeometry(50, 50, 100, 40);
    gauge->Source = "#5";
    gauge->Gauge->SetNeedleValue(30.0);
    // Through the instrument, so that its scale labels follow the new divisions.
    gauge->SetDivisions(3);
    gauge->SetSubDivisions(2);
    gauge->SetThickness(3.0);

    TIxNumericDisp* display = TIxNumericDisp::CreateOnSheet();
    display->move(50, 0);
    display->Source = "#5";
    display->show();

    TIxRemoteLabel* label = TIxRemoteLabel::CreateOnSheet();
    label->setGeometry(200, 50, 200, 40);
    label->Source = "#7";

    TIxStringSend* send = TIxStringSend::CreateOnSheet();
    send->setGeometry(270, 5, 130, 40);
    send->Source = "#9";

    TIxButton* button = TIxButton::CreateOnSheet();
    button->setGeometry(50, 110, 100, 50);
    button->Source = "#13";
}

// Sub-elements belong to their owner element, which destroys them.
void DestroyAllElements()
{
    for (size_t i = ElementList.size(); i-- > 0;) {
        if (i >= ElementList.size())
            continue;
        if (!ElementList[i]->IsSubElement)
            ElementList[i]->Destroy();
    }
    ElementList.clear();
    RefreshList.clear();
}
} // namespace

void StartUp()
{
    LoadPictures();
    SecondInitDone = false;

    CreateRunSheet();
    // (the numeric display's text measuring canvas is made on first use)
    SheetSelect = new TSheetSelect;
    CreateTabBar();
    CreatePropertyForm();
    // The interface, terminal and console sheets follow the first frame (CompleteStartUp).
    InitFileLoader();
    // The interfaces' sections come before the instruments', as interfaces are saved first.
    DeclarePortSections();
    CreateDefaultInterface();

    ElementList.clear();
    RefreshList.clear();
    InitFormulaTables();
    UPNStack = new TUPNStack;
    // Listings (built when first shown), then sections, each in the order of the kind list.
    BuildIxListings();
    DeclareIxSections();

    CreateEditPanel(RunSheet->Sheet());
    Terminal = new TTerminal;
    Connection = new TConnection;
    Connection->View = MainForm;
    // Connecting from the console, terminal or interface page, or again after a lost device,
    // must not find the formulas of a project just opened or edited still uncompiled, nor the
    // views that show what arrives still unmade.
    Connection->BeforeConnect = [] {
        TFileHandling::FinishLoading();
        CompleteStartUp();
        BuildDependencies();
    };
    CreateFileHandling();

    MainForm->MakeSimuGlyphs();
    PlaceStartingLayout();

    // Selecting the edit sheet re-fits every frame; each takes its picture when first painted.
    TabBar->SelectTab(TSheetSelect::TabEdit);
    // The starting layout is no change of the user's.
    FileHandling->MarkUnmodified();
    AfterFirstFrame(*MainForm, &SecondInit);
}

void SecondInit()
{
    if (SecondInitDone || !RunSheet)
        return;
    SecondInitDone = true;
    CompleteStartUp();
    // Decoding the icon would hold the first frame up; the window shows it from now on.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orvento")));
}

void CompleteStartUp()
{
    if (!MainForm || !Terminal || InterfaceSheet)
        return;
    CreateInterfaceSheet();
    CreateTerminalSheet();
    CreateConsoleSheet();
    ConnectViews();
}

void ShutDown()
{
    // Interfaces first: once they are gone no reader thread decodes or writes to a view.
    TIxPort::FreeAll();
    if (Connection)
        Connection->Disconnect();
    RemoveViewHooks();
    DestroyAllElements();
    FreeEditPanel();
    InstrumentSheet = nullptr;

    delete FileHandling;
    FileHandling = nullptr;
    FileName.clear();
    ProjectFolder.clear();
    ForgetIxSections();
    FreeListings();

    delete Cons;
    Cons = nullptr;
    delete Term;
    Term = nullptr;

    delete MainForm; // with it the run sheet, the tab bar, the property form and the other sheets
    MainForm = nullptr;
    InterfaceSheet = nullptr;
    TerminalSheet = nullptr;
    ConsoleSheet = nullptr;
    RunSheet = nullptr;
    TabBar = nullptr;
    PropertyForm = nullptr;
    PanelProperties = nullptr;

    delete SheetSelect;
    SheetSelect = nullptr;
    delete Connection;
    Connection = nullptr;
    delete Terminal;
    Terminal = nullptr;
    delete UPNStack;
    UPNStack = nullptr;
    SecondInitDone = false;
}
