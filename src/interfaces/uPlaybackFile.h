#pragma once
// Reading a recording back for playback: a file recorder's file (either layout, with or
// without running numbers and time stamps) or a table recording. The file is read as it
// plays, never whole: a first pass (BuildIndex) checks it, measures its length in recorded
// time and keeps an index point every IndexStep bytes with everything needed to go on from
// there (the position, the time line's state, every column's latest value), so a jump reads
// at most one step of the file.
//
// The time line: a value with a time stamp lies at its time since the first time stamp, a
// value without one 10 ms after the value before; each session line of a file recorder's file
// and each line of a table recording that holds the time alone (where a recording was
// continued) adds a gap of one second. Time never goes back: a time stamp earlier than the
// value before lies where that value lies. Unreadable lines are skipped and counted.
//
// One thread at a time (the playback's interface thread).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/uRecordedLines.h"

class TPlaybackFile {
public:
    enum class TLayout { Values, Table };

    // One line that gives values: its place on the time line (seconds) and the columns it gives
    // a value, with the value's text (valid until the next call that reads).
    struct TLine {
        double Time = 0;
        std::vector<std::pair<int, std::string_view>> Values;
    };

    TPlaybackFile();
    ~TPlaybackFile();
    TPlaybackFile(const TPlaybackFile&) = delete;
    TPlaybackFile& operator=(const TPlaybackFile&) = delete;

    // Opens the file and reads its first line: why it cannot be played (unreadable, empty,
    // not a recording), empty when it can.
    std::string Open(const std::string& path);
    // The first pass. goOn is told the bytes read so far and the file's size now and then;
    // false from it ends the pass (the result is false then). Afterwards the file stands at
    // its start. Why it cannot be played (no value at all) goes to why.
    bool BuildIndex(const std::function<bool(int64_t done, int64_t size)>& goOn, std::string& why);

    TLayout Layout() const { return Kind; }
    // A table recording's columns; a file recorder's file has one column, "Wert".
    const std::vector<std::string>& Titles() const { return ColumnTitles; }
    int Columns() const { return static_cast<int>(ColumnTitles.size()); }
    // A table recording made with "Nur geänderte Spalten" (known after BuildIndex): its empty
    // cells are no values; in the other tables a cell is a value where it changed from the
    // line before.
    bool Sparse() const { return SparseTable; }
    // Known after BuildIndex.
    double Duration() const { return LastTime; }
    int64_t BadLines() const { return Bad; }
    int64_t Size() const { return FileSize; }
    size_t IndexPoints() const { return Index.size(); }

    // The next line that gives values; false at the end of the file.
    bool Next(TLine& line);
    // Back to the start of the time line.
    void Rewind();
    // Goes to time (seconds): Next then gives the first line after it. latest gets the value
    // every column had at that time (an empty text: none yet).
    void SeekTo(double time, std::vector<std::string>& latest);

    // Bytes between two index points.
    static inline int64_t IndexStep = 256 * 1024;

private:
    // Where the time line stands after a line; an index point keeps one.
    struct TState {
        int64_t Offset = 0;     // the next line's start in the file
        int64_t ValueIndex = 0; // values without a time stamp so far
        double GapTotal = 0;
        bool HasFirstTime = false;
        double FirstTime = 0;
        bool HasLastStamp = false;
        double LastStamp = 0; // the last time stamp taken, for the jump check
        bool Started = false; // a value line was met
        double Time = 0;      // its place on the time line
        std::vector<std::string> Cells;  // a table's cells of the line before
        std::vector<std::string> Latest; // every column's latest value
    };

    bool ReadRawLine(std::string& line, bool& tooLong);
    // Reads lines until one gives values (parsed into line, not yet in Latest); false at the end.
    bool ReadValueLine(TLine& line);
    // A line of the file: true when it gives values; ok false when it is unreadable.
    bool ParseLine(std::string_view text, TLine& line, bool& ok);
    bool ParseValuesLine(std::string_view text, TLine& line, bool& ok);
    bool ParseTableLine(std::string_view text, TLine& line, bool& ok);
    void Place(TLine& line, bool hasStamp, double stamp);
    void Commit(const TLine& line);
    void SeekOffset(int64_t offset);
    bool Fill();

    int Fd = -1;
    TLayout Kind = TLayout::Values;
    std::vector<std::string> ColumnTitles;
    char Separator = ';';
    bool SparseTable = false;
    int64_t FileSize = 0;
    int64_t Bad = 0;
    double LastTime = 0;
    bool Indexing = false;
    int64_t HeaderEnd = 0; // where the values begin (after a table's header)

    TState State;
    std::vector<TState> Index;

    // Reading: a block of the file and where it lies.
    std::vector<char> Block;
    int64_t BlockOffset = 0;
    size_t BlockUsed = 0;
    size_t BlockPos = 0;
    // Two line buffers: a line held over by SeekTo keeps its values in one while the next is
    // read into the other.
    std::string Raw[2];
    int RawNow = 0;
    bool HasHeld = false;
    TLine Held;
    std::vector<std::string_view> CellViews;
};
