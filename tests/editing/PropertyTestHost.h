#pragma once
// A window with the property panel and form, a small instrument class with one accessor pair
// per value type, and its listing with one row of every kind.
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "common/uFontValue.h"
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "editing/uRowDialogs.h"
#include "instruments/uIxElementBase.h"
#include "projects/uFileLoader.h"

// Counts every setter call by value name, so that a test can tell "written" from "not written".
class TTestInstrument : public TIxElementBase {
public:
    static constexpr int TestKind = 99;
    explicit TTestInstrument(int kind = TestKind) { Kind = kind; }

    int32_t Count = 0, Count2 = 0;
    double Ratio = 0.0, Ratio2 = 0.0;
    std::string Label;
    bool Flag = false;
    uint32_t Color = 0;
    TFontValue Font;
    std::string File;
    std::map<std::string, int> Writes;

    int32_t GetCount() const { return Count; }
    void SetCount(int32_t v) { Count = v; ++Writes["Count"]; }
    int32_t GetCount2() const { return Count2; }
    void SetCount2(int32_t v) { Count2 = v; ++Writes["Count2"]; }
    double GetRatio() const { return Ratio; }
    // Stores the value rounded to two places, as a setter that reformats its input.
    void SetRatio(double v) { Ratio = std::round(v * 100) / 100; ++Writes["Ratio"]; }
    double GetRatio2() const { return Ratio2; }
    void SetRatio2(double v) { Ratio2 = v; ++Writes["Ratio2"]; }
    std::string GetLabel() const { return Label; }
    void SetLabel(const std::string& v) { Label = v; ++Writes["Label"]; }
    bool GetFlag() const { return Flag; }
    void SetFlag(bool v) { Flag = v; ++Writes["Flag"]; }
    uint32_t GetColor() const { return Color; }
    void SetColor(uint32_t v) { Color = v; ++Writes["Color"]; }
    // The font getter fills the caller's value, as the instruments copy their font into it.
    void GetFont(TFontValue& v) const { v = Font; }
    void SetFont(const TFontValue& v) { Font = v; ++Writes["Font"]; }
    std::string GetFile() const { return File; }
    void SetFile(const std::string& v) { File = v; ++Writes["File"]; }

    int WritesOf(const std::string& name) const
    {
        auto it = Writes.find(name);
        return it == Writes.end() ? 0 : it->second;
    }
};

// The listing of TTestInstrument: one row of every kind, in this order.
struct TTestListing {
    TEEListing* Listing = nullptr;
    TEEETitel* Title = nullptr;
    TEEELinie* Line = nullptr;
    TEEEZeichenfeld* Text = nullptr;
    TEEEZeichenUAuswahl* TextCheck = nullptr;
    TEEEEingangUAuswahl* Input = nullptr;
    TEEEAusgangUAuswahl* Output = nullptr;
    TEEEEingang* Formula = nullptr;
    TEEEIntPaar* IntPair = nullptr;
    TEEERealPaar* RealPair = nullptr;
    TEEEIntFeld* IntField = nullptr;
    TEEERealFeld* RealField = nullptr;
    TEEEIntDoppel* IntDouble = nullptr;
    TEEERealDoppel* RealDouble = nullptr;
    TEEEAuswahlFeld* Check = nullptr;
    TEEEFarbe* Colour = nullptr;
    TEEEFont* FontRow = nullptr;
    TEEEDateiauswahl* FileRow = nullptr;
    TEEEBeschreibung* Help = nullptr;
    TEEELinie* EndLine = nullptr;
};

