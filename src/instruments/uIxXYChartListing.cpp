// The property rows of the XY chart, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uChoiceRow.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxXYChart.h"

namespace {
const char* const Description =
    "Zeichnet den Wert von Y-Eingang über dem von X-Eingang (z. B. eine Lissajous-Figur oder "
    "eine Kennlinie). Ein Punkt entsteht, sobald beide Eingänge seit dem letzten Punkt einen "
    "neuen Wert haben; ein Befehl, der beide speist, ergibt einen Punkt.\r\n"
    "Die ältesten Punkte über \"Punkte behalten\" fallen weg. \"automatisch\" passt die Achse "
    "an die Punkte an.";

using T = TIxXYChart;

// The index is the enum's own value, so the captions in BuildEditorListing must stand in the order
// of TStyle.
int StyleIndex(const T& chart)
{
    return static_cast<int>(chart.GetStyle());
}

void SetStyleIndex(T& chart, int index)
{
    // An index outside the enum, such as -1 for no selection, leaves the style unchanged. Both
    // serves as the upper bound, so a style added after it would be refused here until this test
    // is changed.
    if (index >= 0 && index <= static_cast<int>(TXYPlot::TStyle::Both))
        chart.SetStyle(static_cast<TXYPlot::TStyle>(index));
}

// Builds the two rows of one axis. Each accessor has its own template parameter, so member
// functions of different signatures can be passed without casts.
template <class G1, class S1, class G2, class S2, class GA, class SA>
void AddAxisRows(const QString& caption, G1 getMin, S1 setMin, G2 getMax, S2 setMax, GA getAuto,
                 SA setAuto)
{
    auto* range = new TEEERealPaar;
    range->SetCaptions(caption, QStringLiteral("Min"), QStringLiteral("Max"));
    range->Bind<T>(getMin, setMin, getMax, setMax);
    // The empty caption lets this row read as a continuation of the range above it.
    TEEEAuswahlFeld::Add<T>(QString(), QStringLiteral("automatisch"), getAuto, setAuto);
}
} // namespace

void TIxXYChart::BuildEditorListing()
{
    BeginListing(KindCode, QStringLiteral("XY-Diagramm"));
    AddNameRow();
    // "Zeigen" stands on the X row alone but governs both formulas, because CaptionLine writes X
    // and Y together when ShowSource is set.
    auto* x = TEEEEingangUAuswahl::Add<T>(&T::GetSource, &T::SetSource, &T::GetShowSource,
                                          &T::SetShowSource);
    x->SetCaptions(QStringLiteral("X-Eingang"), QStringLiteral("Zeigen"));
    // Y-Eingang has no visibility of its own, so it gets a plain input row, coloured here by hand.
    auto* y = new TEEEEingang;
    y->SetCaption(QStringLiteral("Y-Eingang"));
    y->SetRowColor(InputRowColor);
    y->Bind<T>(&T::GetYSource, &T::SetYSource);
    AddGeometryRows();
    TEEEIntFeld::Add<T>(QStringLiteral("Punkte behalten"), &T::GetKeep, &T::SetKeep);
    // The captions follow the enum's order: index 0 is "Linie", and the last one, "Linie und
    // Punkte", is Both.
    TChoiceRow::Add<T>(QStringLiteral("Darstellung"),
                       {QStringLiteral("Linie"), QStringLiteral("Punkte"),
                        QStringLiteral("Linie und Punkte")},
                       &StyleIndex, &SetStyleIndex);
    TEEELinie::Add();
    // The fixed range stays editable while "automatisch" is on; RangeOf falls back to it as long
    // as there is no finite point.
    AddAxisRows(QStringLiteral("Achse X"), &T::GetXMin, &T::SetXMin, &T::GetXMax, &T::SetXMax,
                &T::GetXAuto, &T::SetXAuto);
    AddAxisRows(QStringLiteral("Achse Y"), &T::GetYMin, &T::SetYMin, &T::GetYMax, &T::SetYMax,
                &T::GetYAuto, &T::SetYAuto);
    TEEELinie::Add();
    AddChartGridRow(QStringLiteral("X"), QStringLiteral("Y"));
    TEEELinie::Add();
    AddChartBackgroundRows();
    TEEEFarbe::Add<T>(QStringLiteral("Farbe Messkurve"), &T::GetCurveColor, &T::SetCurveColor);
    AddChartFrameRows();
    EndListing(200, QString::fromUtf8(Description));
}
