#pragma once
// The failures the user is shown without a modal box: a connect that failed, a recorder that
// cannot write its file. Every source (an interface, a recorder) has at most one current
// reason; it reports a new one when something fails and withdraws it when the thing works
// again or the source goes away. Views watch the list and show it.
#include <functional>
#include <string>
#include <vector>

struct TFailure {
    const void* Source; // the interface or instrument that failed; not owned
    std::string Text;   // who failed and why, e.g. "Port /dev/ttyUSB0: Permission denied"
};

class TFailureList {
public:
    // Sets the source's reason; an empty text withdraws it. Watchers hear of every change.
    // GUI thread.
    static void Report(const void* source, std::string text);
    static void Withdraw(const void* source) { Report(source, std::string()); }
    // The reason of the source, empty when it has none. GUI thread.
    static std::string ReasonOf(const void* source);
    // All current failures in the order they were first reported. GUI thread.
    static const std::vector<TFailure>& Current();

    // A watcher is called after every change; Watch returns the id that Unwatch takes.
    // GUI thread.
    static int Watch(std::function<void()> changed);
    static void Unwatch(int id);
};
