#pragma once
// The box of a playback interface: "Wiedergabe" over the file's name, the speed and what the
// playback tells ("Wiedergabe beendet", lines skipped).
#include "interfaces/uPortBox.h"

class TPBPlayback : public TPortBox {
public:
    explicit TPBPlayback(QWidget* owner) : TPortBox(owner) {}
    void UpdateText() override; // FILE | SPEED | NOTE
};
