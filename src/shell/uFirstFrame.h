#pragma once
// The moment the main window has been painted for the first time: the start-up routine leaves
// what the first frame does not show until then (AfterFirstFrame). For start-up measurements,
// with ORVENTO_FIRST_FRAME set in the environment, the program writes the line
// "orvento: first frame" to stderr once the window has been painted for the first time, and
// answers every line it reads on its standard input with "orvento: answered" on stderr, from
// the same event loop that handles the user's input (ReportFirstFrameIfAsked). GUI thread.
#include <functional>

class QWidget;

// Runs done once, when the event loop is back after the window's first paint; for a window
// that is not shown when the event loop first runs, at that moment. Replaces an earlier call.
void AfterFirstFrame(QWidget& window, std::function<void()> done);

void ReportFirstFrameIfAsked(QWidget& window);
