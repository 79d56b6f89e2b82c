#pragma once
// An instrument drawn on a frame: a box with a background colour and a frame line of its own
// colour and width, behind the rest of the instrument. The kind creates the frame with its own
// colours and lays its contents out inside it (LayoutContents); the frame follows every resize,
// and the contents do once the kind has built them, as they do after a change of the width.
#include <cstdint>

#include "instruments/uIxControls.h"

class TIxFramed : public TIxElement {
    Q_OBJECT
public:
    explicit TIxFramed(QWidget* owner) : TIxElement(owner) {}

    TShape* Frame = nullptr; // created by the kind's constructor
    int FrameWidth = 6;

    // Accessors of the property rows and file entries. GUI thread.
    uint32_t GetBackgroundColor() const;
    void SetBackgroundColor(uint32_t color);
    uint32_t GetFrameColor() const;
    void SetFrameColor(uint32_t color);
    int GetFrameWidth() const { return FrameWidth; }
    void SetFrameWidth(int width);

protected:
    // Places the instrument's parts inside the frame. GUI thread.
    virtual void LayoutContents() = 0;
    // The kind's constructor calls it once the parts LayoutContents places exist.
    void PartsBuilt() { Built = true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Built = false;
};
