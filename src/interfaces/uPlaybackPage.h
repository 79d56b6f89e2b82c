#pragma once
// The settings page of a playback interface: "Datei" (typed or chosen), "Kanal",
// "Geschwindigkeit" (0,1 to 100 or "max"), "Wiederholen", and beside them the columns of a
// table recording: a column whose title names a channel plays into it; the others are listed
// as skipped, and each can be given a channel here.
#include "interfaces/uPortPage.h"

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

class TPlaybackPage : public TPortPage {
public:
    TPlaybackPage();

    QLineEdit* EditFile = nullptr;
    QToolButton* ButtonChoose = nullptr; // "…": the open dialog
    QLineEdit* EditChannel = nullptr;
    QComboBox* ComboBoxSpeed = nullptr;
    QCheckBox* CheckBoxRepeat = nullptr;
    QLabel* FileInfo = nullptr;      // what the file is
    QTableWidget* ColumnTable = nullptr; // "Spalte", "Kanal"

    // Handlers (GUI thread).
    void SettingUpdate() override;
    void ParamsEditingDone();
    void ChooseFile();
    // The columns of the shown interface's file, with their channels.
    void ShowColumns();
    static constexpr const char* SkippedText = "übersprungen";

private:
    void ColumnEdited(QTableWidgetItem* item);
    bool Filling = false;
};
