#pragma once
// What the sending instruments (push button, string send) share: the command they send on their
// output channel, the send animation, and the font of their controls.
#include <QFont>
#include <string_view>

#include "common/uFontValue.h"

class QWidget;
class TAnim;
class TIxElementBase;

// Sends "#" + the element's output channel + typeAndPayload + ";" when the channel table is
// connected and the element has an output channel: the first channel of its formula as the last
// dependency build compiled it, written in decimal ("#007" sends on "7"). Otherwise nothing is
// sent and nothing is reported. Returns whether the command went out. GUI thread.
bool SendOnOutput(const TIxElementBase& element, std::string_view typeAndPayload);

// Starts the send animation on the instrument: a bar 6 pixels high across its width. The
// animation frees itself. GUI thread.
TAnim* StartSendAnimation(QWidget* instrument);

// The font a sending instrument's control starts with: the sheet's, sized in points, so that the
// size a project file keeps brings back the same size. GUI thread.
QFont SheetFontInPoints(const QWidget* control);

// The font value on a button or text field, its colour on the control's text. GUI thread.
void ApplyControlFont(QWidget* control, const TFontValue& font);
