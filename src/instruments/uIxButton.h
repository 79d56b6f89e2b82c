#pragma once
// The push button: sends the number 1 on its output channel when clicked ("#5F1;" for output
// "#5"). In the mode "Ein-Aus-Signal" it sends 1 when it goes down and 0 when it comes up, so the
// device sees how long it is held; a button held down that loses the mouse or the keyboard
// focus, or whose connection ends, sends its 0 then. Every acting event starts the send
// animation, whether or not anything is sent.
#include <QPointer>
#include <cstdint>
#include <string>

#include "instruments/uAnim.h"
#include "instruments/uIxFramed.h"

class QPushButton;
class TFLSet;

class TIxButton : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxButton(QWidget* owner);

    static constexpr int KindCode = 8;
    // A new button on InstrumentSheet, shown. GUI thread.
    static TIxButton* CreateOnSheet() { return NewOnSheet<TIxButton>(); }
    // The class's property rows, built once at start-up (uIxButtonListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written (uIxButtonFileSet).
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    QPushButton* PushButton = nullptr;
    bool DoubleNotify = false; // "Ein-Aus-Signal"
    QPointer<TAnim> Anim;      // the animation of the last send event; it frees itself
    // "Ein-Aus-Signal": the button went down and has not come up yet.
    bool Held = false;

    // The caption: name and output formula as the show flags say. GUI thread.
    void UpdateCaption() override;
    void SourceChanged() override;
    // A button still held comes up and sends its 0 while the interfaces are open. GUI thread.
    void ConnectionEnding() override;

    // The button covers the inner edge of the frame by one pixel on each side.
    void LayoutLabels();

    // The button's events: a click (mouse released over it, or Space released), and the
    // button going down and coming up (mouse or Space). GUI thread.
    void B1MouseClick();
    void B1MouseDown();
    void B1MouseUp();

    // Accessors of the property rows and file entries. GUI thread.
    bool GetDoubleNotify() const { return DoubleNotify; }
    void SetDoubleNotify(bool on);
    TFontValue GetFont() const;
    void SetFont(const TFontValue& font);

protected:
    void LayoutContents() override { LayoutLabels(); }
    // Sees the button lose the keyboard focus or disappear while held.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendEvent(const char* typeAndPayload);
    void LetGo();
};
