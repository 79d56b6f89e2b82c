// orvento-sim: a device for Orvento without hardware. See SimUsageText (--help).
#include <cstdio>
#include <string>
#include <vector>

#include "sim/uSimOptions.h"
#include "sim/uSimRun.h"

// The exit status is 0 for help and version, ExitBadUsage for options that could not be used, and
// otherwise whatever RunSimulator returns. Requested text goes to stdout, the error to stderr,
// which keeps piped output free of it.
int main(int argc, char** argv)
{
    const TSimOptions options = ParseSimOptions(std::vector<std::string>(argv, argv + argc));
    switch (options.Action) {
    case TSimAction::ShowHelp:
        std::fputs(SimUsageText().c_str(), stdout);
        return 0;
    case TSimAction::ShowVersion:
        std::fputs(SimVersionText().c_str(), stdout);
        return 0;
    case TSimAction::Fail:
        std::fprintf(stderr, "orvento-sim: %s (see orvento-sim --help)\n", options.Error.c_str());
        return ExitBadUsage;
    case TSimAction::Run:
        break;
    }
    return RunSimulator(options);
}
