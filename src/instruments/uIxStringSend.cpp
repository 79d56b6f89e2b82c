/*
 * Builds and runs a text field with a send button. The button's click and the Enter key caught by
 * the event filter both end in SendClick, which puts the text on the output. Geometry has one
 * source, LayoutLabels: it works from the frame width, the caption height and the current size, so
 * whatever changes one of these has to run it again. UpdateCaption does so after setting the
 * caption height.
 */
#include "instruments/uIxStringSend.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "instruments/uIxOutput.h"
#include "instruments/uStretchPicture.h"
#include "widgets/uTextMeasure.h"
#include "widgets/uWidgetLook.h"

namespace {
constexpr uint32_t DarkAreaColor = 0x707070;
constexpr uint32_t GlyphTransparentColor = 0xDDDDDD;
constexpr int CaptionGap = 5; // between the caption line and the dark area

void SetBounds(QWidget* control, int left, int top, int width, int height)
{
    // Sizes computed from a very small instrument can turn negative; they become 0 here.
    control->setGeometry(left, top, std::max(0, width), std::max(0, height));
}
} // namespace

TIxStringSend::TIxStringSend(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    TypeName = "IxStringSend";
    InputKind = 3;
    FileSet = ClassFileSet;
    resize(200, 50);

    BuildFrame(0xFFFFFF);

    EditBack = new TShape(this);
    // These first bounds are provisional, as LayoutLabels at the end of the constructor replaces
    // them.
    SetBounds(EditBack, 6, 6, width() - 12, height() - 12);
    EditBack->BrushColor = DarkAreaColor;
    EditBack->PenColor = DarkAreaColor;

    SendPicture = QImage(QStringLiteral(":/ausgang4"));

    // The field comes before its button in the keyboard's Tab order: type, then Tab to send.
    TextEdit = new QLineEdit(this);
    SetBounds(TextEdit, 8, 8, width() - 16, height() - 16);
    TextEdit->setFrame(false);
    TextEdit->setFont(SheetFontInPoints(TextEdit));
    // Lets eventFilter see the field's key presses before the field does.
    TextEdit->installEventFilter(this);
    AddRunControl(TextEdit);

    SendButton = new QPushButton(this);
    SetBounds(SendButton, 8, 8, width() - 16, height() - 16);
    // The button overlaps the field by one pixel column, so it has to lie on top.
    SendButton->raise();
    AddRunControl(SendButton);
    connect(SendButton, &QPushButton::clicked, this, &TIxStringSend::SendClick);

    CaptionLabel = new QLabel(this);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CaptionLabel->setFont(SheetFontInPoints(CaptionLabel));
    CaptionLabel->hide();

    PartsBuilt();
    LayoutLabels();
    CreateEditFrame();
    Refreshed = false;
}

void TIxStringSend::LayoutLabels()
{
    const int f = FrameWidth;
    const int c = CaptionHeight;
    const int w = width();
    const int h = height();
    SetBounds(CaptionLabel, f + 6, f + 3, w - 2 * f - 6, c);
    // The gap is added only under a visible caption; without one the dark area starts right at the
    // frame.
    const int backTop = c > 0 ? f + c + CaptionGap : f;
    SetBounds(EditBack, f, backTop, w - 2 * f, h - backTop - f);
    const int backWidth = EditBack->width();
    const int backHeight = EditBack->height();
    SetBounds(TextEdit, f + 1, backTop + 1, backWidth - backHeight - 1, backHeight - 2);
    // The button is one pixel larger than the dark area on each side. With no frame and no caption
    // at 200 x 50, the field is 149 wide from x = 1, and the button is 52 square at x = 149, y =
    // -1.
    const int side = backHeight + 2;
    SetBounds(SendButton, TextEdit->width() + f, backTop - 1, side, side);
    ShowSendGlyph();
}

// The picture is scaled afresh from the original at every size, so it never blurs by repeated
// scaling.
void TIxStringSend::ShowSendGlyph()
{
    // Leaves two pixels around the picture on each side: a button of 52 gets a picture of 48.
    const int side = SendButton->width() - 4;
    const QPixmap glyph = StretchGlyph(SendPicture, side, GlyphTransparentColor);
    SendGlyph = glyph.toImage();
    SendButton->setIcon(glyph.isNull() ? QIcon() : QIcon(glyph));
    SendButton->setIconSize(QSize(std::max(0, side), std::max(0, side)));
}

void TIxStringSend::UpdateCaption()
{
    std::string text;
    if (ShowName && !ElemName.empty())
        text = ElemName + " ";
    if (ShowSource && !Source.empty())
        text += "=> " + Source;
    CaptionLabel->setText(QString::fromStdString(text));
    // The flags decide, not the text: with a flag set and an empty name or formula, the line still
    // takes up its height.
    if (ShowName || ShowSource) {
        CaptionHeight = MeasureTextHeight(CaptionLabel->font());
        CaptionLabel->show();
    } else {
        CaptionHeight = 0;
        CaptionLabel->hide();
    }
    LayoutLabels();
}

void TIxStringSend::SourceChanged()
{
    UpdateCaption();
}

void TIxStringSend::SendClick()
{
    Anim = StartSendAnimation(this);
    const std::string text = TextEdit->text().toStdString();
    // The leading S marks a string command, so the receiver can tell it from a number.
    if (!text.empty())
        SendOnOutput(*this, "S" + text);
}

bool TIxStringSend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TextEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendClick();
            // Reporting the key as handled keeps it from the field and from the widgets around it.
            return true;
        }
    }
    return TIxElement::eventFilter(watched, event);
}

TFontValue TIxStringSend::GetFont() const
{
    // The field itself holds the font; no second copy has to be kept in step.
    return FontValueOf(TextEdit);
}

void TIxStringSend::SetFont(const TFontValue& font)
{
    ApplyControlFont(TextEdit, font);
    UpdateEditFrame();
}

void TIxStringSend::SetEditColor(uint32_t color)
{
    // EditColor keeps clDefault itself rather than the colour it resolves to, so GetEditColor
    // still reports the default.
    EditColor = color;
    QPalette palette = TextEdit->palette();
    palette.setColor(QPalette::Base, color == clDefault ? QApplication::palette().color(QPalette::Base)
                                                        : ColorToQColor(color));
    TextEdit->setPalette(palette);
    UpdateEditFrame();
}

