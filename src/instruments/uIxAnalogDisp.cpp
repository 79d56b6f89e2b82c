/*
 * Builds the gauge from a scale control, a caption label and a row of value labels, and keeps
 * their geometry in step with the settings. BuildCaption measures the text heights and calls
 * LayoutGauge, which divides the inner height and ends in PlaceScaleLabels. That last step relies
 * on ScaleLabels holding ScaleLabelCount entries, so a change of divisions must go through
 * RebuildScaleLabels first. Setters store their value, redo the steps it affects and finish by
 * updating the edit frame.
 */
#include "instruments/uIxAnalogDisp.h"

#include <QLabel>
#include <algorithm>

#include "common/uConvert.h"
#include "instruments/uCaptionLine.h"
#include "instruments/uNumberText.h"
#include "projects/uFileLoader.h"
#include "widgets/uTextMeasure.h"

namespace {
constexpr size_t MaxUnitChars = 10;
// More places than a double can fill only pad nothing; the cap keeps an absurd setting from
// measuring texts of gigabytes.
constexpr int MaxLabelDecimals = 255;

QLabel* NewScaleLabel(QWidget* parent, int top)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->move(0, top);
    label->hide();
    return label;
}
} // namespace

TIxAnalogDisp::TIxAnalogDisp(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    InputKind = 1;
    TypeName = "IxAnalogDisp";
    FileSet = ClassFileSet;

    resize(200, 40);
    BuildFrame(0xFFFFFF);
    Gauge = new TAnalogDisp(this);

    NameLabel = new QLabel(this);
    // The caption carries names and formulas, so plain text keeps characters such as angle
    // brackets from being read as markup.
    NameLabel->setTextFormat(Qt::PlainText);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    NameLabel->setText(QStringLiteral("name"));
    NameLabel->hide();

    LabelDecimals = 2;
    // The first label must exist before any layout, because BuildCaption and PlaceScaleLabels take
    // the font from ScaleLabels[0].
    ScaleLabels = {NewScaleLabel(this, ScaleLabelTop)};
    ScaleLabelCount = 1;
    PartsBuilt();
    LayoutGauge();

    CreateEditFrame();
    Refreshed = true;
    RebuildScaleLabels();
    BuildCaption();
}

void TIxAnalogDisp::LayoutGauge()
{
    const int fw = FrameWidth;
    const int innerWidth = std::max(0, width() - 2 * fw);
    NameLabel->setGeometry(fw + 6, fw + 3, std::max(0, innerWidth - 6), NameLabel->height());

    int top = fw;
    int h = height() - 2 * fw;
    // With height 40, frame 2 and caption height 16, the gauge starts at 23 and has 15 pixels
    // left; a label row of 14 leaves it 1 and starts at 24, ending at the frame.
    if (CaptionHeight > 0) {
        top = fw + CaptionHeight + 5;
        h -= CaptionHeight + 5;
    }
    if (ScaleLabelHeight > 0) {
        h -= ScaleLabelHeight;
        ScaleLabelTop = top + std::max(0, h);
    }
    Gauge->setGeometry(fw, top, innerWidth, std::max(0, h));
    PlaceScaleLabels();
}

void TIxAnalogDisp::BuildCaption()
{
    const TCaptionLine caption =
        CaptionLineOf(ElemName, ShowName, UnitText, ShowUnit, Source, ShowSource);
    if (!caption.Shown) {
        CaptionHeight = 0;
        NameLabel->hide();
    } else {
        NameLabel->setText(QString::fromStdString(caption.Text));
        CaptionHeight = MeasureTextHeight(NameLabel->font());
        // LayoutGauge keeps the label's current height, so the measured one has to be set before
        // it runs.
        NameLabel->resize(NameLabel->width(), CaptionHeight);
        NameLabel->show();
    }
    // A height of 0 makes LayoutGauge reserve no label row, giving that space back to the gauge.
    ScaleLabelHeight = ShowScaleLabels ? MeasureTextHeight(ScaleLabels[0]->font()) : 0;
    LayoutGauge();
}

void TIxAnalogDisp::RebuildScaleLabels()
{
    // Label 0 is kept because its font serves all measuring; only the labels after it are
    // replaced.
    for (size_t i = 1; i < ScaleLabels.size(); ++i)
        delete ScaleLabels[i];
    ScaleLabels.resize(1);
    // Both ends carry a label, so five drawn divisions need six.
    ScaleLabelCount = Gauge->DrawnDivisions() + 1;
    for (int i = 1; i < ScaleLabelCount; ++i)
        ScaleLabels.push_back(NewScaleLabel(this, ScaleLabelTop));
}

QString TIxAnalogDisp::ScaleLabelText(double value) const
{
    std::string text;
    ValueToText(value, text);
    return QString::fromStdString(
        FormatDecimals(text, std::min(LabelDecimals, MaxLabelDecimals), false));
}

void TIxAnalogDisp::ShowScaleLabel(int index, const QString& text, int width, int x)
{
    QLabel* label = ScaleLabels[index];
    label->setText(text);
    label->setGeometry(x - width / 2, ScaleLabelTop, width, ScaleLabelHeight);
    // Placing goes on while the labels are switched off; this flag alone keeps them hidden.
    label->setVisible(ShowScaleLabels);
}

