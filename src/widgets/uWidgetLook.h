#pragma once
// Colours are 0x00BBGGRR values in the model and the project file; widgets get QColors.
// These two functions are the only place where one becomes the other.
#include <QColor>
#include <cstdint>

// clDefault (the platform's default text colour) becomes black; other values use their
// low 24 bits.
QColor ColorToQColor(uint32_t color);
uint32_t QColorToColor(const QColor& color);
