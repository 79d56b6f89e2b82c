#include "instruments/uIxButton.h"

#include <QEvent>
#include <QPushButton>
#include <algorithm>

#include "instruments/uIxOutput.h"
#include "widgets/uHeldKey.h"
#include "widgets/uWidgetLook.h"

namespace {
// A caption shows every character as typed: "&" marks no shortcut.
QString CaptionText(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

TIxButton::TIxButton(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    TypeName = "IxButton";
    InputKind = 3;
    FileSet = ClassFileSet;
    resize(100, 50);

    BuildFrame(0x707070);

    PushButton = new QPushButton(QStringLiteral("Start"), this);
    PushButton->setFont(SheetFontInPoints(PushButton));
    PushButton->raise();
    PushButton->installEventFilter(this);
    // A held Space is one press, however the windowing system reports its repeats; installed
    // after the button's own filter, it sees a held-back release go out before a focus loss.
    new THeldKey(PushButton);
    AddRunControl(PushButton);
    connect(PushButton, &QPushButton::clicked, this, &TIxButton::B1MouseClick);
    connect(PushButton, &QPushButton::pressed, this, &TIxButton::B1MouseDown);
    connect(PushButton, &QPushButton::released, this, &TIxButton::B1MouseUp);
    PartsBuilt();
    LayoutLabels();

    CreateEditFrame();
    Refreshed = false;
}

void TIxButton::LayoutLabels()
{
    const int fw = FrameWidth;
    PushButton->setGeometry(fw - 1, fw - 1, std::max(0, width() - 2 * fw + 2),
                            std::max(0, height() - 2 * fw + 2));
}

void TIxButton::UpdateCaption()
{
    std::string caption;
    if (ShowName && ShowSource)
        caption = ElemName + " =" + Source;
    else if (ShowName)
        caption = ElemName;
    else if (ShowSource)
        caption = "=" + Source;
    PushButton->setText(CaptionText(caption));
}

void TIxButton::SourceChanged()
{
    UpdateCaption();
}

void TIxButton::B1MouseClick()
{
    if (!DoubleNotify)
        SendEvent("F1");
}

void TIxButton::B1MouseDown()
{
    if (!DoubleNotify)
        return;
    Held = true;
    SendEvent("F1");
}

void TIxButton::B1MouseUp()
{
    if (!DoubleNotify)
        return;
    Held = false;
    SendEvent("F0");
}

void TIxButton::SendEvent(const char* typeAndPayload)
{
    Anim = StartSendAnimation(this);
    SendOnOutput(*this, typeAndPayload);
}

// A button held down that loses its release comes up as if released, so the device is never
// left with the signal on.
void TIxButton::LetGo()
{
    if (!Held)
        return;
    PushButton->setDown(false);
    B1MouseUp();
}

bool TIxButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PushButton && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        LetGo();
    return TIxElement::eventFilter(watched, event);
}

void TIxButton::ConnectionEnding()
{
    LetGo();
}

void TIxButton::SetDoubleNotify(bool on)
{
    DoubleNotify = on;
    UpdateEditFrame();
}

TFontValue TIxButton::GetFont() const
{
    return FontValueOf(PushButton);
}

void TIxButton::SetFont(const TFontValue& font)
{
    ApplyControlFont(PushButton, font);
    UpdateEditFrame();
}

