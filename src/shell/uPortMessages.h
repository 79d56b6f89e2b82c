#pragma once
// The interfaces' messages to the user as modal message boxes. The reader threads only hand
// the text over; the box opens on the GUI thread, and the interfaces layer needs no widget.
#include <functional>
#include <string>

// A TMessagePresenter (uComPort) for the serial reader's "LastError:" messages: shows the text
// in a modal box on the GUI thread and calls closed when the user dismissed it (at once when
// there is no application object). Any thread; returns at once.
void ShowPortMessageBox(const std::string& text, std::function<void()> closed);
