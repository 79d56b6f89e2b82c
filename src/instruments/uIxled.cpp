/*
 * Turns a stream of values into a lamp whose short blinks stay visible. SetValue, which may run
 * off the GUI thread, only records bits in Delivered and queues ApplyDelivered unless a call is
 * already pending. ApplyDelivered flips the lamp at most once per call and starts HoldTimer, whose
 * timeout calls it again to take what arrived during the hold.
 */
#include "instruments/uIxled.h"

#include <QLabel>
#include <algorithm>

#include "instruments/uFrameInset.h"
#include "instruments/uIxOutput.h"
#include "widgets/uWidgetLook.h"

namespace {
constexpr uint32_t CaptionColor = 0x808080;
constexpr double DarkFactor = 0.1;

uint32_t DimByte(uint32_t color, int shift, double factor)
{
    const auto byte = static_cast<double>((color >> shift) & 0xFF);
    // Truncation keeps the product within its byte, so nothing spills into the neighbouring
    // colour: 0xF1 is 241, times 0.1 gives 24, or 0x18.
    return static_cast<uint32_t>(byte * factor) << shift;
}
} // namespace

uint32_t DimColor(uint32_t color, double factor)
{
    // Written as a negation so that a NaN factor also returns the colour unchanged.
    if (!(factor >= 0.0 && factor < 1.0))
        return color;
    return DimByte(color, 0, factor) | DimByte(color, 8, factor) | DimByte(color, 16, factor);
}

TIxled::TIxled(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    InputKind = 1;
    TypeName = "IxLed";
    FileSet = ClassFileSet;
    resize(50, 50);

    LedColor = 0x07F113;
    DarkColor = DimColor(LedColor, DarkFactor);
    BuildFrame(DarkColor);

    CaptionLabel = new QLabel(this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setAlignment(Qt::AlignCenter);
    // The sheet's font, held in points as the other kinds hold it (the sheet gives it in pixels).
    CaptionLabel->setFont(SheetFontInPoints(CaptionLabel));
    TFontValue font = FontValueOf(CaptionLabel);
    font.Color = CaptionColor;
    ApplyFontValue(CaptionLabel, font);
    PartsBuilt();
    LayoutLabels();

    HoldTimer.setSingleShot(true);
    HoldTimer.setTimerType(Qt::PreciseTimer);
    HoldTimer.setInterval(LampFrameMs);
    connect(&HoldTimer, &QTimer::timeout, this, &TIxled::ApplyDelivered);

    CreateEditFrame();
    Refreshed = false;
}

void TIxled::LayoutLabels()
{
    const int fw = FrameWidth;
    CaptionLabel->setGeometry(fw, fw, InsetSize(width(), fw), InsetSize(height(), fw));
}

void TIxled::SetValue(double value)
{
    TIxElementBase::SetValue(value);
    const unsigned state = value >= 0.5 ? LatestLit | SeenLit : SeenDark; // NaN: dark
    unsigned delivered = Delivered.load();
    // Replaces LatestLit but keeps the seen bits of earlier values. A failed exchange reloads
    // delivered, so the next try starts from the current bits.
    while (!Delivered.compare_exchange_weak(delivered, (delivered & (SeenLit | SeenDark)) | state)) {
    }
    // At most one call waits in the GUI thread's queue, whatever the rate of values.
    if (!UpdatePosted.exchange(true))
        QMetaObject::invokeMethod(this, &TIxled::ApplyDelivered, Qt::QueuedConnection);
}

void TIxled::ApplyDelivered()
{
    if (HoldTimer.isActive())
        return; // the end of the hold takes what came meanwhile
    // Cleared before the bits are taken: in the other order, a value arriving between the two
    // steps would queue no call and its state would stay unshown until a later value.
    UpdatePosted = false; // a value from now on asks again
    const unsigned taken = Delivered.fetch_and(LatestLit);
    const bool latestLit = (taken & LatestLit) != 0;
    const bool otherCame = (taken & (LampLit ? SeenDark : SeenLit)) != 0;
    if (!otherCame && latestLit == LampLit)
        return;
    // Values 1 and then 0 arriving while dark set both seen bits: the lamp lights here, and after
    // the hold the clear LatestLit turns it dark again.
    ShowLamp(!LampLit);
    HoldTimer.start();
}

void TIxled::ShowLamp(bool lit)
{
    LampLit = lit;
    Frame->SetBrushColor(lit ? LedColor : DarkColor);
}

void TIxled::UpdateCaption()
{
    std::string text;
    if (ShowName && ShowSource)
        text = ElemName + "=" + Source;
    else if (ShowName)
        text = ElemName;
    else if (ShowSource)
        text = "=" + Source;
    CaptionLabel->setText(QString::fromStdString(text));
}

void TIxled::SourceChanged()
{
    UpdateCaption();
}

void TIxled::SetLedColor(uint32_t color)
{
    LedColor = color;
    DarkColor = DimColor(color, DarkFactor);
    ShowLamp(LampLit);
    UpdateEditFrame();
}

TFontValue TIxled::GetFont() const
{
    return FontValueOf(CaptionLabel);
}

void TIxled::SetFont(const TFontValue& font)
{
    ApplyFontValue(CaptionLabel, font);
    UpdateEditFrame();
}
