#include "instruments/uIxFramed.h"

void TIxFramed::resizeEvent(QResizeEvent* event)
{
    TIxElement::resizeEvent(event);
    if (Frame)
        Frame->setGeometry(rect());
    if (Built)
        LayoutContents();
}

uint32_t TIxFramed::GetBackgroundColor() const
{
    return Frame->BrushColor;
}

void TIxFramed::SetBackgroundColor(uint32_t color)
{
    Frame->SetBrushColor(color);
    UpdateEditFrame();
}

uint32_t TIxFramed::GetFrameColor() const
{
    return Frame->PenColor;
}

void TIxFramed::SetFrameColor(uint32_t color)
{
    Frame->SetPenColor(color);
    UpdateEditFrame();
}

void TIxFramed::SetFrameWidth(int width)
{
    FrameWidth = width;
    Frame->SetPenWidth(width);
    LayoutContents();
    UpdateEditFrame();
}