void TIxAnalogDisp::PlaceScaleLabels()
{
    if (ScaleLabelCount == 0)
        return;
    // A label skipped below for lack of room would otherwise stay visible from the previous
    // placement.
    for (QLabel* label : ScaleLabels)
        label->hide();

    // The tick positions of the scale control, in element coordinates.
    const int fw = FrameWidth;
    const int innerWidth = std::max(0, width() - 2 * fw);
    const int ax0 = TAnalogDisp::ScaleStart(innerWidth) + fw;
    const int span = TAnalogDisp::ScaleEnd(innerWidth) + fw - ax0;
    const int divisions = ScaleLabelCount - 1;
    const QFont font = ScaleLabels[0]->font();

    QString text = ScaleLabelText(Gauge->MinValue);
    int w = MeasureTextWidth(text, font);
    ShowScaleLabel(0, text, w, ax0);

    // Without divisions the loop below does not run; the 1 only avoids dividing by zero.
    const double step = (Gauge->MaxValue - Gauge->MinValue) / std::max(divisions, 1);
    double v = Gauge->MinValue;
    int lastX = ax0;
    int lastW = w;
    int lastShown = 0;
    int x = ax0;
    for (int i = 1; i <= divisions; ++i) {
        v += step;
        // Each position is computed from the whole span, so rounding does not add up: a span of
        // 100 in three parts gives 33, 66 and 100. The 64-bit product cannot overflow.
        x = ax0 + static_cast<int>(int64_t{i} * span / divisions);
        text = ScaleLabelText(v);
        w = MeasureTextWidth(text, font);
        // Labels are centred, so half of both widths plus 5 pixels must lie between the ticks: two
        // labels 30 wide need more than 35. Distances count from the last label shown, not the
        // last tick.
        if ((lastW + w + 10) / 2 < x - lastX) {
            ShowScaleLabel(i, text, w, x);
            lastX = x;
            lastW = w;
            lastShown = i;
        }
    }
    // The right end did not fit, but an inner label did: the end takes that label's place.
    if (lastShown != divisions && lastShown != 0) {
        // After the loop text, w and x still describe the right end. If only the left label was
        // shown, lastShown is 0 and it stays alone.
        ScaleLabels[lastShown]->hide();
        ShowScaleLabel(divisions, text, w, x);
    }
}

void TIxAnalogDisp::ShowSnapshot()
{
    // A result that is not a number leaves the needle where it was.
    if (!Shown.IsNumber)
        return;
    Gauge->SetNeedleValue(Shown.Value);
}

void TIxAnalogDisp::ResetValue()
{
    // "Werte löschen" may run while readers deliver.
    UnderDecoderLock([this] { Value = 0.0; });
    Refresh();
}

void TIxAnalogDisp::UpdateCaption()
{
    BuildCaption();
}

void TIxAnalogDisp::SourceChanged()
{
    BuildCaption();
}

void TIxAnalogDisp::SetUnitText(const std::string& unit)
{
    UnitText = CutText(unit, MaxUnitChars);
    BuildCaption();
    UpdateEditFrame();
}

void TIxAnalogDisp::SetShowUnit(bool show)
{
    ShowUnit = show;
    BuildCaption();
    UpdateEditFrame();
}

void TIxAnalogDisp::SetShowScaleLabels(bool show)
{
    ShowScaleLabels = show;
    RebuildScaleLabels();
    // Switching the row on or off changes the gauge's height, so the whole layout runs again, not
    // just the labels' visibility.
    BuildCaption();
    UpdateEditFrame();
}

void TIxAnalogDisp::SetLabelDecimals(int places)
{
    LabelDecimals = places;
    // BuildCaption reaches PlaceScaleLabels through LayoutGauge, which writes the texts anew and
    // decides again which of them fit.
    BuildCaption();
    UpdateEditFrame();
}

void TIxAnalogDisp::GaugeChanged()
{
    // The setters write the control's fields directly, so the repaint has to be requested here.
    Gauge->update();
    UpdateEditFrame();
}

void TIxAnalogDisp::SetMinValue(double value)
{
    Gauge->MinValue = value;
    // New limits change the label texts and their widths, so a different set of labels may fit.
    PlaceScaleLabels();
    GaugeChanged();
}

void TIxAnalogDisp::SetMaxValue(double value)
{
    Gauge->MaxValue = value;
    PlaceScaleLabels();
    GaugeChanged();
}

void TIxAnalogDisp::SetDivisions(int divisions)
{
    Gauge->Divisions = divisions;
    // The labels must match the new count before they are placed, since placing indexes them by
    // division.
    RebuildScaleLabels();
    PlaceScaleLabels();
    GaugeChanged();
}

void TIxAnalogDisp::SetSubDivisions(int divisions)
{
    // Sub-ticks carry no labels, so a repaint is enough; the same holds for the thickness and
    // colour setters below.
    Gauge->SubDivisions = divisions;
    GaugeChanged();
}

void TIxAnalogDisp::SetThickness(double width)
{
    Gauge->Thickness = width;
    GaugeChanged();
}

void TIxAnalogDisp::SetSubThickness(double width)
{
    Gauge->SubThickness = width;
    GaugeChanged();
}

void TIxAnalogDisp::SetNeedleColor(uint32_t color)
{
    Gauge->NeedleColor = color;
    GaugeChanged();
}

void TIxAnalogDisp::SetScaleColor(uint32_t color)
{
    Gauge->ScaleColor = color;
    GaugeChanged();
}

void TIxAnalogDisp::SetScaleBackColor(uint32_t color)
{
    Gauge->ScaleBackColor = color;
    GaugeChanged();
}

