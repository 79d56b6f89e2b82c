#include "sim/uSimReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/uConvert.h"
#include "sim/uSimCommands.h"

namespace {

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// Fields of a spreadsheet line (";" ends each) or of a plain line (blanks between).
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    if (line.find(';') != std::string_view::npos) {
        if (line.back() == ';')
            line.remove_suffix(1);
        for (;;) {
            const size_t end = line.find(';');
            fields.push_back(Trimmed(line.substr(0, end)));
            if (end == std::string_view::npos)
                return fields;
            line.remove_prefix(end + 1);
        }
    }
    while (!line.empty()) {
        const size_t end = line.find_first_of(" \t");
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end);
        line = Trimmed(line);
    }
    return fields;
}

bool IsDashedLine(std::string_view line)
{
    return line.size() >= 6 && line.substr(0, 3) == "---" && line.substr(line.size() - 3) == "---";
}

bool IsRunningNumber(std::string_view field)
{
    return !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", seconds);
    return text;
}

// How many characters of an overlong line are passed over between two looks at a stop request.
constexpr int64_t StopLookInterval = 1 << 16;

} // namespace

TRecordedLine ReadRecordedLine(std::string_view line, TRecordedValue& value, std::string& why)
{
    line = Trimmed(line);
    if (line.empty() || line == "sep=;" || IsDashedLine(line))
        return TRecordedLine::NoValue;
    const std::vector<std::string_view> fields = Fields(line);
    std::string_view time;
    std::string_view number;
    if (fields.size() == 3) {
        number = fields[0];
        time = fields[1];
    } else if (fields.size() == 2) {
        (IsRunningNumber(fields[0]) ? number : time) = fields[0];
    } else if (fields.size() != 1) {
        why = "a value line holds at most a running number, a time and a value: \"" +
              std::string(line) + "\"";
        return TRecordedLine::Malformed;
    }
    if (fields.size() == 3 && !IsRunningNumber(number)) {
        why = "\"" + std::string(number) + "\" is not a running number";
        return TRecordedLine::Malformed;
    }
    value.HasTime = !time.empty();
    if (value.HasTime &&
        (!TextToReal(time, value.Seconds) || !std::isfinite(value.Seconds) || value.Seconds < 0)) {
        why = "\"" + std::string(time) + "\" is not a time in seconds";
        return TRecordedLine::Malformed;
    }
    const std::string_view valueText = fields.back();
    if (valueText == "Nan" || valueText == "+Inf" || valueText == "-Inf") {
        why = "the value " + std::string(valueText) + " cannot be sent as a number";
        return TRecordedLine::Malformed;
    }
    if (!TextToReal(valueText, value.Value)) {
        why = "\"" + std::string(valueText) + "\" is not a number";
        return TRecordedLine::Malformed;
    }
    if (!std::isfinite(value.Value)) {
        why = "the value " + std::string(valueText) + " cannot be sent as a number";
        return TRecordedLine::Malformed;
    }
    return TRecordedLine::Value;
}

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
        if (++passed % StopLookInterval == 0 && StopRequested && StopRequested())
            return false;
    }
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
    const double following = Started ? LastDue + 1.0 / Rate : 0.0;
    if (!Pending.HasTime) {
        PendingDue = following;
    } else if (!HasTimeBase) {
        HasTimeBase = true;
        BaseDue = following;
        BaseSeconds = Pending.Seconds;
        PendingDue = following;
    } else {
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
    while (HasPending && PendingDue <= now) {
        sink.Send(NumberCommand(Channel, Pending.Value));
        ++SentValues;
        Advance();
    }
}
