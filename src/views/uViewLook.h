#pragma once
// Small look helpers of the sheets: colours of the model (0x00BBGGRR) on widgets, and the
// fixed-width font of the console and terminal views.
#include <QFont>

#include "instruments/uColors.h"
#include <cstdint>

class QWidget;

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, uint32_t bgr);
// The colour SetBackground gave the widget.
uint32_t BackgroundOf(const QWidget* widget);

// "Lucida Console" 17 pixels high, or the system's fixed-width font where it is missing.
QFont FixedViewFont();
