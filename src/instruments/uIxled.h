#pragma once
// The LED: a framed lamp, lit in its colour while the result of its formula is 0,5 or more and
// dark (a dim version of that colour) otherwise, with an optional caption on it. It does not
// wait for the refresh tick: every value it receives is handed to the GUI thread at once.
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <string>

#include "instruments/uIxFramed.h"

class QLabel;
class TFLSet;

// The colour 0x00BBGGRR with each of its red, green and blue bytes multiplied by factor and
// truncated toward zero, for 0 <= factor < 1; any other factor returns the colour unchanged.
// Any thread.
uint32_t DimColor(uint32_t color, double factor);

class TIxled : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxled(QWidget* owner);

    static constexpr int KindCode = 9;
    // A new LED on InstrumentSheet, shown. GUI thread.
    static TIxled* CreateOnSheet() { return NewOnSheet<TIxled>(); }
    // The class's property rows, built once at start-up (uIxledListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written (once, at
    // start-up; uIxledFileSet). The section itself is declared by the kind list.
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    // The shortest time a lamp state stays on the screen while newer values wait: one frame at
    // 25 frames a second, so a blink between two frames is still seen.
    static constexpr int LampFrameMs = 40;

    // The frame's background is the lamp: LedColor while lit, DarkColor while dark.
    QLabel* CaptionLabel = nullptr;
    uint32_t LedColor = 0x07F113;
    uint32_t DarkColor = 0x001801; // DimColor(LedColor, 0,1); never saved
    bool LampLit = false; // the state the lamp shows; GUI thread

    // Stores the value and hands the lamp state to the GUI thread: at most one update is
    // pending, carrying the latest state and which states came since the last one shown.
    // Decoding thread, under the decoder lock (or the GUI thread for the manual receive).
    void SetValue(double value) override;
    void UpdateCaption() override;
    void SourceChanged() override;

    // Caption inset by the frame width on every side.
    void LayoutLabels();

    // Accessors of the property rows and file entries; each setter ends by re-fitting the edit
    // frame. GUI thread.
    uint32_t GetLedColor() const { return LedColor; }
    void SetLedColor(uint32_t color);
    TFontValue GetFont() const;
    void SetFont(const TFontValue& font);

protected:
    void LayoutContents() override { LayoutLabels(); }

private:
    // Bits of Delivered: the state of the latest value, and the states that arrived since the
    // GUI thread last took them.
    static constexpr unsigned LatestLit = 1;
    static constexpr unsigned SeenLit = 2;
    static constexpr unsigned SeenDark = 4;

    // GUI thread: takes what the readers delivered and shows the next lamp state. Each state
    // shown stays for at least LampFrameMs before the next; a state other than the one shown
    // that came in the meantime is shown next, so every blink lights (or darkens) the lamp for
    // a frame, the states follow in the order the values came, and the lamp ends in the state
    // of the last value.
    void ApplyDelivered();
    void ShowLamp(bool lit);

    std::atomic<unsigned> Delivered{0};
    std::atomic<bool> UpdatePosted{false}; // an ApplyDelivered is queued or waits for the hold
    QTimer HoldTimer; // runs while the state shown must stay; GUI thread
};
