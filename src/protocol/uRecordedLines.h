#pragma once
// The lines of the files Orvento's recorders write, as reading them back needs them.
//
// The file recorder, one value a line, in either layout:
//   plain:        [number " "] [seconds " "] value           1 0,40 12,3
//   spreadsheet:  [number ";"] [seconds ";"] value ";"       1;0,40;12,3;
// with the recording system's decimal separator ("," or "."), a leading "sep=;" line in the
// spreadsheet layout and a session line "--- date time ---" at the start of every recording
// (appended recordings carry one each). The running number has digits only; the seconds
// always have two decimals, which tells them apart when only one of the two is there.
//
// The table recorder: a header "Zeit [s]" and the columns' titles, then lines of the time in
// seconds and one cell per column, separated by ";" (the program's decimal separator) or ","
// (with "."); a title holding the separator or a quote is quoted (RFC 4180).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A recorder's line is a few dozen characters; a longer line is no value line.
constexpr size_t MaxRecordedLineLength = 1024;

struct TRecordedValue {
    int64_t LineNumber = 0; // 1-based line of the file
    bool HasTime = false;
    double Seconds = 0; // recording time, when HasTime
    double Value = 0;
    std::string_view ValueText; // the value as the line holds it (points into the line)
};

enum class TRecordedLine { Value, NoValue, Malformed };

// Blanks and a carriage return at either end taken away.
std::string_view TrimmedLine(std::string_view line);
// A file recorder's session line "--- date time ---".
bool IsSessionLine(std::string_view line);

// What one line of a file recorder's file holds: a value, no value (empty, "sep=;", a session
// line), or something malformed, with why saying what is wrong.
TRecordedLine ReadRecordedLine(std::string_view line, TRecordedValue& value, std::string& why);

// The header of a table recording: its separator and the titles of its columns (the time
// column not counted).
struct TTableHeader {
    char Separator = ';';
    std::vector<std::string> Titles;
};

// True when the line is a table recording's header; header then holds what it says.
bool ReadTableHeader(std::string_view line, TTableHeader& header);
// The cells of a table recording's value line, the time first; false when the line has
// another number of cells than the header has columns plus one, or a quote.
bool SplitTableLine(std::string_view line, char separator, size_t columns,
                    std::vector<std::string_view>& cells);
// The channel a column title names: "#5", or a name followed by " (#5)"; -1 for any other
// title (a formula's result, a name alone).
int ChannelOfColumnTitle(std::string_view title);
