#pragma once
// The project commands New, Open, Save as and Save, and the folder part of a file name.
// Everything here runs on the GUI thread from the main window's buttons.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QFileDialog;
class QWidget;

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
    // no interface and no instrument remain, FileName is empty, the edit sheet is selected.
    // ProjectFolder stays.
    void NewProject();
    // Asks for a file; on a choice opens it as OpenFile does.
    void OpenProject();
    // Closes the project, makes file the project file (FileName, ProjectFolder) and loads it;
    // a file that cannot be read is reported and leaves the project empty. Ends on the edit
    // sheet. The road of Open and of a project named on the command line.
    void OpenFile(const QString& file);
    // Asks for a file; on a choice saves the project under that name.
    void SaveProjectAs();
    // Saves to FileName, or asks for a name first when there is none.
    void SaveProject();

    // The folder part of a file name, including its last "\" or "/"; empty when the name has
    // no folder or its last part has no extension.
    static std::string ExtractFolder(std::string_view name);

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

private:
    QWidget* Owner = nullptr;
    QFileDialog* OpenBox = nullptr;
    QFileDialog* SaveBox = nullptr;
    void SelectEditTab();
};

// The one instance, created by the start-up routine after every section was declared.
extern TFileHandling* FileHandling;
