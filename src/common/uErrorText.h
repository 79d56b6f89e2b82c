#pragma once
// The reason behind a failed system call, for the German messages of the program: the
// errors a user meets with ports, sockets and files read in German, any other keeps the
// system's own text after a German lead. Used by the interfaces, the file recorder and
// whatever else shows a system error.
#include <string>

// The text for an errno code, e.g. "Zugriff verweigert" for EACCES or
// "Systemfehler 95: Operation not supported" for one without a German text. Any thread.
std::string SystemErrorText(int code);
