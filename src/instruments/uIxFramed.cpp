/*
 * Keeps the box behind a framed instrument in step with the element's size, colours and line
 * width. BuildFrame has to run before the colour accessors and SetFrameWidth, which use Frame
 * directly.
 */
#include "instruments/uIxFramed.h"

#include <algorithm>

#include "projects/uFileLoader.h"

void TIxFramed::BuildFrame(uint32_t backgroundColor, int width)
{
    FrameWidth = std::clamp(width, 0, MaxGeometry);
    Frame = new TShape(this);
    Frame->setGeometry(rect());
    Frame->BrushColor = backgroundColor;
    Frame->PenColor = DefaultFrameColor;
    Frame->PenJoin = Qt::MiterJoin;
    Frame->PenWidth = FrameWidth;
}

void TIxFramed::resizeEvent(QResizeEvent* event)
{
    TIxElement::resizeEvent(event);
    // A kind may resize itself in its constructor before the frame exists.
    if (Frame)
        Frame->setGeometry(rect());
    // LayoutContents places child widgets, so it has to wait for PartsBuilt.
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
    // A width of -3 becomes 0; the clamped value goes to both the pen and the layout.
    FrameWidth = std::clamp(width, 0, MaxGeometry);
    Frame->SetPenWidth(FrameWidth);
    if (Built)
        LayoutContents();
    UpdateEditFrame();
}
