#pragma once
// For start-up measurements: with ORVENTO_FIRST_FRAME set in the environment, the program
// writes the line "orvento: first frame" to stderr once the main window has been painted for
// the first time. Without it, nothing is installed. GUI thread.
class QWidget;

void ReportFirstFrameIfAsked(QWidget& window);
