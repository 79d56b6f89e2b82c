// The property rows of the multi time chart, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxMultiTimeChart.h"
#include "instruments/uIxRows.h"

namespace {
const char* const Description =
    "Aufzeichnung in gleicher Weise wie Zeitdiagramm, jedoch mit vier Kurven, die sich aus der "
    "jeweiligen Formel bestimmen. Die Aufzeichnung erfolgt in Intervallen definiert in "
    "\"Abtastperiode\" (in Sekunden).\r\n"
    "Bsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur Aufzeichnung von \"12,3\"";

using T = TIxMultiTimeChart;

// Adds the row for one curve, counted from 0. The row outlives this call, so its lambdas hold a
// copy of the number.
void AddCurveInputRow(int curve)
{
    // The first accessor pair serves the formula, the second the check mark, so one row edits both
    // through the setters that loading uses too.
    auto* row = TEEEEingangUAuswahl::Add<T>(
        [curve](T& chart) { return chart.GetCurveSource(curve); },
        [curve](T& chart, const std::string& source) { chart.SetCurveSource(curve, source); },
        [curve](T& chart) { return chart.GetActive(curve); },
        [curve](T& chart, bool active) { chart.SetActive(curve, active); });
    // The caption counts from 1: curve 0 reads "Eingang Kanal 1".
    row->SetCaptions(QStringLiteral("Eingang Kanal %1").arg(curve + 1), QStringLiteral("Aktiv"));
}

// Like the input row, this binds a copy of the curve number and shows it raised by one.
void AddCurveColorRow(int curve)
{
    TEEEFarbe::Add<T>(
        QStringLiteral("Farbe Messkurve %1").arg(curve + 1),
        [curve](T& chart) { return chart.GetCurveColor(curve); },
        [curve](T& chart, uint32_t color) { chart.SetCurveColor(curve, color); });
}
} // namespace

void TIxMultiTimeChart::BuildEditorListing()
{
    // KindCode is also the code under which the kind list registers this builder, so the two have
    // to agree.
    BeginListing(KindCode, QStringLiteral("Mehrfach-Zeitdiagramm"));
    AddNameRow();
    for (int curve = 0; curve < CurveCount; ++curve)
        AddCurveInputRow(curve);
    TEEEZeichenUAuswahl::Add<T>(QStringLiteral("Einheit"), QStringLiteral("Zeigen"),
                                &T::GetUnitText, &T::SetUnitText, &T::GetShowUnit,
                                &T::SetShowUnit);
    AddGeometryRows();
    AddChartScaleRows();
    // Separate from the input loop so that the four colours stand together below the scale rows.
    for (int curve = 0; curve < CurveCount; ++curve)
        AddCurveColorRow(curve);
    AddChartFrameRows();
    EndListing(160, QString::fromUtf8(Description));
}
