#pragma once
// SIGINT and SIGTERM end the program the normal way, whenever they arrive: a modal box closes,
// loading a project stops, and the main window closes (its close handler disconnects, so every
// recorder writes what it holds and closes its file); the program ends with status 0. A second
// such signal, or one that arrives after the message loop has ended, ends the program at once
// with status 128 + the signal number.

// Main thread, first thing in the program: from here on a signal is remembered (and asked for
// by the loader) even while nothing runs the event loop.
void CatchCloseSignals();
// GUI thread, once the application object exists: the first signal is acted on as soon as an
// event loop runs, the main one or a modal box's.
void InstallCloseSignals();
// True once the first signal arrived. Any thread.
bool CloseRequested();
// GUI thread, after the main loop ended (or was skipped): a signal now ends the program at once.
void EndCloseSignals();
