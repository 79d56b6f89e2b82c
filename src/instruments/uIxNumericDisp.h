#pragma once
// The numeric display: the result of its formula as a number in a framed box, optionally
// preceded by its name and formula and followed by a unit. Also the shared text measuring
// used by the layouts of several instruments.
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>

#include "instruments/uIxFramed.h"

class QLabel;
class TFLSet;

class TIxNumericDisp : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxNumericDisp(QWidget* owner);

    static constexpr int KindCode = 2;
    // A new display on InstrumentSheet, shown. GUI thread.
    static TIxNumericDisp* CreateOnSheet() { return NewOnSheet<TIxNumericDisp>(); }
    // The class's property rows, built once at start-up (uIxNumericDispListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written (once, at
    // start-up; uIxNumericDispFileSet). The section itself is declared by the kind list.
    static void BuildFileSet(TFLSet& section);
    // The class's project-file section, referenced by every instance's FileSet.
    static inline TFLSet* ClassFileSet = nullptr;

    QLabel* ValueLabel = nullptr;
    QLabel* CaptionLabel = nullptr;
    int Decimals = 2;
    bool FixedDecimals = false;
    std::string UnitText; // at most 10 characters
    bool ShowUnit = false;

    // Show step: the copied value as text with the decimals and the unit. GUI thread.
    void ShowSnapshot() override;
    // Value := 0, then Refresh. GUI thread, not under the decoder lock (it takes it).
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override;

    // Caption at the left inner edge as wide as its text; the value fills the rest. When both
    // do not fit, the caption is shortened ("…"), never the number; when the number alone does
    // not fit, the value shows OverflowMark instead of a part of it.
    void LayoutLabels();

    static inline const QString OverflowMark = QStringLiteral("###");
    // The whole caption, as UpdateCaption built it. GUI thread.
    const QString& GetCaptionText() const { return CaptionText; }

    // Accessors of the property rows and file entries. GUI thread.
    std::string GetUnitText() const { return UnitText; }
    void SetUnitText(const std::string& unit);
    bool GetShowUnit() const { return ShowUnit; }
    void SetShowUnit(bool show);
    int GetDecimals() const { return Decimals; }
    void SetDecimals(int places);
    bool GetFixedDecimals() const { return FixedDecimals; }
    void SetFixedDecimals(bool fixed);
    TFontValue GetFont() const;
    void SetFont(const TFontValue& font);

protected:
    void LayoutContents() override { LayoutLabels(); }

private:
    QString CaptionText; // the whole caption; CaptionLabel may show it shortened
    QString ValueText;   // the whole value with its unit; ValueLabel may show OverflowMark
};
