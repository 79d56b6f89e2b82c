/*
 * Shows the latest text from the device in a framed, centred label. The received text stands in
 * Text, guarded by the decoder lock; a refresh copies it, and the show step puts the copy on the
 * label in the GUI thread. A reset takes the same path with the placeholder as its text.
 */
#include "instruments/uIxRemoteLabel.h"

#include <QLabel>

#include "instruments/uFrameInset.h"
#include "widgets/uWidgetLook.h"

namespace {
constexpr int TextFontSize = 12;
const char* const EmptyText = "leer";
} // namespace

TIxRemoteLabel::TIxRemoteLabel(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    InputKind = 2;
    TypeName = "IxRemoteLabel";
    FileSet = ClassFileSet;
    resize(200, 50);

    BuildFrame(0xFFFFFF);

    ValueLabel = new QLabel(this);
    ValueLabel->setTextFormat(Qt::PlainText);
    ValueLabel->setAlignment(Qt::AlignCenter);
    ValueLabel->setWordWrap(true);
    ValueLabel->setGeometry(8, 8, width() - 16, height() - 16);
    ValueLabel->setText(QString::fromUtf8(EmptyText));
    QFont font = ValueLabel->font();
    font.setPointSize(TextFontSize);
    ValueLabel->setFont(font);

    // The label exists by now, because laying out the contents uses it without a null test.
    PartsBuilt();
    CreateEditFrame();
    Text = EmptyText;
    Refreshed = true;
    Refresh();
}

void TIxRemoteLabel::LayoutLabels()
{
    const int fw = FrameWidth;
    ValueLabel->setGeometry(fw, fw, InsetSize(width(), fw), InsetSize(height(), fw));
}

void TIxRemoteLabel::ShowSnapshot()
{
    // A numeric snapshot leaves the last text standing.
    if (!Shown.IsNumber)
        ValueLabel->setText(QString::fromStdString(Shown.Text));
}

void TIxRemoteLabel::ResetValue()
{
    // "Werte löschen" may run while readers deliver.
    UnderDecoderLock([this] { Text = EmptyText; });
    // Refresh follows after the lock has been released, since it takes the lock itself.
    Refresh();
}

TFontValue TIxRemoteLabel::GetFont() const
{
    return FontValueOf(ValueLabel);
}

void TIxRemoteLabel::SetFont(const TFontValue& font)
{
    ApplyFontValue(ValueLabel, font);
    UpdateEditFrame();
}

