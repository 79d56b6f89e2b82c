#pragma once
// The string send instrument: a text field with a square send button on a dark area. The button,
// or Enter in the field, sends the text as a string command on the output channel ("#5STest12;"
// for "Test12" and output "#5"); the field keeps its text. A caption line above the dark area
// shows the name and the output formula when asked to.
#include <QImage>
#include <QPointer>
#include <cstdint>
#include <string>

#include "instruments/uAnim.h"
#include "instruments/uIxFramed.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TFLSet;

class TIxStringSend : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxStringSend(QWidget* owner);

    static constexpr int KindCode = 6;
    // A new string send on InstrumentSheet, shown. GUI thread.
    static TIxStringSend* CreateOnSheet() { return NewOnSheet<TIxStringSend>(); }
    // The class's property rows, built once at start-up (uIxStringSendListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written
    // (uIxStringSendFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    TShape* EditBack = nullptr; // the dark area behind the field and the button
    QLineEdit* TextEdit = nullptr;
    QPushButton* SendButton = nullptr;
    QLabel* CaptionLabel = nullptr;
    QImage SendPicture; // the send symbol, scaled onto the button by LayoutLabels
    QImage SendGlyph;   // the picture at the button's size, as the button shows it
    int CaptionHeight = 0; // 0 while the caption line is hidden
    uint32_t EditColor = clDefault; // "Farbe Schriftfeld"; clDefault: the platform's field colour
    QPointer<TAnim> Anim;           // the animation of the last send; it frees itself

    // The caption line: the name followed by a blank, then "=> " and the output formula, as the
    // show flags say; shown whenever a flag is set. GUI thread.
    void UpdateCaption() override;
    void SourceChanged() override;

    // The caption line at the top, the dark area below it, the field on the dark area and the
    // square send button at its right end with its picture rescaled.
    void LayoutLabels();

    // Sends the field's text unless it is empty; the animation runs in any case. GUI thread.
    void SendClick();

    // Accessors of the property rows and file entries. GUI thread.
    TFontValue GetFont() const;
    void SetFont(const TFontValue& font);
    uint32_t GetEditColor() const { return EditColor; }
    void SetEditColor(uint32_t color);

protected:
    void LayoutContents() override { LayoutLabels(); }
    // Enter in the field sends and goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSendGlyph();
};
