#pragma once
// The settings page of one interface kind on the interface sheet: filled from the interface of
// the box whose settings are shown (CurrentBox) and written back into it when the user finishes
// editing a field. The page scrolls where its rows need more room than the settings area.
// Each interface kind derives its page from TPortPage; the kind list creates one per kind.
#include <QScrollArea>
#include <functional>

#include "interfaces/uPortBox.h"
#include "interfaces/uPorts.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TPortPage : public QScrollArea {
public:
    TPortPage();

    // Fills the page from the interface of CurrentBox (its kind's SettingUpdate). GUI thread.
    virtual void SettingUpdate() = 0;
    // The sheet is shown or an "Aktualisieren" pressed: the page lists what it shows of this
    // computer (the serial ports present). The base lists nothing. GUI thread.
    virtual void UpdatePorts() {}

    // What every "Aktualisieren" of the page runs; the sheet sets it (refreshing all pages).
    std::function<void()> RefreshClicked;

    // The scrolled page with its panels side by side.
    QWidget* Content = nullptr;

    // The settings area the page is shown in, and its panels' widths.
    static constexpr int AreaWidth = 514;
    static constexpr int AreaHeight = 320;
    static constexpr int SettingsWidth = 250;
    static constexpr int PanelGap = 8;

protected:
    // The titled settings panel on the left, whose rows the caller adds.
    QFormLayout* SettingsPanel(const QString& title);
    // A settings panel with the rows "IP-Adresse" (an editable combo box) and "Port".
    QFormLayout* AddressPanel(const QString& title, QComboBox*& ipBox, QLineEdit*& portEdit);
    // The panel "Verfügbare Schnittstellen" beside it: a read-only list and "Aktualisieren",
    // which runs RefreshClicked.
    QGroupBox* AvailablePanel(QPlainTextEdit*& memo, QPushButton*& refresh);
    // "Automatisch neu verbinden": a click sets the flag of the shown interface.
    QCheckBox* ReconnectBox(QWidget* parent);

    // The interface whose settings the page shows, when it is a T; else null.
    template <class T>
    static T* ShownPort()
    {
        return CurrentBox ? dynamic_cast<T*>(CurrentBox->Port) : nullptr;
    }
    // The shown interface's box shows what was written.
    static void UpdateShownBox();

private:
    QHBoxLayout* Panels = nullptr;
};
