#include "shell/uSheetSelect.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <initializer_list>

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxControls.h"
#include "interfaces/uConnection.h"
#include "interfaces/uInterfaceSheet.h"
#include "projects/uFileHandling.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSheet.h"

TSheetSelect* SheetSelect = nullptr;

namespace {
// Elements such as the file recorder are seen only while editing; sub-elements follow their owner.
void ShowHiddenInRunMode(bool visible)
{
    for (TIxElementBase* element : ElementList)
        if (element->HideInRunMode && !element->IsSubElement)
            if (auto* widget = dynamic_cast<TIxElement*>(element))
                widget->setVisible(visible);
}

void HideSheets(std::initializer_list<QWidget*> sheets)
{
    for (QWidget* sheet : sheets)
        if (sheet)
            sheet->hide();
}
} // namespace

void TSheetSelect::TabChange(TTabBar* sender)
{
    // Every sheet shows the whole project.
    TFileHandling::FinishLoadingForSheetSwitch();
    // The console, terminal and interface sheets may not be made yet.
    if (sender->ActiveTab >= TabConsole)
        CompleteStartUp();
    // The field being edited belongs to the sheet shown so far.
    TMainForm::FinishEditing();
    MainForm->Notebook1->setCurrentIndex(sender->ActiveTab);
    switch (sender->ActiveTab) {
    case TabRun:
        ShowRun();
        break;
    case TabEdit:
        ShowEdit();
        break;
    case TabConsole:
        ShowConsole();
        break;
    case TabTerminal:
        ShowTerminal();
        break;
    case TabInterface:
        ShowInterface();
        break;
    default:
        break;
    }
}

void TSheetSelect::ShowRun()
{
    TPropertyEditor::CloseEditor();
    HideSheets({InterfaceSheet, TerminalSheet, ConsoleSheet});
    RunSheet->show();
    RunSheet->SetSheetColor(TRunSheet::RunColor);
    SetEditMode(false);
    ShowHiddenInRunMode(false);
    BuildDependencies();
}

void TSheetSelect::ShowEdit()
{
    Connection->Disconnect();
    HideSheets({InterfaceSheet, TerminalSheet, ConsoleSheet});
    RunSheet->show();
    ShowHiddenInRunMode(true);
    RunSheet->ScrollBox1->setFocus();
    RefitAll();
    RunSheet->SetSheetColor(TRunSheet::EditColor);
    SetEditMode(true);
}

void TSheetSelect::ShowConsole()
{
    TPropertyEditor::CloseEditor();
    HideSheets({InterfaceSheet, RunSheet, TerminalSheet});
    if (ConsoleSheet)
        ConsoleSheet->show();
}

void TSheetSelect::ShowTerminal()
{
    TPropertyEditor::CloseEditor();
    HideSheets({InterfaceSheet, RunSheet, ConsoleSheet});
    if (TerminalSheet)
        TerminalSheet->show();
}

// Settings loaded from a project file show in the boxes once the sheet is shown.
void TSheetSelect::ShowInterface()
{
    TPropertyEditor::CloseEditor();
    HideSheets({RunSheet, TerminalSheet, ConsoleSheet});
    uInterfaceSheet::UpdateAllBoxes();
    if (!InterfaceSheet)
        return;
    InterfaceSheet->show();
    InterfaceSheet->UpdatePorts();
}
