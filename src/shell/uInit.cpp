#include "shell/uInit.h"

#include <QTimer>

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyForm.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxNumericDisp.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"
#include "shell/uFill.h"
#include "shell/uMain.h"
#include "shell/uRunSheet.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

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

void CreateFileHandling()
{
    FileHandling = new TFileHandling(RunSheet);
    FileHandling->RunSheetBox = RunSheet->Sheet();
    FileHandling->SelectEditSheet = [] { TabBar->SelectTab(TSheetSelect::TabEdit); };
}

// The example arrangement of a fresh program. Gauge, remote label, string send and push button
// join it when those instruments exist; the numeric display is the second of the five.
void PlaceStartingLayout()
{
    TIxNumericDisp* display = TIxNumericDisp::CreateOnSheet();
    display->move(50, 0);
    display->Source = "#5";
    display->show();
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
    // Later here: the interface, terminal and console sheets.
    InitFileLoader();
    // Later here: the interface classes' sections and the default serial interface.

    ElementList.clear();
    RefreshList.clear();
    InitFormulaTables();
    UPNStack = new TUPNStack;
    // Listings, then sections, each in the order gauge, numeric display, time chart, multi time
    // chart, remote label, string send, push button, LED, file recorder; the other classes join
    // as they arrive.
    TIxNumericDisp::BuildEditorListing();
    TIxFileRec::BuildEditorListing();
    TIxNumericDisp::BuildFileSet();
    TIxFileRec::BuildFileSet();

    CreateEditPanel(RunSheet->Sheet());
    Terminal = new TTerminal;
    Terminal->View = MainForm;
    CreateFileHandling();

    MainForm->MakeSimuGlyphs();
    PlaceStartingLayout();

    TabBar->SelectTab(TSheetSelect::TabEdit);
    RefitAll();
    RunSheet->ScrollBox1->update();
    QTimer::singleShot(0, MainForm, &SecondInit);
}

void SecondInit()
{
    if (SecondInitDone || !RunSheet)
        return;
    SecondInitDone = true;
    RefitAll();
    RunSheet->ScrollBox1->update();
}

void ShutDown()
{
    if (Terminal)
        Terminal->Disconnect();
    DestroyAllElements();
    FreeEditPanel();
    InstrumentSheet = nullptr;

    delete FileHandling;
    FileHandling = nullptr;
    FileName.clear();
    ProjectFolder.clear();
    for (auto& [kind, listing] : Listings)
        delete listing;
    Listings.clear();
    CurrentListing = nullptr;
    CurrentScrollBox = nullptr;
    CurrentElement = nullptr;
    CurrentKind = 0;

    delete MainForm; // with it the run sheet, the tab bar and the property form
    MainForm = nullptr;
    RunSheet = nullptr;
    TabBar = nullptr;
    PropertyForm = nullptr;
    PanelProperties = nullptr;

    delete SheetSelect;
    SheetSelect = nullptr;
    delete Terminal;
    Terminal = nullptr;
    delete UPNStack;
    UPNStack = nullptr;
    SecondInitDone = false;
}
