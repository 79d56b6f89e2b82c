/*
 * Turns the copied value into text and fits it beside the caption. ShowSnapshot builds ValueText
 * and UpdateCaption builds CaptionText; both hand over to LayoutLabels, which decides what the
 * labels show. The full texts are kept, so a box made wider again gets back its whole caption or
 * number. Setters that affect the number or its unit go through Refresh, while SetFont only needs
 * a new layout.
 */
#include "instruments/uIxNumericDisp.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <algorithm>

#include "common/uConvert.h"
#include "instruments/uNumberText.h"
#include "protocol/uTerminal.h"
#include "widgets/uTextMeasure.h"

namespace {
constexpr int LabelFontSize = 16;
constexpr size_t MaxUnitChars = 10;
constexpr int MaxShownDecimals = 255;

QLabel* NewLabel(QWidget* parent, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Provisional: LayoutLabels sets the geometry of both labels anew.
    label->setGeometry(8, 8, parent->width() - 16, parent->height() - 16);
    QFont font = label->font();
    font.setPointSize(LabelFontSize);
    label->setFont(font);
    return label;
}
} // namespace

TIxNumericDisp::TIxNumericDisp(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    InputKind = 1;
    TypeName = "IxNumericDisp";
    FileSet = ClassFileSet;
    resize(200, 50);
    Decimals = 2;

    // After the resize, because the frame takes the element's size, and before the labels, so that
    // it lies behind them.
    BuildFrame(0xFFFFFF);

    ValueLabel = NewLabel(this, Qt::AlignRight);
    CaptionLabel = NewLabel(this, Qt::AlignLeft);
    PartsBuilt();
    LayoutLabels();

    Value = 0.0;
    ValueIsNumber = true;
    Refreshed = true;
    Refresh();

    // After the refresh: the edit frame's picture of a new display shows its "0".
    CreateEditFrame();
}

void TIxNumericDisp::LayoutLabels()
{
    const int fw = FrameWidth;
    // With a width of 200 and a frame of 6, 188 remain. A caption of 100 and a value of 120 do not
    // fit, so the caption is cut to at most 68 and the value starts at 74 if the caption fills
    // that room. A frame wider than the box gives 0, not a negative size.
    const int innerWidth = std::max(0, width() - 2 * fw);
    const int innerHeight = std::max(0, height() - 2 * fw);
    const int valueWidth = MeasureTextWidth(ValueText, ValueLabel->font());
    QString caption = CaptionText;
    int captionWidth = MeasureTextWidth(caption, CaptionLabel->font());
    if (captionWidth + valueWidth > innerWidth) {
        // A reader must never take a shortened number for the value: the caption gives way.
        const int room = std::max(0, innerWidth - valueWidth);
        caption = QFontMetrics(CaptionLabel->font(), &MeasureCanvas())
                      .elidedText(CaptionText, Qt::ElideRight, room);
        // Capped at the room left, so the caption can't take width that the number needs.
        captionWidth = std::min(room, MeasureTextWidth(caption, CaptionLabel->font()));
    }
    CaptionLabel->setText(caption);
    ValueLabel->setText(valueWidth > innerWidth ? OverflowMark : ValueText);
    CaptionLabel->setGeometry(fw, fw, captionWidth, innerHeight);
    ValueLabel->setGeometry(fw + captionWidth, fw, std::max(0, innerWidth - captionWidth), innerHeight);
}

void TIxNumericDisp::ShowSnapshot()
{
    // Without a number to show, the previous text stays in place.
    if (!Shown.IsNumber)
        return;
    std::string text;
    if (!ValueToText(Shown.Value, text))
        return;
    // More places than a double can fill only pad zeros; the cap keeps an absurd setting
    // from building a text of gigabytes.
    std::string shown = FormatDecimals(text, std::min(Decimals, MaxShownDecimals), FixedDecimals);
    // The unit becomes part of ValueText, so it counts towards the width and gives way to
    // OverflowMark together with the number.
    if (ShowUnit)
        shown += UnitText;
    ValueText = QString::fromStdString(shown);
    LayoutLabels();
}

void TIxNumericDisp::ResetValue()
{
    // "Werte löschen" may run while readers deliver; the value is written like a delivery.
    if (Terminal) {
        // The lock covers only the write and is released before Refresh. Without a Terminal the
        // value is written without it.
        TDecoderLock lock(this);
        Value = 0.0;
    } else {
        Value = 0.0;
    }
    Refresh();
}

void TIxNumericDisp::UpdateCaption()
{
    std::string text;
    // With the name "U", the source "#5" and both flags set, the caption is "U=#5=".
    if (ShowName && !ElemName.empty())
        text = ElemName + "=";
    if (ShowSource && !Source.empty())
        text += Source + "=";
    CaptionText = QString::fromStdString(text);
    LayoutLabels();
}

void TIxNumericDisp::SourceChanged()
{
    UpdateCaption();
}

void TIxNumericDisp::SetUnitText(const std::string& unit)
{
    UnitText = CutText(unit, MaxUnitChars);
    Refresh();
    UpdateEditFrame();
}

void TIxNumericDisp::SetShowUnit(bool show)
{
    ShowUnit = show;
    Refresh();
    UpdateEditFrame();
}

void TIxNumericDisp::SetDecimals(int places)
{
    // Stored as given; the cap applies only when the text is built, so 300 stays 300 here but
    // shows at most 255 places.
    Decimals = places;
    SetValue(Value); // a text delivery had cleared ValueIsNumber
    Refresh();
    UpdateEditFrame();
}

void TIxNumericDisp::SetFixedDecimals(bool fixed)
{
    FixedDecimals = fixed;
    Refresh();
    UpdateEditFrame();
}

TFontValue TIxNumericDisp::GetFont() const
{
    return FontValueOf(ValueLabel);
}

void TIxNumericDisp::SetFont(const TFontValue& font)
{
    // GetFont reads the value label alone, so both labels must get the same font. New text widths
    // then call for a new layout.
    ApplyFontValue(ValueLabel, font);
    ApplyFontValue(CaptionLabel, font);
    LayoutLabels();
    UpdateEditFrame();
}

