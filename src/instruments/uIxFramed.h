#pragma once
// An instrument drawn on a frame: a box with a background colour and a frame line of its own
// colour and width, behind the rest of the instrument. The kind has the frame built with its
// background colour (BuildFrame) and lays its contents out inside it (LayoutContents); the frame
// follows every resize, and the contents do once the kind has built them, as they do after a
// change of the width.
#include <cstdint>

#include "instruments/uIxControls.h"

class TIxFramed : public TIxElement {
    Q_OBJECT
public:
    explicit TIxFramed(QWidget* owner) : TIxElement(owner) {}

    static constexpr uint32_t DefaultFrameColor = 0xC0C0C0;
    static constexpr int DefaultFrameWidth = 6;

    TShape* Frame = nullptr; // built by BuildFrame, the element's lowest child
    int FrameWidth = DefaultFrameWidth; // 0 ... MaxGeometry

    // Accessors of the property rows and file entries. GUI thread.
    uint32_t GetBackgroundColor() const;
    // Virtual for kinds whose contents show the background colour as well.
    virtual void SetBackgroundColor(uint32_t color);
    uint32_t GetFrameColor() const;
    void SetFrameColor(uint32_t color);
    int GetFrameWidth() const { return FrameWidth; }
    // Kept between 0 and MaxGeometry, as sizes are: a wider frame only hides the contents, and
    // every layout computes with it without overflowing.
    void SetFrameWidth(int width);

protected:
    // The frame over the whole element, with mitred corners, the default frame colour and the
    // given background colour and line width. The kind's constructor calls it once it has its
    // size and before it creates the other children, so the frame lies behind them.
    void BuildFrame(uint32_t backgroundColor, int width = DefaultFrameWidth);
    // Places the instrument's parts inside the frame. GUI thread.
    virtual void LayoutContents() = 0;
    // The kind's constructor calls it once the parts LayoutContents places exist.
    void PartsBuilt() { Built = true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Built = false;
};
