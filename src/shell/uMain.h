#pragma once
// The main window: the top bar (project icon buttons, tab bar, connection status, About), the
// tool area with one page per sheet, the sheet area and the property area. It shows the
// connection state for the channel table and hands its buttons to the units that act.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "interfaces/uConnection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TFailureView;
class TFileHandling;
class TIconButton;
class TPlayerBar;
class TShape;

class TMainForm : public QWidget, public TConnectionView {
public:
    TMainForm();

    // Top bar.
    TIconButton* IconButton1; // New
    TIconButton* IconButton2; // Open
    TIconButton* IconButton3; // Save as
    TIconButton* IconButton4; // Save
    TIconButton* IconButton5; // About
    TShape* ConnectStatus3;
    QLabel* StatusLabel;
    TShape* Alive;
    TShape* TopLine;
    // Beside the status box: what failed and why (connects, recorders), while anything has.
    TFailureView* FailureView;

    // Tool area.
    QStackedWidget* Notebook1;
    QWidget* PageRun;
    QWidget* PageEdit;
    QWidget* PageConsole;
    QWidget* PageTerm;
    QWidget* PageInterface;

    QPushButton* ButtonConnect;
    QPushButton* ButtonDisconnect;
    QPushButton* ButtonValReset;
    QLineEdit* EditSimulateRecv;
    QToolButton* BitBtnRecvSimu;
    TShape* PanelRecvSimu;
    QLineEdit* EditSimulateSend;
    QToolButton* BitBtnSendSimu;
    TShape* PanelSendSimu;
    // Beside the manual commands while the project has a playback interface.
    TPlayerBar* PlayerBar = nullptr;

    QToolButton* ButtonDelete;
    // The "Instrumente Hinzufügen" buttons: one per instrument kind, in the order and with the
    // captions of the kind list, in columns of three (uAddButtons).
    std::vector<QPushButton*> AddButtons;
    // The add button of the kind with the code (null for an unknown code).
    QPushButton* AddButtonOf(int kindCode) const;

    TShape* StatusFrame1;
    QCheckBox* CheckBoxConsole;
    QPushButton* ButtonClear1;
    QPushButton* ButtonConnect2;
    QPushButton* ButtonDisconnect2;
    QPlainTextEdit* MemoConsoleHelp = nullptr;

    TShape* StatusFrame;
    QCheckBox* CheckBoxTerminal;
    // Beside "Terminal aktiv": the terminal shows the received bytes as hex rows.
    QCheckBox* CheckBoxHex;
    QPushButton* ButtonClear;
    QPushButton* ButtonConnect1;
    QPushButton* ButtonDisconnect1;
    // "Senden (hex)": bytes by their values, sent on the terminal's interface (uTermSend).
    QLineEdit* EditHexSend;
    QToolButton* BitBtnHexSend;

    QToolButton* BitBtnEntf;
    // The "Schnittstelle Hinzufügen" buttons: one per interface kind, in the order and with the
    // captions and pictures of the interface kind list, in columns of three (uAddButtons).
    std::vector<QToolButton*> PortAddButtons;
    // The add button of the interface kind with the section key (null for an unknown key).
    QToolButton* PortAddButtonOf(const char* section) const;
    QPlainTextEdit* MemoInterfaceHelp = nullptr;

    // Sheet area; the property area is the global PanelProperties (uPropertyEditor).
    QWidget* Panel1;

    // The pictures of the two manual-command buttons and of the terminal page's send button,
    // scaled to the buttons (start-up).
    void MakeSimuGlyphs();

    // Manual receive: the "Eingang" text is decoded as if an interface had received it, all
    // instruments are refreshed once, and the strip above the field shows the animation.
    void ManualReceive();
    // Manual send: the "Ausgang" text goes to Connection->Send (out only while connected); the
    // strip's animation plays in any case.
    void ManualSend();
    // "Werte löschen": every instrument forgets its shown value; channel values stay.
    void ResetValues();
    // The window cannot be made smaller than every tab and the status box need (once the
    // tab bar is laid out), nor than the tool pages need to show every control.
    void KeepTabsVisible();
    // Places the add buttons of the edit and interface pages in their columns, and what
    // follows them on the page, and lets the least window width follow the pages.
    void ArrangeAddButtons();
    // A command of FileHandling (New, Open, Save as, Save, opening a dropped file), from an
    // icon button, a shortcut or a drop. A field still being edited writes first.
    static void RunProjectCommand(const std::function<void(TFileHandling&)>& command);
    // A property row or an interface-sheet field still being edited finishes and writes its
    // value, so that a sheet switch, a project command or closing acts on what the field shows.
    static void FinishEditing();

    // Asked before the window closes while recorded lines wait for room (a full disk): true
    // closes anyway. Unset, nobody is asked (the screenshot run, tests that do not answer).
    std::function<bool(int64_t lines)> AskEndWithWaitingLines;
    // Set once closing gave recorded lines up; they were counted on standard error.
    static inline bool RecordingsLost = false;

    // TConnectionView.
    void ShowConnectionState(TConnectionState state) override;
    void ShowAlive(bool on) override;
    // Shows a connection state's text in the status box, fitted into it.
    void SetStatusText(const QString& text);
    void UpdateStatusFrames() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // An ".orvp" file dropped on the window is opened as "Öffnen" opens the chosen file; a drag
    // of anything else is refused and changes nothing.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopBar();
    void BuildPageRun();
    void BuildPageEdit();
    void BuildPageConsole();
    void BuildPageTerm();
    void BuildPageInterface();
    void ConnectHandlers();
    void ConnectViewAndInterfaceHandlers();

    // What moves with the add buttons.
    QLabel* EditAddLabel = nullptr;
    TShape* EditAddLine = nullptr;
    QLabel* PortAddLabel = nullptr;
    TShape* PortAddLine = nullptr;
    QLabel* InterfaceHelpLabel = nullptr;
    // The right end of the terminal page's controls.
    int TermPageEnd = 0;
    // The least width that shows every control of every tool page.
    int LeastToolWidth = 0;
};

extern TMainForm* MainForm;