inline TTestListing BuildTestListing(int kind = TTestInstrument::TestKind)
{
    using T = TTestInstrument;
    TTestListing l;
    l.Listing = new TEEListing;
    RegisterListing(l.Listing, kind);
    l.Title = TEEETitel::Add("Testinstrument");
    l.Line = TEEELinie::Add();
    l.Text = new TEEEZeichenfeld;
    l.Text->SetCaption("Text");
    l.Text->Bind<T>(&T::GetLabel, &T::SetLabel);
    l.TextCheck = TEEEZeichenUAuswahl::Add<T>("Name", "Zeigen", &T::GetLabel, &T::SetLabel,
                                             &T::GetFlag, &T::SetFlag);
    l.Input = TEEEEingangUAuswahl::Add<T>(&T::GetLabel, &T::SetLabel, &T::GetFlag, &T::SetFlag);
    l.Output = TEEEAusgangUAuswahl::Add<T>(&T::GetLabel, &T::SetLabel, &T::GetFlag, &T::SetFlag);
    l.Formula = new TEEEEingang;
    l.Formula->Bind<T>(&T::GetLabel, &T::SetLabel);
    l.IntPair = TEEEIntPaar::Add<T>("Position", "X =", "Y =", &T::GetCount, &T::SetCount,
                                    &T::GetCount2, &T::SetCount2);
    l.RealPair = new TEEERealPaar;
    l.RealPair->SetCaptions("Bereich", "Min", "Max");
    l.RealPair->Bind<T>(&T::GetRatio, &T::SetRatio, &T::GetRatio2, &T::SetRatio2);
    l.IntField = TEEEIntFeld::Add<T>("Anzahl", &T::GetCount, &T::SetCount);
    l.RealField = new TEEERealFeld;
    l.RealField->SetCaption("Faktor");
    l.RealField->Bind<T>(&T::GetRatio, &T::SetRatio);
    l.IntDouble = new TEEEIntDoppel;
    l.IntDouble->SetCaptions("Erste", "Zweite");
    l.IntDouble->Bind<T>(&T::GetCount, &T::SetCount, &T::GetCount2, &T::SetCount2);
    l.RealDouble = new TEEERealDoppel;
    l.RealDouble->SetCaptions("Erster Wert", "Zweiter Wert");
    l.RealDouble->Bind<T>(&T::GetRatio, &T::SetRatio, &T::GetRatio2, &T::SetRatio2);
    l.Check = TEEEAuswahlFeld::Add<T>("Aktiv", "", &T::GetFlag, &T::SetFlag);
    l.Colour = TEEEFarbe::Add<T>("Farbe", &T::GetColor, &T::SetColor);
    l.FontRow = TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    l.FileRow = TEEEDateiauswahl::Add<T>("Datei", &T::GetFile, &T::SetFile);
    l.Help = TEEEBeschreibung::Add(100, "Erste Zeile\r\nZweite Zeile");
    l.EndLine = TEEELinie::Add();
    return l;
}

// The main window's property panel (400 pixels wide) with the property form filling it, in an
// active window so that focus changes reach the rows. Frees the listings afterwards.
class TPropertyHost {
public:
    TPropertyHost()
    {
        Window.resize(800, 400);
        auto* panel = new QWidget(&Window);
        panel->setGeometry(400, 0, 400, 400);
        auto* form = new QWidget(panel);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(form);
        Other = new QLineEdit(&Window);
        Other->setGeometry(0, 0, 100, 20);
        PanelProperties = panel;
        PropertyForm = form;
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        TPropertyEditor::CloseEditor();
        PanelProperties->hide();
        Messages.clear();
        EditorMessage = [this](const QString& text) { Messages.push_back(text); };
    }
    ~TPropertyHost()
    {
        FreeListings();
        EditorMessage = [](const QString&) {};
        UsePlatformDialogs();
        ProjectFolder.clear();
        PanelProperties = nullptr;
        PropertyForm = nullptr;
    }

    QWidget Window;
    QLineEdit* Other = nullptr; // a control outside the panel to move the focus to
    std::vector<QString> Messages;
};

enum class TFinish { Enter, FocusLoss };

// Replaces the edit's text as the user would and finishes the editing.
inline void TypeInto(QLineEdit* edit, const QString& text, TFinish finish, QWidget* other)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    if (finish == TFinish::Enter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        other->setFocus(Qt::MouseFocusReason);
}
