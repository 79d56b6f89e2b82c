#include "shell/uInit.h"

#include <QTimer>

#include "editing/uPropertyEditor.h"
#include "editing/uPropertyForm.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "instruments/uIxElementBase.h"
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
} // namespace

void StartUp()
{
    LoadPictures();
    SecondInitDone = false;

    CreateRunSheet();
    SheetSelect = new TSheetSelect;
    CreateTabBar();
    CreatePropertyForm();

    ElementList.clear();
    RefreshList.clear();
    InitFormulaTables();
    UPNStack = new TUPNStack;

    Terminal = new TTerminal;
    Terminal->View = MainForm;

    MainForm->MakeSimuGlyphs();

    TabBar->SelectTab(TSheetSelect::TabEdit);
    RunSheet->ScrollBox1->update();
    QTimer::singleShot(0, MainForm, &SecondInit);
}

void SecondInit()
{
    if (SecondInitDone || !RunSheet)
        return;
    SecondInitDone = true;
    RunSheet->ScrollBox1->update();
}

void ShutDown()
{
    if (Terminal)
        Terminal->Disconnect();
    while (!ElementList.empty())
        ElementList.back()->Destroy();
    RefreshList.clear();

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
