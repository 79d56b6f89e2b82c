#pragma once
// The sheet switch run after the tab bar's selection changed: the tool page follows the tab,
// and the sheet area shows the run sheet in run or edit mode, the console, the terminal or the
// interface sheet.
class TTabBar;

class TSheetSelect {
public:
    enum TSheetTab { TabRun = 0, TabEdit = 1, TabConsole = 2, TabTerminal = 3, TabInterface = 4 };

    void TabChange(TTabBar* sender);

private:
    void ShowRun();
    void ShowEdit();
    void ShowConsole();
    void ShowTerminal();
    void ShowInterface();
};

extern TSheetSelect* SheetSelect;
