#pragma once
// Small look helpers of the sheets: colours of the model (0x00BBGGRR) on widgets, and the
// fixed-width font of the console and terminal views.
#include <QColor>
#include <QFont>
#include <cstdint>

class QWidget;

QColor ToQColor(uint32_t bgr);
uint32_t FromQColor(const QColor& color);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, uint32_t bgr);
// The colour SetBackground gave the widget.
uint32_t BackgroundOf(const QWidget* widget);

// "Lucida Console" 17 pixels high, or the system's fixed-width font where it is missing.
QFont FixedViewFont();
