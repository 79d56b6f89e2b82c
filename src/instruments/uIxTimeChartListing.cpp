// The property rows of the time chart, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxTimeChart.h"

namespace {
const char* const Description =
    "Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang definierten "
    "Berechnungsvorschrift bestimmen. Die Aufzeichnung erfolgt in Intervallen definiert in "
    "\"Abtastperiode\" (in Sekunden) aus dem internen Speicher, es ist keine Aktualisierung "
    "über den Eingang in gleichem Maße erforderlich.\r\n"
    "Bsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur Aufzeichnung von \"12,3\"";
} // namespace

// Runs once at start-up and binds member functions rather than a chart, so the same rows serve
// every time chart.
void TIxTimeChart::BuildEditorListing()
{
    using T = TIxTimeChart;
    BeginListing(KindCode, QStringLiteral("Zeitdiagramm"));
    AddNameRow();
    AddInputRow();
    // One row edits two properties: the unit's text and, through "Zeigen", whether it is shown.
    TEEEZeichenUAuswahl::Add<T>(QStringLiteral("Einheit"), QStringLiteral("Zeigen"),
                                &T::GetUnitText, &T::SetUnitText, &T::GetShowUnit,
                                &T::SetShowUnit);
    AddGeometryRows();
    AddChartScaleRows();
    // The signatures name the accessors without a curve index, the same pair the file section
    // uses, so panel and project file change the same colour.
    TEEEFarbe::Add<T>(QStringLiteral("Farbe Messkurve"),
                      static_cast<uint32_t (T::*)() const>(&T::GetCurveColor),
                      static_cast<void (T::*)(uint32_t)>(&T::SetCurveColor));
    AddChartFrameRows();
    EndListing(180, QString::fromUtf8(Description));
}
