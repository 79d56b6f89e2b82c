#pragma once
// How the model's values look on a widget. Colours are 0x00BBGGRR values in the model and the
// project file, fonts are TFontValue structs; widgets get QColors, palettes and QFonts. These
// functions are the only place where one becomes the other. GUI thread.
#include <QColor>
#include <cstdint>

#include "common/uFontValue.h"

class QWidget;

// clDefault (the platform's default text colour) becomes black; other values use their
// low 24 bits.
QColor ColorToQColor(uint32_t color);
uint32_t QColorToColor(const QColor& color);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, uint32_t color);
// The colour SetBackground gave the widget.
uint32_t BackgroundOf(const QWidget* widget);

// Font value <-> widget font and text colour (the colour lives in the widget's palette).
TFontValue FontValueOf(const QWidget* widget);
void ApplyFontValue(QWidget* widget, const TFontValue& font);
