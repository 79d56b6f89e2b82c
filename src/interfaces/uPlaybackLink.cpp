/*
 * Plays a recording into the channels at its recorded pace. Open indexes the file and settles a
 * channel for each column; after that Step takes the requests, delivers the lines that are due,
 * advances the sampling clock, publishes the position and sets how long to wait, in this order.
 * TPlaybackSchedule turns clock milliseconds into seconds of the recording, and TPlaybackControl
 * carries requests in and state out. One line is read ahead and kept between steps until its time
 * comes.
 */
#include "interfaces/uPlaybackLink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interfaces/uPorts.h"
#include "protocol/uCutters.h"
#include "protocol/uSamplingClock.h"
#include "protocol/uValueBacklog.h"

namespace {
// What the decoder lock records as its owner while a playback decodes.
const char PlaybackSource = 0;
// The longest a step waits while playing: requests and the sampling clock are seen at once
// anyway (a nudge, or the wait below), this bounds what a clock that jumps costs.
constexpr int LongestWaitMs = 100;

int64_t Milliseconds(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1000.0));
}
} // namespace

bool FromPlayback(const void* decoderOwner)
{
    return decoderOwner == &PlaybackSource;
}

// ---------------------------------------------------------------------------------------------
// TPlaybackSchedule

void TPlaybackSchedule::Anchor(int64_t now)
{
    // Position still needs the old AnchorNow, so it is worked out first.
    AnchorPosition = Position(now);
    AnchorNow = now;
}

void TPlaybackSchedule::SetSpeed(int64_t now, double speed)
{
    // Anchoring first books the time so far at the old speed: 4 s played at speed 1, then 1 s at
    // speed 2, gives position 6.
    Anchor(now);
    Rate = speed;
}

void TPlaybackSchedule::Play(int64_t now, bool playing)
{
    // While paused, Position stays at the anchor, and anchoring again on resume keeps the pause
    // out of the position.
    Anchor(now);
    Running = playing;
}

void TPlaybackSchedule::JumpTo(int64_t now, double position)
{
    AnchorNow = now;
    AnchorPosition = position;
}

void TPlaybackSchedule::Reached(double time)
{
    AnchorPosition = std::max(AnchorPosition, time);
}

double TPlaybackSchedule::Position(int64_t now) const
{
    if (!Running || AsFastAsPossible())
        return AnchorPosition;
    return AnchorPosition + static_cast<double>(now - AnchorNow) / 1000.0 * Rate;
}

int64_t TPlaybackSchedule::WaitFor(int64_t now, double time) const
{
    if (!Running)
        return -1;
    const double position = Position(now);
    if (AsFastAsPossible() || time <= position)
        return 0;
    // Rounded up so that the time is reached when the wait is over: 1 s at speed 3 gives 334 ms.
    // The rate is above 0 here.
    return static_cast<int64_t>(std::ceil((time - position) * 1000.0 / Rate));
}

// ---------------------------------------------------------------------------------------------
// TPlaybackControl

void TPlaybackControl::RequestPlay(bool playing)
{
    {
        std::lock_guard guard(Lock);
        Pending.Play = playing;
    }
    // Called after the lock is released, so the woken thread can take the request at once.
    if (Nudge)
        Nudge();
}

void TPlaybackControl::RequestSpeed(double speed)
{
    {
        std::lock_guard guard(Lock);
        Pending.Speed = speed;
    }
    if (Nudge)
        Nudge();
}

void TPlaybackControl::RequestJump(double seconds)
{
    {
        std::lock_guard guard(Lock);
        Pending.Jump = seconds;
    }
    if (Nudge)
        Nudge();
}

TPlaybackControl::TRequests TPlaybackControl::Take()
{
    std::lock_guard guard(Lock);
    // Requests of one kind overwrite each other until taken, so only the last of each counts.
    TRequests taken = Pending;
    Pending = {};
    return taken;
}

// ---------------------------------------------------------------------------------------------
// TPlaybackLink

TPlaybackLink::TPlaybackLink(TSettings settings, std::shared_ptr<TPlaybackControl> control,
                             const std::atomic<bool>& show, std::function<void()> changed, TClock clock)
    : Settings(std::move(settings))
    , Control(std::move(control))
    , Show(show)
    , Changed(std::move(changed))
    , Clock(std::move(clock))
{
}

std::string TPlaybackLink::Open(TInterfaceThread& thread)
{
    std::string why = OpenFile(thread);
    return why.empty() ? why : "Wiedergabe " + Settings.File + ": " + why;
}

