#pragma once
// The pictures of the newcomer's guide (docs/guide.md), taken by the screenshot run after its
// other pictures: the pages at a glance with numbered notes, a serial interface with the port
// it proposes, a connect that failed, the property panel of a numeric display, a formula the
// panel marks as wrong, a push button, the file recorder and the table recorder. Each goes
// into the sub-folder "guide" of the screenshot folder under the name the guide shows it by;
// scripts/screenshots.sh copies them to docs/guide.
#include <QString>

// The sub-folder of the screenshot folder that takes the guide's pictures.
inline constexpr const char* GuideShotFolder = "guide";

// GUI thread, after StartUp and with the main window shown. Starts a new project for the
// guide's panel (nobody is asked). False if a picture could not be written.
bool TakeGuideScreenshots(const QString& folder);
