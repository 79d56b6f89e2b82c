/*
 * Keeps one shared list of current failures, keyed by the address of their source, and tells the
 * registered watchers when it changes. Report makes every edit to that list, and a withdrawal is
 * just a Report with an empty text. Nothing here locks, so all calls belong on one thread.
 */
#include "common/uFailures.h"

#include <algorithm>
#include <utility>

namespace {
std::vector<TFailure> Failures;
std::vector<std::pair<int, std::function<void()>>> Watchers;
int NextWatcherId = 1;

void NotifyWatchers()
{
    // A watcher may unwatch while being told; walk a copy.
    const auto watchers = Watchers;
    for (const auto& watcher : watchers)
        watcher.second();
}
} // namespace

void TFailureList::Report(const void* source, std::string text)
{
    const auto it = std::find_if(Failures.begin(), Failures.end(),
                                 [source](const TFailure& f) { return f.Source == source; });
    if (text.empty()) {
        if (it == Failures.end())
            return;
        Failures.erase(it);
    } else if (it == Failures.end()) {
        Failures.push_back({source, std::move(text)});
    } else {
        // A source that repeats the same reason leaves early, so watchers are not called for
        // nothing.
        if (it->Text == text)
            return;
        it->Text = std::move(text);
    }
    NotifyWatchers();
}

std::string TFailureList::ReasonOf(const void* source)
{
    for (const TFailure& failure : Failures)
        if (failure.Source == source)
            return failure.Text;
    return {};
}

const std::vector<TFailure>& TFailureList::Current()
{
    return Failures;
}

int TFailureList::Watch(std::function<void()> changed)
{
    // Ids only count up, so a stale id does not match a later watcher.
    const int id = NextWatcherId++;
    Watchers.emplace_back(id, std::move(changed));
    return id;
}

void TFailureList::Unwatch(int id)
{
    Watchers.erase(std::remove_if(Watchers.begin(), Watchers.end(),
                                  [id](const auto& w) { return w.first == id; }),
                   Watchers.end());
}