std::string TPlaybackLink::OpenFile(TInterfaceThread& thread)
{
    std::string why = File.Open(Settings.File);
    if (!why.empty())
        return why;
    Control->Indexing = true;
    Control->IndexSize = File.Size();
    const bool indexed = File.BuildIndex(
        [&](int64_t done, int64_t size) {
            Control->IndexDone = done;
            Control->IndexSize = size;
            return !thread.Stopping();
        },
        why);
    Control->Indexing = false;
    // A pass ended by goOn leaves why empty, which Open would report as success, so a text is set
    // for it.
    if (!indexed)
        return thread.Stopping() ? "Einlesen abgebrochen" : why;
    Control->BadLines = File.BadLines();
    Control->DurationMs = Milliseconds(File.Duration());
    Channels.clear();
    for (const std::string& title : File.Titles()) {
        // A value file goes to the set channel, a table column to the one derived from its title;
        // an assignment from the settings comes after and wins. A result outside 0 to 999 becomes
        // -1 and is skipped.
        int channel = File.Layout() == TPlaybackFile::TLayout::Values ? Settings.Channel
                                                                      : ChannelOfColumnTitle(title);
        for (const auto& [name, assigned] : Settings.Assigned)
            if (name == title)
                channel = assigned;
        Channels.push_back(channel >= 0 && channel <= 999 ? channel : -1);
    }
    // Read after indexing, so the time spent on it is not counted as played.
    const int64_t now = Clock();
    Schedule.SetSpeed(now, Settings.Speed);
    Schedule.JumpTo(now, 0);
    Control->Speed = Settings.Speed;
    Control->Playing = true;
    Control->Ended = false;
    Control->PositionMs = 0;
    return {};
}

void TPlaybackLink::ApplyRequests(int64_t now)
{
    const TPlaybackControl::TRequests requests = Control->Take();
    if (requests.Speed) {
        Schedule.SetSpeed(now, *requests.Speed);
        Control->Speed = *requests.Speed;
    }
    // Comes before Play because a jump clears Ended: a jump and a play taken together go on from
    // the place jumped to, not from 0.
    if (requests.Jump)
        JumpTo(now, *requests.Jump);
    if (requests.Play) {
        // Play at the end starts from the beginning.
        if (*requests.Play && Ended)
            JumpTo(now, 0);
        Schedule.Play(now, *requests.Play);
        Control->Playing = *requests.Play;
    }
}

void TPlaybackLink::JumpTo(int64_t now, double seconds)
{
    seconds = std::clamp(seconds, 0.0, File.Duration());
    std::vector<std::string> latest;
    File.SeekTo(seconds, latest);
    // The line read ahead belongs to the old place, and its texts are no longer valid once SeekTo
    // has read.
    HasLine = false;
    Schedule.JumpTo(now, seconds);
    TSamplingClock::Jump(this, Milliseconds(seconds));
    // Lines up to this time are not played one by one, so the channels get each column's latest
    // value instead.
    DeliverLatest(latest);
    if (Ended) {
        Ended = false;
        Control->Ended = false;
        if (Changed)
            Changed();
    }
    Publish(seconds);
    ++Control->Jumps;
}

