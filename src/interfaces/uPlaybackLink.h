#pragma once
// The transport of a playback interface: it plays a recording (uPlaybackFile) into the
// channels as if a device had sent it, through the same decoding, each value at its recorded
// time scaled by the speed, and drives the charts' sampling clock meanwhile. It has no
// descriptor: each step delivers what is due and says how long the thread may wait until the
// next value is. The window steers it (play, pause, speed, jump) through a TPlaybackControl.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/uInterfaceThread.h"
#include "interfaces/uPlaybackFile.h"
#include "protocol/uTerminal.h"

// Where the playback stands on the recording's time line (seconds), on a clock of
// milliseconds: it moves at Speed times the clock while playing; at the highest speed
// ("max") it stands at the last value delivered and every value is due at once.
class TPlaybackSchedule {
public:
    static constexpr double MaxSpeed = 0; // "max"

    void SetSpeed(int64_t now, double speed);
    double Speed() const { return Rate; }
    bool AsFastAsPossible() const { return Rate <= 0; }
    void Play(int64_t now, bool playing);
    bool Playing() const { return Running; }
    void JumpTo(int64_t now, double position);
    // At the highest speed: the value at time was delivered.
    void Reached(double time);
    double Position(int64_t now) const;
    // Milliseconds of the clock until the position reaches time: 0 when it has, -1 while
    // paused.
    int64_t WaitFor(int64_t now, double time) const;

private:
    void Anchor(int64_t now);

    double Rate = 1;
    bool Running = true;
    int64_t AnchorNow = 0;
    double AnchorPosition = 0;
};

// What the window and the playback's thread share. Requests: GUI thread, taken by the
// thread at its next step. State: written by the thread, read anywhere.
class TPlaybackControl {
public:
    // GUI thread.
    void RequestPlay(bool playing);
    void RequestSpeed(double speed); // TPlaybackSchedule::MaxSpeed for "max"
    void RequestJump(double seconds);

    struct TRequests {
        std::optional<bool> Play;
        std::optional<double> Speed;
        std::optional<double> Jump;
    };
    // The thread: takes the requests made since the last take.
    TRequests Take();

    // The thread's state.
    std::atomic<bool> Indexing{false};
    std::atomic<int64_t> IndexDone{0}, IndexSize{0};
    std::atomic<int64_t> PositionMs{0}, DurationMs{0};
    std::atomic<int64_t> BadLines{0};
    std::atomic<bool> Playing{true};
    std::atomic<bool> Ended{false};
    std::atomic<double> Speed{1.0};
    std::atomic<int64_t> Jumps{0}; // jumps carried out

    // Lets the thread act on a request at once (set by the port while its thread runs).
    std::function<void()> Nudge;

private:
    std::mutex Lock;
    TRequests Pending; // under Lock
};

// The decoder lock's owner while a playback delivers: a value decoded under it came from a
// recording, not from a device (nothing forwards such a value to another system).
bool FromPlayback(const void* decoderOwner);

class TPlaybackLink : public TTransport {
public:
    struct TSettings {
        std::string File;
        int Channel = 1;     // a file recorder's values go here
        double Speed = 1;    // TPlaybackSchedule::MaxSpeed for "max"
        bool Repeat = false;
        // Column titles of a table recording with the channel given to them on the page.
        std::vector<std::pair<std::string, int>> Assigned;
    };
    using TClock = std::function<int64_t()>;

    // GUI thread. show is read on the thread (ShowInTerminal of the interface); changed is
    // called on the thread when the box has news (the playback ended); clock is the clock of
    // the time line, in milliseconds.
    TPlaybackLink(TSettings settings, std::shared_ptr<TPlaybackControl> control,
                  const std::atomic<bool>& show, std::function<void()> changed, TClock clock);

    // The interface thread.
    std::string Open(TInterfaceThread& thread) override;
    void Close() override {}
    int TimeoutMs() const override { return NextWaitMs; }
    TStepResult Step(const TReady& ready, TInterfaceThread& thread) override;

    // The channel each column plays into (-1: skipped), known after Open.
    const std::vector<int>& ColumnChannels() const { return Channels; }
    // Values delivered so far (the thread's).
    int64_t Delivered() const { return DeliveredValues; }
    // Lines read at the highest speed in one step, at most.
    static constexpr int LinesPerStep = 4096;

private:
    std::string OpenFile(TInterfaceThread& thread);
    void ApplyRequests(int64_t now);
    void JumpTo(int64_t now, double seconds);
    void Deliver(const TPlaybackFile::TLine& line, std::optional<TDecoderLock>& decoding);
    void DeliverLatest(const std::vector<std::string>& latest);
    void Decode(int channel, std::string_view value);
    // The received command for the terminal view, as a device's would be shown.
    void ShowReceived(std::string_view command);
    void Publish(double position);
    bool AtEnd(int64_t now);

    const TSettings Settings;
    const std::shared_ptr<TPlaybackControl> Control;
    const std::atomic<bool>& Show;
    const std::function<void()> Changed;
    const TClock Clock;

    TPlaybackFile File;
    TPlaybackSchedule Schedule;
    std::vector<int> Channels;
    TPlaybackFile::TLine Line;
    bool HasLine = false;
    bool Ended = false;
    int NextWaitMs = 0;
    int64_t DeliveredValues = 0;
    char Command[256];
};
