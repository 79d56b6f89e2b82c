#pragma once
// The look the console and terminal views share: their fixed-width font and the colour rule
// of their pages' status frames.
#include <QFont>
#include <cstdint>

// "Lucida Console" 17 pixels high; where it is missing, the first installed monospaced family
// that draws every character equally wide (DejaVu Sans Mono, Liberation Mono), last the
// system's fixed-width font.
QFont FixedViewFont();

// Status frame colours of the console and terminal pages (0x00BBGGRR).
constexpr uint32_t StatusConnectedColor = 0x0000FF00;
constexpr uint32_t StatusActiveColor = 0x0000FFFF;
constexpr uint32_t StatusOffColor = 0x00828282;

// The status frame of a view that is switched on or off: green while on and the channel table
// (Terminal) is connected, yellow while on, grey while off. GUI thread.
uint32_t ViewStatusColor(bool active);
