#pragma once
// Text measuring for the instruments' layouts: the width of a text and the height of a line in
// a font, all measured on one off-screen canvas shared by every caller, so that every
// instrument measures alike whatever screen it is on. GUI thread.
#include <QFont>
#include <QString>

class QImage;

// Width in pixels of text drawn in font.
int MeasureTextWidth(const QString& text, const QFont& font);
// Height in pixels of "Qg" drawn in font.
int MeasureTextHeight(const QFont& font);
// The shared canvas, for measuring more than the two above (an elided text). Created on first
// use, after the application object exists.
const QImage& MeasureCanvas();
