#pragma once
// The remote label: a line of text sent by the device (a string command on the first channel
// of its formula), shown in a frame at the next refresh tick; "leer" until a text has come.
#include <cstdint>

#include "instruments/uIxFramed.h"

class QLabel;
class TFLSet;

class TIxRemoteLabel : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxRemoteLabel(QWidget* owner);

    static constexpr int KindCode = 5;
    // A new remote label on InstrumentSheet, shown. GUI thread.
    static TIxRemoteLabel* CreateOnSheet() { return NewOnSheet<TIxRemoteLabel>(); }
    // The class's property rows, built once at start-up (uIxRemoteLabelListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written (once, at
    // start-up; uIxRemoteLabelFileSet). The section itself is declared by the kind list.
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    QLabel* ValueLabel = nullptr;

    // Show step: the copied text, as received (no markup, "\n" stays two characters), wrapped
    // at word breaks. GUI thread.
    void ShowSnapshot() override;
    // Text := "leer", then Refresh. GUI thread, not under the decoder lock (it takes it).
    void ResetValue() override;

    // Text inset by the frame width on every side.
    void LayoutLabels();

    // Accessors of the property rows and file entries; each setter ends by re-fitting the edit
    // frame. GUI thread.
    TFontValue GetFont() const;
    void SetFont(const TFontValue& font);

protected:
    void LayoutContents() override { LayoutLabels(); }
};
