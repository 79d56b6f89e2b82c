/*
 * Turns the text lines of recordings back into values, along two separate paths. For a file with
 * one value a line, ReadRecordedLine sets aside lines without a value, splits the rest into fields
 * and checks each before it reports a value. For a table, ReadTableHeader yields the separator and
 * the titles; SplitTableLine needs that separator and the number of titles, and
 * ChannelOfColumnTitle maps a title to its channel. The views handed out point into the caller's
 * line, so that text must outlive them.
 */
#include "protocol/uRecordedLines.h"

#include <cmath>

#include "common/uConvert.h"

namespace {

// Fields of a spreadsheet line (";" ends each) or of a plain line (blanks between).
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    if (line.find(';') != std::string_view::npos) {
        // The closing ";" ends the last field instead of opening an empty one: "1;0,40;12,3;"
        // gives three fields, not four.
        if (line.back() == ';')
            line.remove_suffix(1);
        for (;;) {
            const size_t end = line.find(';');
            fields.push_back(TrimmedLine(line.substr(0, end)));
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
        // Trimming here makes a run of blanks count as one separator.
        line = TrimmedLine(line);
    }
    return fields;
}

bool IsRunningNumber(std::string_view field)
{
    return !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
}

constexpr std::string_view TimeTitle = "Zeit [s]";

// One header field: unquoted, its doubled quotes made single. False for a quote that does not
// close.
bool TakeHeaderField(std::string_view& line, char separator, std::string& field)
{
    field.clear();
    if (line.empty() || line.front() != '"') {
        const size_t end = line.find(separator);
        field = line.substr(0, end);
        // The separator stays in front of the rest, because ReadTableHeader removes it at the
        // start of its next round.
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
        return true;
    }
    size_t i = 1;
    for (;; ++i) {
        if (i >= line.size())
            return false;
        if (line[i] != '"') {
            field += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
        }
        break;
    }
    line.remove_prefix(i + 1);
    // Only the separator or the end of the line may follow the closing quote, so "a"b is refused.
    return line.empty() || line.front() == separator;
}

} // namespace

std::string_view TrimmedLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

bool IsSessionLine(std::string_view line)
{
    line = TrimmedLine(line);
    // Six characters at least, so that the opening and closing dashes cannot be the same ones.
    return line.size() >= 6 && line.substr(0, 3) == "---" && line.substr(line.size() - 3) == "---";
}

// On Malformed, value may already have been changed, since the time is stored before the value
// text is checked.
TRecordedLine ReadRecordedLine(std::string_view line, TRecordedValue& value, std::string& why)
{
    line = TrimmedLine(line);
    if (line.empty() || line == "sep=;" || IsSessionLine(line))
        return TRecordedLine::NoValue;
    const std::vector<std::string_view> fields = Fields(line);
    std::string_view time;
    std::string_view number;
    // With two fields the first decides: "7;12,3" starts with a running number, "0,40;12,3" with a
    // time, because the comma is no digit.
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
    // An empty time field, as in "1;;5", counts as no time; Seconds then keeps what it held
    // before.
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
    value.ValueText = valueText;
    return TRecordedLine::Value;
}

bool ReadTableHeader(std::string_view line, TTableHeader& header)
{
    line = TrimmedLine(line);
    // A spreadsheet may have kept a byte order mark in front.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (line.substr(0, TimeTitle.size()) != TimeTitle)
        return false;
    line.remove_prefix(TimeTitle.size());
    header.Titles.clear();
    if (line.empty()) {
        header.Separator = ';';
        return true;
    }
    if (line.front() != ';' && line.front() != ',')
        return false;
    header.Separator = line.front();
    std::string field;
    // Each round starts at a separator, so one at the end of the line adds an empty title: "Zeit
    // [s];A;" gives "A" and "".
    while (!line.empty()) {
        line.remove_prefix(1); // the separator
        if (!TakeHeaderField(line, header.Separator, field))
            return false;
        header.Titles.push_back(field);
    }
    return true;
}

bool SplitTableLine(std::string_view line, char separator, size_t columns,
                    std::vector<std::string_view>& cells)
{
    cells.clear();
    line = TrimmedLine(line);
    if (line.find('"') != std::string_view::npos)
        return false;
    // Unlike in Fields, a separator at the end opens one more, empty cell, so a row whose last
    // column is blank still has its full count.
    for (;;) {
        const size_t end = line.find(separator);
        cells.push_back(TrimmedLine(line.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
    }
    return cells.size() == columns + 1;
}

int ChannelOfColumnTitle(std::string_view title)
{
    title = TrimmedLine(title);
    if (!title.empty() && title.back() == ')') {
        // The last " (#" is taken, so a name may itself contain one.
        const size_t open = title.rfind(" (#");
        if (open == std::string_view::npos)
            return -1;
        // Keeps "#" and what follows, without the ")": for "Temp (#12)" open is 4, and 3
        // characters from index 6 give "#12".
        title = title.substr(open + 2, title.size() - open - 3);
    }
    // One to three characters may follow the "#", enough for channels up to 999.
    if (title.size() < 2 || title.size() > 4 || title.front() != '#')
        return -1;
    int32_t channel = -1;
    return TextToInt(title.substr(1), channel) ? channel : -1;
}
