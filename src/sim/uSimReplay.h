#pragma once
// Replaying a recording of Orvento's file recorder (its lines: protocol/uRecordedLines.h).
// Whatever else a file holds (endless lines, time stamps a lifetime away) is reported, counted
// and passed over: it never holds the replay up nor takes its memory.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "protocol/uRecordedLines.h"
#include "sim/uSimSchedule.h"

// A time stamp further than this from the one before (seconds, either way) is no recorded time.
constexpr double MaxTimeJump = 3600;

// The values of a recording, one at a time, read as the replay goes (a long recording is
// never held whole). A malformed line, a line longer than MaxRecordedLineLength and a time
// stamp that jumps by more than MaxTimeJump from the one accepted before are reported with
// their line number and passed over.
class TRecordingReader {
public:
    explicit TRecordingReader(std::istream& in);
    // The next value; false at the end of the file, or when StopRequested said so while an
    // overlong line was being passed over.
    bool Next(TRecordedValue& value);
    int64_t Skipped() const { return SkippedLines; }
    std::function<void(int64_t lineNumber, const std::string& why)> Report;
    // Asked now and then while an overlong line is passed over (a device file may never end).
    std::function<bool()> StopRequested;

private:
    bool ReadLine(std::string& line, bool& tooLong);
    bool TimeFits(const TRecordedValue& value, std::string& why) const;
    void Skip(const std::string& why);

    std::istream& In;
    int64_t LineNumber = 0;
    int64_t SkippedLines = 0;
    bool HasLastTime = false; // the time stamp of the last value delivered
    double LastTime = 0;
};

// The recording played onto one channel: a value with a time stamp falls due at its recorded
// time (from the first time stamp on) divided by speed, a value without one 1/rate seconds
// after the value before. Time stamps never make a value due before the one before it.
class TReplaySource : public TSimSource {
public:
    TReplaySource(TRecordingReader& reader, int channel, double speed, double rate);
    double NextDue() const override;
    void Emit(double now, TCommandSink& sink) override;
    bool Finite() const override { return true; }
    int64_t Sent() const { return SentValues; }

private:
    void Advance();

    TRecordingReader& Reader;
    int Channel;
    double Speed;
    double Rate;
    bool HasPending = false;
    TRecordedValue Pending;
    double PendingDue = 0;
    bool Started = false;    // a value has been scheduled
    double LastDue = 0;
    bool HasTimeBase = false; // the first time stamp and the run time it fell due at
    double BaseDue = 0;
    double BaseSeconds = 0;
    int64_t SentValues = 0;
};
