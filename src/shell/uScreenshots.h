#pragma once
// Drives the started program through a few states and saves a picture of the main window for
// each into a folder: right after start, the run sheet showing a received value, the edit
// sheet with two marked instruments, the run sheet with the display instruments fed by the
// device, the run sheet while a string send and a push button show their send animation, the
// recording charts, the interface page, and the terminal showing received bytes in hex.
#include <QString>

// GUI thread, after StartUp and with the main window shown. False if a picture could not be
// written.
bool TakeScreenshots(const QString& folder);
// With a project named on the command line, before the others: lets it run for the given time
// (values arriving from a connected device), saves one picture of its run sheet as NAME.png and
// goes back to the sheet that was shown.
bool TakeProjectScreenshot(const QString& folder, const QString& name, int milliseconds);
