#pragma once
// The row kinds of the property editor's listings: passive rows (title, separator line, help
// text), text rows, number rows (single, pair, double), check box rows, and the colour, font and
// file-name rows with their dialogs. A row loads its controls from the element being shown and
// writes a finished edit to CurrentElement through the accessors of the instrument class.
// GUI thread only.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "common/uFontValue.h"
#include "editing/uPropertyEditor.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
// The accessors below cast it to the instrument class where they are instantiated.
class TIxElementBase;

// A rectangle with an outline: the separator line and the colour swatches. A click on it
// runs OnClick.
class TEEEShape : public QWidget {
public:
    TEEEShape(QWidget* parent, const QColor& brushColor, const QColor& penColor);
    void SetBrushColor(const QColor& color);

    QColor BrushColor;
    QColor PenColor;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// ---------------------------------------------------------------------------------------------
// Accessors bound at call time. A row holds them for its instrument class and calls them with
// the element being loaded or with CurrentElement. The listing is per class, so the element is
// of that class; an element of another class is neither read nor written.

template <class V>
using TRowGetter = std::function<V(TIxElementBase*)>;
template <class V>
using TRowSetter = std::function<void(TIxElementBase*, const V&)>;

// A getter is a member of T returning the value, or taking the value as an out parameter.
template <class V, class T, class G>
TRowGetter<V> BindRowGetter(G getter)
{
    return [getter](TIxElementBase* element) -> V {
        V value{};
        auto* object = dynamic_cast<T*>(element);
        if (!object)
            return value;
        if constexpr (std::is_invocable_v<G, T&, V&>)
            std::invoke(getter, *object, value);
        else
            value = static_cast<V>(std::invoke(getter, *object));
        return value;
    };
}

template <class V, class T, class S>
TRowSetter<V> BindRowSetter(S setter)
{
    return [setter](TIxElementBase* element, const V& value) {
        if (auto* object = dynamic_cast<T*>(element))
            std::invoke(setter, *object, value);
    };
}

// The getter and setter of one value, as the single-value rows hold them.
template <class V>
struct TRowAccessor {
    template <class T, class G, class S>
    void Bind(G getter, S setter)
    {
        Getter = BindRowGetter<V, T>(getter);
        Setter = BindRowSetter<V, T>(setter);
    }
    TRowGetter<V> Getter;
    TRowSetter<V> Setter;
};

// The getters and setters of two values, as the pair and double rows hold them.
template <class V>
struct TRowAccessorPair {
    template <class T, class G1, class S1, class G2, class S2>
    void Bind(G1 getter1, S1 setter1, G2 getter2, S2 setter2)
    {
        Getter1 = BindRowGetter<V, T>(getter1);
        Setter1 = BindRowSetter<V, T>(setter1);
        Getter2 = BindRowGetter<V, T>(getter2);
        Setter2 = BindRowSetter<V, T>(setter2);
    }
    TRowGetter<V> Getter1;
    TRowSetter<V> Setter1;
    TRowGetter<V> Getter2;
    TRowSetter<V> Setter2;
};

// ---------------------------------------------------------------------------------------------
// Passive rows

class TEEETitel : public TEEEintrag {
public:
    TEEETitel();
    void SetCaption(const QString& caption); // at most 32 characters, bold
    static TEEETitel* Add(const QString& caption);

    QString Caption;
    QLabel* CaptionLabel = nullptr;
};

class TEEELinie : public TEEEintrag {
public:
    TEEELinie();
    static TEEELinie* Add();

    TEEEShape* LineShape = nullptr;
};

class TEEEBeschreibung : public TEEEintrag {
public:
    explicit TEEEBeschreibung(int height = 40);
    // A disabled row of the given height showing the text (line breaks start new lines).
    static TEEEBeschreibung* Add(int height, const QString& text);
    // The row grows until the text's last line shows (never shrinks below its set height).
    void FitTexts() override;

    QPlainTextEdit* TextField = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Text rows

class TEEEZeichenfeld : public TEEEintrag, public TRowAccessor<std::string> {
public:
    TEEEZeichenfeld();
    void SetCaption(const QString& caption); // the label only
    void LoadFromElement(TIxElementBase* element) override;

