#pragma once
// The start-up routine: creates the program's long-lived objects once, in a fixed order, and
// ends on the edit sheet. ShutDown undoes it, so a test can start a fresh program each time.

// Needs MainForm. GUI thread.
void StartUp();
// Runs once, when the event loop is back after the main window's first frame: builds what
// that frame does not show (CompleteStartUp, the window icon). The edit frames take their
// pictures when they are painted, so there is no second pass over them.
void SecondInit();
// The sheets the first frame does not show: the interface sheet (with the boxes of the
// interfaces made so far), the terminal and console sheets with Term and Cons, and their
// connection to the channel table and the interfaces. Once; also run by whatever needs them
// before SecondInit (showing one of them, connecting). GUI thread.
void CompleteStartUp();
// Destroys everything StartUp created and MainForm, and resets the globals. GUI thread.
void ShutDown();

// True once SecondInit has run.
extern bool SecondInitDone;
