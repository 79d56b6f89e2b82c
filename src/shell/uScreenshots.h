#pragma once
// Drives the started program through a few states and saves a picture of the main window for
// each into a folder: right after start, the run sheet showing a received value, and the edit
// sheet with two marked instruments.
#include <QString>

// GUI thread, after StartUp and with the main window shown. False if a picture could not be
// written.
bool TakeScreenshots(const QString& folder);