    QLabel* CaptionLabel = nullptr;
    QLineEdit* Edit = nullptr;
    // A formula row marks a formula that does not compile, with the reason.
    bool ChecksFormula = false;

protected:
    void EditDone();
};

class TEEEZeichenUAuswahl : public TEEEintrag {
public:
    TEEEZeichenUAuswahl();
    void SetCaptions(const QString& caption, const QString& checkCaption);
    template <class T, class TG, class TS, class BG, class BS>
    void Bind(TG textGetter, TS textSetter, BG boolGetter, BS boolSetter)
    {
        TextGetter = BindRowGetter<std::string, T>(textGetter);
        TextSetter = BindRowSetter<std::string, T>(textSetter);
        BoolGetter = BindRowGetter<bool, T>(boolGetter);
        BoolSetter = BindRowSetter<bool, T>(boolSetter);
    }
    template <class T, class TG, class TS, class BG, class BS>
    static TEEEZeichenUAuswahl* Add(const QString& caption, const QString& checkCaption,
                                    TG textGetter, TS textSetter, BG boolGetter, BS boolSetter)
    {
        auto* row = new TEEEZeichenUAuswahl;
        row->SetCaptions(caption, checkCaption);
        row->Bind<T>(textGetter, textSetter, boolGetter, boolSetter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;

    QLabel* CaptionLabel = nullptr;
    QLineEdit* Edit = nullptr;
    QCheckBox* CheckBox = nullptr;
    TRowGetter<std::string> TextGetter;
    TRowSetter<std::string> TextSetter;
    TRowGetter<bool> BoolGetter;
    TRowSetter<bool> BoolSetter;
    // A formula row marks a formula that does not compile, with the reason.
    bool ChecksFormula = false;

private:
    void EditDone();
    void CheckDone();
};

// The formula row with its "show" check box.
class TEEEEingangUAuswahl : public TEEEZeichenUAuswahl {
public:
    TEEEEingangUAuswahl();
    template <class T, class TG, class TS, class BG, class BS>
    static TEEEEingangUAuswahl* Add(TG textGetter, TS textSetter, BG boolGetter, BS boolSetter)
    {
        auto* row = new TEEEEingangUAuswahl;
        row->Bind<T>(textGetter, textSetter, boolGetter, boolSetter);
        return row;
    }

    QLabel* EqualLabel = nullptr;
};

// The output channel row with its "show" check box.
class TEEEAusgangUAuswahl : public TEEEZeichenUAuswahl {
public:
    TEEEAusgangUAuswahl();
    template <class T, class TG, class TS, class BG, class BS>
    static TEEEAusgangUAuswahl* Add(TG textGetter, TS textSetter, BG boolGetter, BS boolSetter)
    {
        auto* row = new TEEEAusgangUAuswahl;
        row->Bind<T>(textGetter, textSetter, boolGetter, boolSetter);
        return row;
    }

    QLabel* ArrowLabel = nullptr;
};

// The formula row without a check box.
class TEEEEingang : public TEEEZeichenfeld {
public:
    TEEEEingang();

    QLabel* EqualLabel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Number rows

// Two numbers side by side, each with a short label ("X =", "Y =").
class TEEEPaarFeld : public TEEEintrag {
public:
    TEEEPaarFeld();
    void SetCaptions(const QString& caption, const QString& label1, const QString& label2);
    // Editing-done handler of either edit; sender is the edit that finished.
    virtual void StoreToElement(QLineEdit* /*sender*/) {}

    QString Caption;    // at most 32 characters
    QString Label1Text; // at most 10 characters
    QString Label2Text; // at most 10 characters
    QLabel* CaptionLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

// Writes only the number of the edit that finished; an invalid text stays visible.
class TEEEIntPaar : public TEEEPaarFeld, public TRowAccessorPair<int32_t> {
public:
    template <class T, class G1, class S1, class G2, class S2>
    static TEEEIntPaar* Add(const QString& caption, const QString& label1, const QString& label2,
                            G1 getter1, S1 setter1, G2 getter2, S2 setter2)
    {
        auto* row = new TEEEIntPaar;
        row->SetCaptions(caption, label1, label2);
        row->Bind<T>(getter1, setter1, getter2, setter2);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement(QLineEdit* sender) override;

};

// Writes the number of the edit that finished, then always shows the element's values again.
class TEEERealPaar : public TEEEPaarFeld, public TRowAccessorPair<double> {
public:
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement(QLineEdit* sender) override;

};

// One number with its caption.
class TEEEEinfachFeld : public TEEEintrag {
public:
    TEEEEinfachFeld();
    void SetCaption(const QString& caption);
    // Editing-done handler of the edit.
    virtual void StoreToElement() {}

    QString Caption; // at most 32 characters
    QLabel* CaptionLabel = nullptr;
    QLineEdit* Edit = nullptr;
};

// A valid number is written and the row shown again; an invalid text stays visible.
class TEEEIntFeld : public TEEEEinfachFeld, public TRowAccessor<int32_t> {
public:
    template <class T, class G, class S>
    static TEEEIntFeld* Add(const QString& caption, G getter, S setter)
    {
        auto* row = new TEEEIntFeld;
        row->SetCaption(caption);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement() override;

};

class TEEERealFeld : public TEEEEinfachFeld, public TRowAccessor<double> {
public:
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement() override;

};

// Two numbers, each with its own caption.
class TEEEDoppelFeld : public TEEEintrag {
public:
    TEEEDoppelFeld();
    void SetCaptions(const QString& caption1, const QString& caption2);
    // Editing-done handler of both edits.
    virtual void StoreToElement() {}

    QString Caption1; // at most 32 characters
    QString Caption2; // at most 32 characters
    QLabel* CaptionLabel1 = nullptr;
    QLabel* CaptionLabel2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

// Whichever edit finished, both valid numbers are written; no reload.
class TEEEIntDoppel : public TEEEDoppelFeld, public TRowAccessorPair<int32_t> {
public:
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement() override;

};

class TEEERealDoppel : public TEEEDoppelFeld, public TRowAccessorPair<double> {
public:
    void LoadFromElement(TIxElementBase* element) override;
    void StoreToElement() override;

};

// ---------------------------------------------------------------------------------------------
// Check box row

class TEEEAuswahlFeld : public TEEEintrag, public TRowAccessor<bool> {
public:
    TEEEAuswahlFeld();
    void SetCaptions(const QString& caption, const QString& checkCaption);
    template <class T, class G, class S>
    static TEEEAuswahlFeld* Add(const QString& caption, const QString& checkCaption, G getter,
                                S setter)
    {
        auto* row = new TEEEAuswahlFeld;
        row->SetCaptions(caption, checkCaption);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    // Editing-done handler of the check box.
    virtual void StoreToElement();

    QLabel* CaptionLabel = nullptr;
    QCheckBox* CheckBox = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Colour, font and file-name rows

// What a row keeps of its colour dialog between openings.
struct TColorDialogState {
    uint32_t Color = 0;
};

struct TFontDialogState {
    TFontValue Font;
};

struct TFileDialogState {
    QString Title;
    QString InitialDir;
};

class TEEEFarbe : public TEEEintrag, public TRowAccessor<uint32_t> {
public:
    TEEEFarbe();
    void SetCaption(const QString& caption);
    template <class T, class G, class S>
    static TEEEFarbe* Add(const QString& caption, G getter, S setter)
    {
        auto* row = new TEEEFarbe;
        row->SetCaption(caption);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    // The edit keeps room for a whole colour text; the swatch takes what is left.
    void FitTexts() override;
    // Opens the colour dialog; whether chosen or cancelled, its colour is shown and written.
    void ChooseColor();

    QString Caption; // at most 32 characters
    QLabel* CaptionLabel = nullptr;
    QLineEdit* Edit = nullptr;
    TEEEShape* Swatch = nullptr;
    QToolButton* ArrowButton = nullptr;
    TColorDialogState ColorDialog;
    // The colour the instruments of the listing show for clDefault (a field's own colour, say);
    // black when not set.
    std::function<QColor()> DefaultLook;

private:
    void EditDone();
    // The swatch shows the colour as the instrument shows it.
    void ShowOnSwatch(uint32_t color);
};

class TEEEFont : public TEEEintrag, public TRowAccessor<TFontValue> {
public:
    TEEEFont();
    void SetCaption(const QString& caption);
    template <class T, class G, class S>
    static TEEEFont* Add(const QString& caption, G getter, S setter)
    {
        auto* row = new TEEEFont;
        row->SetCaption(caption);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    // Opens the font dialog; whether chosen or cancelled, its font is shown and written.
    void ChooseFont();
    // Opens the colour dialog for the font's colour; the font is written either way.
    void ChooseFontColor();

    QString Caption; // at most 32 characters
    QLabel* CaptionLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* SizeEdit = nullptr;
    TEEEShape* Swatch = nullptr;
    QToolButton* ArrowButton = nullptr;
    TFontDialogState FontDialog;
    TColorDialogState ColorDialog;

private:
    void EditDone();
    void ShowFont(const TFontValue& font);
};

class TEEEDateiauswahl : public TEEEintrag, public TRowAccessor<std::string> {
public:
    TEEEDateiauswahl();
    void SetCaption(const QString& caption);
    template <class T, class G, class S>
    static TEEEDateiauswahl* Add(const QString& caption, G getter, S setter)
    {
        auto* row = new TEEEDateiauswahl;
        row->SetCaption(caption);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    void EditDone();
    // Opens the file dialog in the project's folder; a chosen file in that folder is stored
    // by its name alone, any other by its full name. Cancel writes nothing.
    void ChooseFile();

    QString Caption; // at most 32 characters
    QLabel* CaptionLabel = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* ArrowButton = nullptr;
    TFileDialogState FileDialog;
    std::string RowFileName;
};