TTransport::TStepResult TPlaybackLink::Step(const TReady& /*ready*/, TInterfaceThread& thread)
{
    int64_t now = Clock();
    ApplyRequests(now);
    // Requests were applied above; otherwise a paused playback would never see the one that
    // resumes it.
    if (!Schedule.Playing() || Ended) {
        NextWaitMs = -1; // until a request nudges
        return {};
    }
    // The recorders are behind: the playback waits for them, as a device held back waits.
    if (TValueBacklog::HoldReading()) {
        // At a set speed the position runs on while held, so values that fell due meanwhile go out
        // once reading is allowed again.
        NextWaitMs = TInterfaceThread::HoldBackLookMs;
        return {};
    }
    const double position = Schedule.AsFastAsPossible() ? INFINITY : Schedule.Position(now);
    std::optional<TDecoderLock> decoding;
    for (int lines = 0; lines < LinesPerStep && !thread.Stopping(); ++lines) {
        if (!HasLine && !(HasLine = File.Next(Line))) {
            // AtEnd moves the sampling clock and may call Changed, so the lock is given back
            // first.
            decoding.reset();
            // Ended, or started again: the next step goes on from there.
            if (!AtEnd(now))
                NextWaitMs = 0;
            return {};
        }
        if (Line.Time > position)
            break;
        Deliver(Line, decoding);
        HasLine = false;
        if (Schedule.AsFastAsPossible())
            Schedule.Reached(Line.Time);
    }
    decoding.reset();
    now = Clock();
    const double reached = Schedule.AsFastAsPossible() ? Schedule.Position(now)
                                                       : std::min(Schedule.Position(now), File.Duration());
    TSamplingClock::Advance(this, Milliseconds(reached));
    Publish(reached);
    if (Schedule.AsFastAsPossible()) {
        NextWaitMs = 0;
        return {};
    }
    // No line in hand means the loop ended at its limit or because the thread is stopping, so
    // there is nothing to wait for.
    int64_t wait = HasLine ? Schedule.WaitFor(now, Line.Time) : 0;
    // The charts sample while no value comes.
    const int64_t sampling = TSamplingClock::NextDue();
    if (sampling != INT64_MAX)
        wait = std::min(wait, Schedule.WaitFor(now, static_cast<double>(sampling) / 1000.0));
    // A value 2 s away at speed 1 gives 2000, cut to 100 ms.
    NextWaitMs = static_cast<int>(std::clamp<int64_t>(wait, 0, LongestWaitMs));
    return {};
}

// The file has ended: it starts again with "Wiederholen", or the playback stops (true).
bool TPlaybackLink::AtEnd(int64_t now)
{
    if (Settings.Repeat) {
        File.Rewind();
        Schedule.JumpTo(now, 0);
        TSamplingClock::Jump(this, 0);
        return false;
    }
    // From here Step returns early until a jump clears Ended; Play at the end jumps to 0.
    Ended = true;
    Control->Ended = true;
    TSamplingClock::Advance(this, Milliseconds(File.Duration()));
    Publish(File.Duration());
    NextWaitMs = -1;
    if (Changed)
        Changed();
    return true;
}

void TPlaybackLink::Deliver(const TPlaybackFile::TLine& line, std::optional<TDecoderLock>& decoding)
{
    // The charts take their samples due before this value (one due at its time sees it);
    // their handlers run outside the decoder lock.
    const int64_t before = Milliseconds(line.Time) - 1;
    // For a value at 2.5 s the clock goes to 2499 ms first, so a sample due at 2500 sees the
    // value.
    if (TSamplingClock::Due(before)) {
        decoding.reset();
        TSamplingClock::Advance(this, before);
    }
    for (const auto& [column, text] : line.Values) {
        const int channel = Channels[static_cast<size_t>(column)];
        if (channel < 0)
            continue;
        if (!decoding)
            decoding.emplace(*Terminal, &PlaybackSource);
        Decode(channel, text);
    }
}

void TPlaybackLink::DeliverLatest(const std::vector<std::string>& latest)
{
    TDecoderLock decoding(*Terminal, &PlaybackSource);
    for (size_t column = 0; column < latest.size() && column < Channels.size(); ++column)
        if (Channels[column] >= 0 && !latest[column].empty())
            Decode(Channels[column], latest[column]);
}

// Under the decoder lock.
void TPlaybackLink::Decode(int channel, std::string_view value)
{
    // "#" channel "F" value ";" within the 255 characters of a command.
    if (value.size() > 240)
        return;
    char* out = Command;
    *out++ = '#';
    // Size 4 holds three digits and the zero, which suits channels up to 999; F then overwrites
    // the zero. Channel 12 with 3.5 gives #12F3.5; and the longest command has 246 characters.
    out += std::snprintf(out, 4, "%d", channel);
    *out++ = 'F';
    std::memcpy(out, value.data(), value.size());
    out += value.size();
    *out++ = ';';
    const std::string_view command(Command, static_cast<size_t>(out - Command));
    ShowReceived(command);
    Terminal->Decode(command);
    ++DeliveredValues;
}

void TPlaybackLink::ShowReceived(std::string_view command)
{
    // With showing off or no terminal function set, the value is still decoded, just not shown.
    if (!Show.load(std::memory_order_relaxed) || !TIxPort::TerminalAddBytes)
        return;
    TIxPort::TerminalAddBytes(command);
    TIxPort::TerminalAddBytes(" ");
}

void TPlaybackLink::Publish(double position)
{
    Control->PositionMs.store(Milliseconds(std::min(position, File.Duration())), std::memory_order_relaxed);
}
