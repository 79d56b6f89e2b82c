/*
 * Widens the time chart to four curves, numbered from 0. Curve 0 uses the chart's own Source and
 * curve n uses sub-element n - 1, so the order in which the constructor adopts the sub-elements
 * fixes which formula drives which curve.
 */
#include "instruments/uIxMultiTimeChart.h"

#include <qcustomplot.h>

#include "common/uConvert.h"

namespace {
constexpr uint32_t DefaultColors[TIxMultiTimeChart::CurveCount] = {0x1C46F0, 0x926221, 0x0F8815,
                                                                 0x4E34A7};
const char* const SubSources[] = {"#5+2", "#5+4", "#5+6"};
} // namespace

TIxMultiTimeChart::TIxMultiTimeChart(QWidget* owner)
    : TIxChartBase(owner, CurveCount, DefaultColors)
{
    Kind = KindCode;
    TypeName = "IxMultiTimeChart";
    FileSet = ClassFileSet;
    for (const char* source : SubSources) {
        auto* sub = new TSampledElement(this);
        AdoptSubElement(sub, source);
        AddCurveInput(sub);
    }
    Source = "#5";
}

std::string TIxMultiTimeChart::GetCurveSource(int curve) const
{
    return curve == 0 ? Source : SubElements.at(static_cast<size_t>(curve - 1))->Source;
}

void TIxMultiTimeChart::SetCurveSource(int curve, const std::string& source)
{
    if (curve == 0) {
        SetSource(source);
        return;
    }
    // The sub-element's Source is set directly, so the chart itself has to report the change. Text
    // beyond 255 is cut off.
    SubElements.at(static_cast<size_t>(curve - 1))->Source = CutText(source, 255);
    SourceChanged();
    UpdateEditFrame();
}

void TIxMultiTimeChart::SetActive(int curve, bool active)
{
    Active.at(static_cast<size_t>(curve)) = active;
    Series[static_cast<size_t>(curve)]->setVisible(active);
    // A queued replot lets several changes made in a row, such as while loading, share one redraw.
    Chart->replot(QCustomPlot::rpQueuedReplot);
    UpdateEditFrame();
}
