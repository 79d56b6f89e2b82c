/*
 * Sets up the shared chart with one curve in its default colour, then gives it the time chart's
 * kind, type name and file section.
 */
#include "instruments/uIxTimeChart.h"

namespace {
constexpr uint32_t CurveColor = 0x1C46F0;
}

TIxTimeChart::TIxTimeChart(QWidget* owner)
    : TIxChartBase(owner, 1, &CurveColor)
{
    Kind = KindCode;
    TypeName = "IxTimeChart";
    FileSet = ClassFileSet;
}
