#pragma once
// The project commands New, Open, Save as and Save.
// Everything here runs on the GUI thread from the main window's buttons.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QFileDialog;
class QWidget;

// The user's answer to "Änderungen speichern?".
enum class TSaveAnswer { Save, Discard, Cancel };

class TFileHandling {
public:
    // Wires the project file reader to the property editor and to this object's message box.
    // The two file dialogs (owned by owner, normally the run sheet form) are made when first
    // needed: a file dialog costs a good part of the start-up time.
    explicit TFileHandling(QWidget* owner = nullptr);
    ~TFileHandling();
    TFileHandling(const TFileHandling&) = delete;
    TFileHandling& operator=(const TFileHandling&) = delete;

    QFileDialog& OpenDialog(); // "Öffnen": an existing "*.orvp" file
    QFileDialog& SaveDialog(); // "Speichern unter": default suffix "orvp", no overwrite question

    // Closes the project: disconnects first (so every recorder writes what it received), then
    // no interface and no instrument remain (FreeProjectObjects), FileName is empty, the edit
    // sheet is selected. ProjectFolder stays. A changed project is offered for saving first
    // (MayDiscard).
    void NewProject();
    // Offers a changed project for saving, then asks for a file; on a choice opens it as
    // OpenFile does.
    void OpenProject();
    // Offers a changed project for saving, then closes it, makes file the project file
    // (FileName, ProjectFolder) and loads it; a file that cannot be read is reported and leaves
    // the project empty. Ends on the edit sheet. The road of Open, of a dropped file and of a
    // project named on the command line.
    void OpenFile(const QString& file);
    // Asks for a file; on a choice saves the project under that name.
    void SaveProjectAs();
    // Saves to FileName, or asks for a name first when there is none.
    void SaveProject();

    // Whether the project differs from what was last begun, loaded or saved: what the user
    // did to instruments and interfaces; received values and connecting change nothing.
    bool IsModified() const;
    // Takes the project as it is now as the unchanged state (after the starting layout).
    void MarkUnmodified();
    // True when the project may be thrown away: it is unchanged, nobody is asked (AskSave
    // unset), or the user discards it or saves it successfully; false when the user cancels
    // or the save failed or was cancelled.
    bool MayDiscard();

    // Asks "Änderungen speichern?". Unset, nothing is asked and a change is discarded: tests,
    // the screenshot run and a program ending on a close signal must never wait for an answer.
    // The program sets the modal question (uSaveQuestion).
    std::function<TSaveAnswer()> AskSave;
    // Told after every command that may have changed FileName or the unchanged state (the
    // window title follows).
    std::function<void()> ProjectChanged;

    // Runs a dialog and returns the chosen file, or an empty text when the user cancelled.
    // Defaults to the platform dialog; tests replace it.
    std::function<QString(QFileDialog& dialog)> RunDialog;
    // Shows a modal message box with an OK button and writes the text to standard error. Tests
    // replace it.
    std::function<void(const QString& text)> ShowMessage;

    // The parent of all instruments on the run sheet: hidden while a project is closed, so that
    // the instruments vanish in one step. Set by the start-up routine.
    QWidget* RunSheetBox = nullptr;
    // Selects tab 1, "Bearbeiten", of the tab bar, running the sheet switch. Set by the
    // start-up routine.
    std::function<void()> SelectEditSheet;
    // The parts of the commands that lie above the project files, set by the start-up routine
    // (any may be unset): the property editor lets go of its instrument, at every close and
    // before a file is read; connection control ends the connection before the project closes.
    std::function<void()> CloseEditor;
    std::function<void()> Disconnect;

    // Set, a project is built over several turns of the event loop, a slice of its objects at
    // a time, so that the window paints and answers while a big project is still being built.
    // Until then the project counts as unchanged, and the first key or mouse press anywhere
    // finishes the build first (as saving, connecting and changing sheets do), so everything
    // the user does meets the whole project. Unset (tests, the screenshot run), Open returns
    // with the project built.
    bool SpreadLoading = false;
    // Builds what remains of a project being built at once (nothing when none is); the edit
    // sheet is selected again afterwards, as after any Open.
    static void FinishLoading();
    // The same from within a sheet switch, which selects its own sheet.
    static void FinishLoadingForSheetSwitch();

private:
    class TSpread;
    TSpread* Spread = nullptr;
    static bool SwitchingSheet; // FinishLoadingForSheetSwitch runs
    QWidget* Owner = nullptr;
    std::string UnmodifiedText; // the project file text of the unchanged state
    QFileDialog* OpenBox = nullptr;
    QFileDialog* SaveBox = nullptr;
    void SelectEditTab();
    void CloseProject();
    void LoadProject(const QString& file);
    bool Save(); // SaveProject, telling whether the project was written
};

// The one instance, created by the start-up routine after every section was declared.
extern TFileHandling* FileHandling;
