#pragma once
// SIGINT and SIGTERM close the main window the normal way (its close handler disconnects, so
// every recorder writes what it holds and closes its file) and the program ends with status 0.
// A second such signal, or one that arrives after the message loop has ended, ends the program
// at once with status 128 + the signal number.
class QWidget;

// GUI thread, once, after the main window exists and before the message loop runs.
void InstallCloseSignals(QWidget* mainWindow);
