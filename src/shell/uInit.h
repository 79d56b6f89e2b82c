#pragma once
// The start-up routine: creates the program's long-lived objects once, in a fixed order, and
// ends on the edit sheet. ShutDown undoes it, so a test can start a fresh program each time.

// Needs MainForm. GUI thread.
void StartUp();
// Runs once at the first idle moment after start-up: re-fits the edit frames to the
// instruments as they were first painted.
void SecondInit();
// Destroys everything StartUp created and MainForm, and resets the globals. GUI thread.
void ShutDown();

// True once SecondInit has run.
extern bool SecondInitDone;
