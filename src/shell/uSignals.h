#pragma once
// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the program the normal way, whenever they
// arrive: a modal box closes, loading a project stops, and the main window closes (its close
// handler disconnects, so every recorder writes what it holds and closes its file; lines that
// find no room within two seconds are counted on standard error); the program ends with status
// 0, or 1 when recorded lines were given up. A second such signal, or one that arrives after
// the message loop has ended, ends the program at once with status 128 + the signal number; so
// does the first one when the program has not ended within a grace period of some seconds (a
// system call that never returns).

// Main thread, first thing in the program: from here on a signal is remembered (and asked for
// by the loader) even while nothing runs the event loop. SIGXFSZ is ignored from here on: a
// file at its size limit is a write error, not the end.
void CatchCloseSignals();
// GUI thread, once the application object exists: the first signal is acted on as soon as an
// event loop runs, the main one or a modal box's.
void InstallCloseSignals();
// True once the first signal arrived. Any thread.
bool CloseRequested();
// GUI thread, after the main loop ended (or was skipped): a signal now ends the program at once.
void EndCloseSignals();
