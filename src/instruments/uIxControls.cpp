#include "instruments/uIxControls.h"

#include <QApplication>
#include <QPainter>
#include <QVariant>

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uColors.h"

QWidget* InstrumentSheet = nullptr;

TIxElement::TIxElement(QWidget* owner)
    : QFrame(owner)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette green = palette();
    green.setColor(QPalette::Window, ColorToQColor(0x008000));
    setPalette(green);
    setGeometry(0, 0, 0, 0);
}

TIxElement::~TIxElement()
{
    // No refresh pass or decoded command may reach the element while its parts go.
    Detach();
    if (CurrentElement == this)
        CurrentElement = nullptr;
    delete EditComp;
    EditComp = nullptr;
}

void TIxElement::CreateEditFrame()
{
    if (!EditComp)
        EditComp = new TEditComp(this);
}

void TIxElement::FitEditFrame()
{
    if (EditComp)
        Refit(EditComp);
}

void TIxElement::GeometryChanged()
{
    UpdateEditFrame();
    if (InEditMode())
        RefitMarks();
}

void TIxElement::SetLeft(int value)
{
    if (value > MaxGeometry)
        return;
    move(value, y());
    GeometryChanged();
}

void TIxElement::SetTop(int value)
{
    if (value > MaxGeometry)
        return;
    move(x(), value);
    GeometryChanged();
}

void TIxElement::SetWidth(int value)
{
    if (value > MaxGeometry)
        return;
    resize(value, height());
    GeometryChanged();
}

void TIxElement::SetHeight(int value)
{
    if (value > MaxGeometry)
        return;
    resize(width(), value);
    GeometryChanged();
}

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

void TShape::SetBrushColor(uint32_t color)
{
    BrushColor = color;
    update();
}

void TShape::SetPenColor(uint32_t color)
{
    PenColor = color;
    update();
}

void TShape::SetPenWidth(int width)
{
    PenWidth = width;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int penWidth = PenWidth > 0 ? PenWidth : 1;
    QPen pen(ColorToQColor(PenColor), penWidth, Qt::SolidLine, Qt::SquareCap, PenJoin);
    painter.setPen(pen);
    painter.setBrush(ColorToQColor(BrushColor));
    // The pen is centred on the outline; inset by half its width so it stays inside.
    const qreal half = penWidth / 2.0;
    painter.drawRect(QRectF(half, half, width() - penWidth, height() - penWidth));
}

namespace {
const char* const FontColorProperty = "orventoFontColor";
}

TFontValue FontValueOf(const QWidget* widget)
{
    const QFont font = widget->font();
    TFontValue value;
    value.Name = font.family().toStdString();
    value.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    const QVariant color = widget->property(FontColorProperty);
    value.Color = color.isValid() ? color.toUInt() : clDefault;
    value.Bold = font.bold();
    value.Italic = font.italic();
    value.StrikeOut = font.strikeOut();
    value.Underline = font.underline();
    return value;
}

void ApplyFontValue(QWidget* widget, const TFontValue& value)
{
    QFont font = widget->font();
    if (value.Name == "default" || value.Name.empty())
        font.setFamily(QApplication::font().family());
    else
        font.setFamily(QString::fromStdString(value.Name));
    font.setPointSize(value.Size > 0 ? value.Size : QApplication::font().pointSize());
    font.setBold(value.Bold);
    font.setItalic(value.Italic);
    font.setStrikeOut(value.StrikeOut);
    font.setUnderline(value.Underline);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(value.Color));
    widget->setPalette(palette);
    widget->setProperty(FontColorProperty, QVariant::fromValue(value.Color));
}
