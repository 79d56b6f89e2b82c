/*
 * Turns a recording into commands on a schedule. TRecordingReader pulls lines from the stream and
 * hands on only values whose time stamp fits the last accepted one. TReplaySource always reads one
 * value ahead, because NextDue must know when that value is due before it is sent. Emit sends the
 * pending value and calls Advance, which fetches and schedules the next, so the file is read no
 * faster than it is played.
 */
#include "sim/uSimReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/uConvert.h"
#include "sim/uSimCommands.h"

namespace {

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", seconds);
    return text;
}

// How many characters of an overlong line are passed over between two looks at a stop request.
constexpr int64_t StopLookInterval = 1 << 16;

} // namespace

TRecordingReader::TRecordingReader(std::istream& in)
    : In(in)
{
}

bool TRecordingReader::Next(TRecordedValue& value)
{
    std::string line;
    bool tooLong = false;
    while (ReadLine(line, tooLong)) {
        ++LineNumber;
        if (tooLong) {
            Skip("the line is longer than " + std::to_string(MaxRecordedLineLength) + " characters");
            continue;
        }
        std::string why;
        switch (ReadRecordedLine(line, value, why)) {
        case TRecordedLine::Value:
            // A refused time stamp leaves LastTime alone. After 10 s, a line at 9000 s is skipped
            // and the next at 11 s is still compared with 10 s.
            if (!TimeFits(value, why)) {
                Skip(why);
                break;
            }
            if (value.HasTime) {
                HasLastTime = true;
                LastTime = value.Seconds;
            }
            value.LineNumber = LineNumber;
            return true;
        case TRecordedLine::NoValue:
            break;
        case TRecordedLine::Malformed:
            Skip(why);
            break;
        }
    }
    return false;
}

void TRecordingReader::Skip(const std::string& why)
{
    ++SkippedLines;
    if (Report)
        Report(LineNumber, why);
}

bool TRecordingReader::TimeFits(const TRecordedValue& value, std::string& why) const
{
    // The first time stamp has nothing to be compared with, so any start time is accepted.
    if (!value.HasTime || !HasLastTime || std::fabs(value.Seconds - LastTime) <= MaxTimeJump)
        return true;
    why = "the time " + SecondsText(value.Seconds) + " s lies more than an hour from the time before (" +
          SecondsText(LastTime) + " s)";
    return false;
}

// The next line without its line end, of which at most MaxRecordedLineLength characters are
// kept (tooLong tells that more were passed over); false at the end of the file.
bool TRecordingReader::ReadLine(std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    std::streambuf* buffer = In.rdbuf();
    if (!buffer)
        return false;
    bool any = false;
    int64_t passed = 0;
    using Traits = std::char_traits<char>;
    for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
         c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < MaxRecordedLineLength) {
            line.push_back(Traits::to_char_type(c));
            continue;
        }
        tooLong = true;
        // A stop is looked for after every 65536 characters passed over, and ends the reading just
        // as the end of the file does.
        if (++passed % StopLookInterval == 0 && StopRequested && StopRequested())
            return false;
    }
    // A last line without a line end still counts; nothing after the final line end is no line.
    return any;
}

TReplaySource::TReplaySource(TRecordingReader& reader, int channel, double speed, double rate)
    : Reader(reader)
    , Channel(channel)
    , Speed(speed)
    , Rate(rate)
{
    Advance();
}

void TReplaySource::Advance()
{
    HasPending = Reader.Next(Pending);
    if (!HasPending)
        return;
    // The first value is due at 0, and a value without a time stamp 1/Rate after the one before,
    // e.g. 0.05 s at rate 20.
    const double following = Started ? LastDue + 1.0 / Rate : 0.0;
    if (!Pending.HasTime) {
        PendingDue = following;
    } else if (!HasTimeBase) {
        HasTimeBase = true;
        BaseDue = following;
        BaseSeconds = Pending.Seconds;
        PendingDue = following;
    } else {
        // With a first stamp of 100 s due at 0 and speed 2, a stamp of 103 s is due at 1.5 s. A
        // following 99 s would give -0.5 s and is raised to 1.5 s.
        PendingDue = std::max(LastDue, BaseDue + (Pending.Seconds - BaseSeconds) / Speed);
    }
    Started = true;
    LastDue = PendingDue;
}

double TReplaySource::NextDue() const
{
    return HasPending ? PendingDue : Never;
}

void TReplaySource::Emit(double now, TCommandSink& sink)
{
    // Sends everything overdue in one call, since Advance may bring up a value that is already
    // due.
    while (HasPending && PendingDue <= now) {
        sink.Send(NumberCommand(Channel, Pending.Value));
        ++SentValues;
        Advance();
    }
}
