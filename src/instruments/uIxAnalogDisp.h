#pragma once
// The analog gauge: the result of its formula as a needle on a horizontal linear scale, in a
// frame, with an optional caption line above the scale (name, unit, formula) and optional
// value labels under its main ticks.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uIxAnalogDispGauge.h"
#include "instruments/uIxFramed.h"

class QLabel;
class TFLSet;

class TIxAnalogDisp : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxAnalogDisp(QWidget* owner);

    static constexpr int KindCode = 1;
    // A new gauge on InstrumentSheet, shown. GUI thread.
    static TIxAnalogDisp* CreateOnSheet() { return NewOnSheet<TIxAnalogDisp>(); }
    // The class's property rows, built once at start-up (uIxAnalogDispListing).
    static void BuildEditorListing();
    // The entries of its project-file section, in the order they are written (once, at
    // start-up; uIxAnalogDispFileSet). The section itself is declared by the kind list.
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    TAnalogDisp* Gauge = nullptr;
    QLabel* NameLabel = nullptr;
    int CaptionHeight = 0; // 0 while the caption line is hidden
    std::string UnitText;  // at most 10 characters
    bool ShowUnit = false;
    bool ShowScaleLabels = false;
    int ScaleLabelTop = 0;
    int ScaleLabelHeight = 0; // 0 while the scale labels are hidden
    // One label per labelled main tick, index 0 at the left end; the first is never freed.
    std::vector<QLabel*> ScaleLabels;
    int ScaleLabelCount = 0;
    int LabelDecimals = 2;

    // Show step: the needle at the copied value, repainted on every tick. GUI thread.
    void ShowSnapshot() override;
    // Value := 0, then Refresh. GUI thread, not under the decoder lock (it takes it).
    void ResetValue() override;
    // The caption follows the name, the formula and the show flags at once.
    void UpdateCaption() override;
    void SourceChanged() override;

    // Places the scale, the caption line and the label row inside the frame.
    void LayoutGauge();
    // Caption text and the heights reserved for the caption and the labels, then LayoutGauge.
    void BuildCaption();
    // One label per labelled main tick (DrawnDivisions + 1); all hidden until placed.
    void RebuildScaleLabels();
    // Texts, positions and visibility of the scale labels: centred under their ticks, each
    // shown only where it does not crowd the last shown one; the right end takes the place of
    // the last inner label that fitted.
    void PlaceScaleLabels();

    // Accessors of the property rows and file entries; each setter ends by re-fitting the edit
    // frame. GUI thread.
    std::string GetUnitText() const { return UnitText; }
    void SetUnitText(const std::string& unit);
    bool GetShowUnit() const { return ShowUnit; }
    void SetShowUnit(bool show);
    bool GetShowScaleLabels() const { return ShowScaleLabels; }
    void SetShowScaleLabels(bool show);
    int GetLabelDecimals() const { return LabelDecimals; }
    void SetLabelDecimals(int places);
    double GetMinValue() const { return Gauge->MinValue; }
    void SetMinValue(double value);
    double GetMaxValue() const { return Gauge->MaxValue; }
    void SetMaxValue(double value);
    int GetDivisions() const { return Gauge->Divisions; }
    void SetDivisions(int divisions);
    int GetSubDivisions() const { return Gauge->SubDivisions; }
    void SetSubDivisions(int divisions);
    double GetThickness() const { return Gauge->Thickness; }
    void SetThickness(double width);
    double GetSubThickness() const { return Gauge->SubThickness; }
    void SetSubThickness(double width);
    uint32_t GetNeedleColor() const { return Gauge->NeedleColor; }
    void SetNeedleColor(uint32_t color);
    uint32_t GetScaleColor() const { return Gauge->ScaleColor; }
    void SetScaleColor(uint32_t color);
    uint32_t GetScaleBackColor() const { return Gauge->ScaleBackColor; }
    void SetScaleBackColor(uint32_t color);

protected:
    void LayoutContents() override { LayoutGauge(); }

private:
    // The text of a scale label for the value, and its width in the labels' font.
    QString ScaleLabelText(double value) const;
    // Shows the label with the text, centred on x.
    void ShowScaleLabel(int index, const QString& text, int width, int x);
    // Setters of the scale control's look: store, repaint, re-fit the edit frame.
    void GaugeChanged();
};
