#pragma once
// One run of the simulator as the command line asks: opens the transport, sends the signals,
// the replay or the flood, and ends cleanly on SIGINT or SIGTERM. Standard output carries
// what a script reads (the terminal's path, received commands, the flood's and the replay's
// report); standard error what a person reads (the start line, problems).
#include "sim/uSimOptions.h"

// The exit status: 0; ExitCannotRun after a one-line error on standard error; ExitNothingSent
// for a replay that sent no value, after a line saying why.
int RunSimulator(const TSimOptions& options);
