// The property rows and file entries of the plot frame that every chart kind shares, and those
// of the time line that the time chart and the multi time chart share.
#include <QLineEdit>

#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "editing/uRowControls.h"
#include "instruments/uIxChartBase.h"
#include "projects/uFileLoader.h"
#include "widgets/uInputMark.h"

namespace {
// A scale row ("Zeitskala X", "Werteskala Y"). A number the chart refuses (a range it cannot
// draw) stays in its field, marked, as other input that is not in effect; the other field
// shows the chart's value.
class TScaleRow : public TEEERealPaar {
public:
    // Finds a refusal by reading back: the base class writes the typed number to the chart, then
    // the getter's result is compared with it.
    void StoreToElement(QLineEdit* sender) override
    {
        const bool first = sender == Edit1;
        // Taken before the base call, which shows the chart's values again and so replaces what
        // the user typed.
        const QString typed = sender->text();
        const std::optional<double> value = RowTextToReal(typed);
        TEEERealPaar::StoreToElement(sender); // writes and shows the chart's values again
        // Comes ahead of the early return, so the other field, which now shows the chart's own
        // value, loses an earlier mark even when the typed text is no number.
        MarkInvalid(first ? Edit2 : Edit1, QString());
        const auto& getter = first ? Getter1 : Getter2;
        if (!value || !EditTarget() || !getter)
            return;
        // The comparison is exact, so a setter that rounded or clamped would count as a refusal
        // too. With 2.5 typed and 0 read back, 2.5 returns to the field and is marked.
        const bool taken = getter(EditTarget()) == *value;
        if (!taken)
            sender->setText(typed);
        MarkInvalid(sender, taken ? QString()
                                  : QStringLiteral("Wert nicht übernommen: Bereich kann nicht "
                                                   "gezeichnet werden"));
    }
};
} // namespace

// Only the scale, period and point rows need TIxChartBase; the grid and background helpers bind to
// TIxChartFrame, so a chart without a time line can call them alone.
void AddChartScaleRows()
{
    using T = TIxChartBase;
    auto* period = new TEEERealFeld;
    period->SetCaption(QStringLiteral("Abtastperiode/Sek"));
    period->Bind<T>(&T::GetSamplePeriod, &T::SetSamplePeriod);
    TEEEIntFeld::Add<T>(QStringLiteral("Punkte behalten"), &T::GetKeepPoints, &T::SetKeepPoints);
    TEEELinie::Add();
    auto* xScale = new TScaleRow;
    xScale->SetCaptions(QStringLiteral("Zeitskala X"), QStringLiteral("Min"), QStringLiteral("Max"));
    // The Min accessors go first, as in the captions: StoreToElement pairs Getter1 with Edit1 and
    // Getter2 with Edit2, and a swapped pair would compare with the wrong end.
    xScale->Bind<T>(&T::GetXMin, &T::SetXMin, &T::GetXMax, &T::SetXMax);
    auto* yScale = new TScaleRow;
    yScale->SetCaptions(QStringLiteral("Werteskala Y"), QStringLiteral("Min"),
                        QStringLiteral("Max"));
    yScale->Bind<T>(&T::GetYMin, &T::SetYMin, &T::GetYMax, &T::SetYMax);
    TEEELinie::Add();
    AddChartGridRow(QStringLiteral("Zeit X"), QStringLiteral("Wert Y"));
    TEEELinie::Add();
    AddChartBackgroundRows();
}

void AddChartGridRow(const QString& xLabel, const QString& yLabel)
{
    using T = TIxChartFrame;
    TEEEIntPaar::Add<T>(QStringLiteral("Skalenteilung"), xLabel, yLabel, &T::GetXIntervals,
                        &T::SetXIntervals, &T::GetYIntervals, &T::SetYIntervals);
}

void AddChartBackgroundRows()
{
    using T = TIxChartFrame;
    // SetBackgroundColor is virtual, so the call through this member pointer reaches the chart's
    // override, which colours the area around the plot too.
    TEEEFarbe::Add<T>(QStringLiteral("Hintergrundfarbe"), &T::GetBackgroundColor,
                      &T::SetBackgroundColor);
    TEEEFarbe::Add<T>(QStringLiteral("Kurvenhintergrund"), &T::GetCurveBackColor,
                      &T::SetCurveBackColor);
}

// AddChartScaleRows leaves these out; a kind that offers them calls this as well.
void AddChartFrameRows()
{
    using T = TIxChartFrame;
    TEEEFarbe::Add<T>(QStringLiteral("Rahmenfarbe"), &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>(QStringLiteral("Rahmenbreite"), &T::GetFrameWidth, &T::SetFrameWidth);
}

void AddChartScaleEntries(TFLSet& section)
{
    using T = TIxChartBase;
    // The keys are the names used in the project file, independent of the row captions; a changed
    // key would no longer match existing files.
    section.Real<T>("dutycycle", &T::GetSamplePeriod, &T::SetSamplePeriod)
        .OptionalInteger<T>("keep", &T::GetKeepPoints, &T::SetKeepPoints, 0)
        .Real<T>("scaleTMin", &T::GetXMin, &T::SetXMin)
        .Real<T>("scaleTMax", &T::GetXMax, &T::SetXMax)
        .Real<T>("scaleYMin", &T::GetYMin, &T::SetYMin)
        .Real<T>("scaleYMax", &T::GetYMax, &T::SetYMax);
    AddChartGridEntry(section);
    AddChartBackgroundEntries(section);
}

void AddChartGridEntry(TFLSet& section)
{
    using T = TIxChartFrame;
    // One entry holds both counts, X before Y.
    section.IntXY<T>("spacing", &T::GetXIntervals, &T::SetXIntervals, &T::GetYIntervals,
                     &T::SetYIntervals);
}

void AddChartBackgroundEntries(TFLSet& section)
{
    using T = TIxChartFrame;
    section.Color<T>("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color<T>("curveBackColor", &T::GetCurveBackColor, &T::SetCurveBackColor);
}

void AddChartFrameEntries(TFLSet& section)
{
    using T = TIxChartFrame;
    section.Color<T>("frameColor", &T::GetFrameColor, &T::SetFrameColor)
        .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth);
}
