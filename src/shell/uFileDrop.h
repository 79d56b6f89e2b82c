#pragma once
// What a drag brings to the main window: a project file to open, or nothing the window takes.
// GUI thread.
#include <QString>

class QMimeData;

// The full name of the project file that a drag brings: exactly one local item, a readable file
// whose name ends in ".orvp" (in any case). Empty for anything else: another kind of file, a
// folder, several items, a remote address or no file at all.
QString DroppedProjectFile(const QMimeData* data);
