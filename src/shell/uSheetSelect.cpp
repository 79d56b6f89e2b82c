#include "shell/uSheetSelect.h"

#include <QScrollArea>
#include <QStackedWidget>

#include "editing/uPropertyEditor.h"
#include "formula/UInterpreter.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"
#include "shell/uMain.h"
#include "shell/uRunSheet.h"
#include "shell/uTabBar.h"

TSheetSelect* SheetSelect = nullptr;

void TSheetSelect::TabChange(TTabBar* sender)
{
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
    RunSheet->show();
    RunSheet->SetSheetColor(TRunSheet::RunColor);
    BuildDependencies();
}

void TSheetSelect::ShowEdit()
{
    Terminal->Disconnect();
    RunSheet->show();
    RunSheet->ScrollBox1->setFocus();
    RunSheet->SetSheetColor(TRunSheet::EditColor);
}

void TSheetSelect::ShowConsole()
{
    TPropertyEditor::CloseEditor();
    RunSheet->hide();
}

void TSheetSelect::ShowTerminal()
{
    TPropertyEditor::CloseEditor();
    RunSheet->hide();
}

void TSheetSelect::ShowInterface()
{
    TPropertyEditor::CloseEditor();
    RunSheet->hide();
}
