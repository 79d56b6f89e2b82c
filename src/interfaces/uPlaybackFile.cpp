/*
 * Reads a recording line by line from a block buffer and turns it into values placed on one time
 * line. Open settles the layout and stores the start as index point 0; BuildIndex then runs
 * through the whole file once, and after it Next, Rewind and SeekTo may be called. They share
 * State, which reading moves on: ReadRawLine sets the offset, the parsers the time and the cells,
 * Commit the latest texts. An index point is a copy of State, so going on from one gives the same
 * times as reading from the start.
 */
#include "interfaces/uPlaybackFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/uConvert.h"
#include "common/uErrorText.h"

namespace {
constexpr size_t BlockSize = 64 * 1024;
// Values without a time stamp lie this far apart (seconds).
constexpr double ValueSpacing = 0.01;
// What a session line or a line of the time alone adds to the time line (seconds).
constexpr double SessionGap = 1.0;
// A time stamp further than this from the one before (seconds, either way) is no recorded time.
constexpr double MaxStampJump = 3600;
// Lines between two looks at goOn in the first pass.
constexpr int64_t LookInterval = 4096;

std::string Shortened(std::string_view text)
{
    constexpr size_t Shown = 40;
    return text.size() <= Shown ? std::string(text) : std::string(text.substr(0, Shown)) + "…";
}
} // namespace

TPlaybackFile::TPlaybackFile() : Block(BlockSize) {}

TPlaybackFile::~TPlaybackFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

std::string TPlaybackFile::Open(const std::string& path)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would block here before fstat
    // could turn it down.
    Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return SystemErrorText(errno);
    struct stat info {};
    if (::fstat(Fd, &info) != 0)
        return SystemErrorText(errno);
    if (!S_ISREG(info.st_mode))
        return "keine Datei";
    FileSize = info.st_size;
    SeekOffset(0);
    std::string line;
    bool tooLong = false;
    do {
        if (!ReadRawLine(line, tooLong))
            return FileSize == 0 ? "Datei ist leer" : "enthält keine Werte";
    } while (!tooLong && TrimmedLine(line).empty());
    const int64_t afterFirst = BlockOffset + static_cast<int64_t>(BlockPos);
    if (tooLong || line.find('\0') != std::string::npos)
        return "keine Aufzeichnung (keine Textzeilen)";
    TTableHeader header;
    TRecordedValue value;
    std::string why;
    if (ReadTableHeader(line, header)) {
        Kind = TLayout::Table;
        ColumnTitles = header.Titles;
        Separator = header.Separator;
        HeaderEnd = afterFirst;
    } else if (ReadRecordedLine(line, value, why) != TRecordedLine::Malformed) {
        Kind = TLayout::Values;
        ColumnTitles = {"Wert"};
        // There is no header, so the first line is itself data and is read again from offset 0.
        HeaderEnd = 0;
    } else {
        return "keine Aufzeichnung (erste Zeile \"" + Shortened(TrimmedLine(line)) + "\")";
    }
    State = TState{};
    State.Offset = HeaderEnd;
    // Both need one entry per column now, as the parser and Commit index them by column without a
    // check.
    State.Cells.assign(ColumnTitles.size(), std::string());
    State.Latest.assign(ColumnTitles.size(), std::string());
    Index.assign(1, State);
    SeekOffset(HeaderEnd);
    return {};
}

bool TPlaybackFile::BuildIndex(const std::function<bool(int64_t done, int64_t size)>& goOn,
                               std::string& why)
{
    Index.resize(1);
    State = Index[0];
    SeekOffset(State.Offset);
    Bad = 0;
    SparseTable = false;
    Indexing = true;
    TLine line;
    bool any = false;
    int64_t lastPoint = State.Offset;
    int64_t lines = 0;
    std::string& raw = Raw[0];
    bool tooLong = false;
    while (ReadRawLine(raw, tooLong)) {
        bool ok = true;
        if (tooLong)
            ok = false;
        else if (ParseLine(raw, line, ok) && ok) {
            any = true;
            Commit(line);
        }
        if (!ok)
            ++Bad;
        // The point is taken after Commit, when State.Offset is already the next line's start.
        // With a step of 262144 bytes, lines ending at 262100 and 262200 give one point, at
        // 262200.
        if (State.Offset - lastPoint >= IndexStep) {
            Index.push_back(State);
            lastPoint = State.Offset;
        }
        if (++lines % LookInterval == 0 && goOn && !goOn(State.Offset, FileSize)) {
            Indexing = false;
            return false;
        }
    }
    Indexing = false;
    LastTime = State.Time;
    if (goOn)
        goOn(FileSize, FileSize);
    if (!any) {
        why = "enthält keine Werte";
        return false;
    }
    Rewind();
    return true;
}

void TPlaybackFile::Rewind()
{
    // Copying point 0 also empties the cells, the latest texts and the gaps, so another run places
    // the lines as the first did.
    State = Index[0];
    SeekOffset(State.Offset);
    HasHeld = false;
}

bool TPlaybackFile::Next(TLine& line)
{
    if (HasHeld) {
        HasHeld = false;
        line = Held;
        Commit(line);
        return true;
    }
    if (!ReadValueLine(line))
        return false;
    Commit(line);
    return true;
}

void TPlaybackFile::SeekTo(double time, std::vector<std::string>& latest)
{
    HasHeld = false;
    // The last index point that lies at or before the time.
    auto after = std::upper_bound(Index.begin() + 1, Index.end(), time,
                                  [](double t, const TState& point) { return t < point.Time; });
    // The search starts at the second point, so after - 1 exists even for a time before every
    // point. With points at 0, 10 and 20 s, a time of 15 finds 20 and goes back to 10.
    State = *(after - 1);
    SeekOffset(State.Offset);
    while (ReadValueLine(Held)) {
        // A line exactly at time is still committed and shows in latest; only a later one is held.
        // Parsing has by then moved State past the held line, so Next must hand it out before it
        // reads on.
        if (Held.Time > time) {
            HasHeld = true;
            // The held line's values stay in this buffer while the next line is read.
            RawNow ^= 1;
            break;
        }
        Commit(Held);
    }
    latest = State.Latest;
}

bool TPlaybackFile::ReadValueLine(TLine& line)
{
    std::string& raw = Raw[RawNow];
    bool tooLong = false;
    while (ReadRawLine(raw, tooLong)) {
        bool ok = true;
        if (!tooLong && ParseLine(raw, line, ok) && ok)
            return true;
    }
    return false;
}

bool TPlaybackFile::ParseLine(std::string_view text, TLine& line, bool& ok)
{
    line.Values.clear();
    ok = true;
    return Kind == TLayout::Table ? ParseTableLine(text, line, ok) : ParseValuesLine(text, line, ok);
}

bool TPlaybackFile::ParseValuesLine(std::string_view text, TLine& line, bool& ok)
{
    TRecordedValue value;
    std::string why;
    switch (ReadRecordedLine(text, value, why)) {
    case TRecordedLine::NoValue:
        // A session line before the first value adds no gap, so the time line still starts at 0.
        if (IsSessionLine(text) && State.Started)
            State.GapTotal += SessionGap;
        return false;
    case TRecordedLine::Malformed:
        ok = false;
        return false;
    case TRecordedLine::Value:
        break;
    }
    // The check comes before Place, so a refused stamp never becomes LastStamp and the next line
    // is measured against the last one taken.
    if (value.HasTime && State.HasLastStamp && std::fabs(value.Seconds - State.LastStamp) > MaxStampJump) {
        ok = false;
        return false;
    }
    Place(line, value.HasTime, value.Seconds);
    line.Values.emplace_back(0, value.ValueText);
    return true;
}

bool TPlaybackFile::ParseTableLine(std::string_view text, TLine& line, bool& ok)
{
    if (TrimmedLine(text).empty())
        return false;
    const size_t columns = ColumnTitles.size();
    double stamp = 0;
    if (!SplitTableLine(text, Separator, columns, CellViews) || !TextToReal(CellViews[0], stamp) ||
        !std::isfinite(stamp) || stamp < 0 ||
        (State.HasLastStamp && std::fabs(stamp - State.LastStamp) > MaxStampJump)) {
        ok = false;
        return false;
    }
    bool any = false;
    // All cells are checked before State is touched: one unreadable cell drops the line and leaves
    // the cells of the line before as they were.
    for (size_t c = 0; c < columns; ++c) {
        const std::string_view cell = CellViews[c + 1];
        if (cell.empty())
            continue;
        double number = 0;
        if (!TextToReal(cell, number) || !std::isfinite(number)) {
            ok = false;
            return false;
        }
        any = true;
    }
    if (!any) {
        // The time alone: the recording was continued here; its cells start empty.
        if (State.Started)
            State.GapTotal += SessionGap;
        // The time alone can also set the zero point: after such a line at 100, a first value at
        // 105 lies at 5 s.
        if (!State.HasFirstTime) {
            State.HasFirstTime = true;
            State.FirstTime = stamp;
        }
        State.HasLastStamp = true;
        State.LastStamp = stamp;
        // With empty cells before it, the next line gives all its filled cells as values, and its
        // empty ones do not mark the table as sparse.
        for (std::string& cell : State.Cells)
            cell.clear();
        return false;
    }
    for (size_t c = 0; c < columns; ++c) {
        const std::string_view cell = CellViews[c + 1];
        std::string& before = State.Cells[c];
        // A cell emptied while the column had a value: only changed cells are written.
        if (Indexing && cell.empty() && !before.empty())
            SparseTable = true;
        if (!cell.empty() && (SparseTable || cell != before))
            line.Values.emplace_back(static_cast<int>(c), cell);
        before.assign(cell);
    }
    Place(line, true, stamp);
    return !line.Values.empty();
}

void TPlaybackFile::Place(TLine& line, bool hasStamp, double stamp)
{
    // With a first stamp of 100 and one gap, a stamp of 102.5 lies at 3.5 s; without stamps or
    // gaps the values lie at 0, 0.01, 0.02.
    double at = State.GapTotal;
    if (hasStamp) {
        if (!State.HasFirstTime) {
            State.HasFirstTime = true;
            State.FirstTime = stamp;
        }
        State.HasLastStamp = true;
        State.LastStamp = stamp;
        at += stamp - State.FirstTime;
    } else {
        at += static_cast<double>(State.ValueIndex++) * ValueSpacing;
    }
    // A stamp that steps back is held at the last place; the search in SeekTo relies on index
    // times that never fall.
    if (State.Started)
        at = std::max(at, State.Time);
    State.Started = true;
    State.Time = at;
    line.Time = at;
}

void TPlaybackFile::Commit(const TLine& line)
{
    for (const auto& [column, text] : line.Values)
        State.Latest[static_cast<size_t>(column)].assign(text);
}

void TPlaybackFile::SeekOffset(int64_t offset)
{
    BlockOffset = offset;
    // An empty block makes the next ReadRawLine fill it from this offset.
    BlockUsed = 0;
    BlockPos = 0;
    State.Offset = offset;
}

bool TPlaybackFile::Fill()
{
    BlockOffset += static_cast<int64_t>(BlockUsed);
    BlockPos = 0;
    BlockUsed = 0;
    for (;;) {
        const ssize_t got = ::pread(Fd, Block.data(), Block.size(), BlockOffset);
        if (got < 0 && errno == EINTR)
            continue;
        BlockUsed = got > 0 ? static_cast<size_t>(got) : 0;
        return BlockUsed > 0;
    }
}

// The next line without its line end, of which at most MaxRecordedLineLength characters are
// kept (tooLong tells that more were passed over); false at the end of the file.
bool TPlaybackFile::ReadRawLine(std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        if (BlockPos >= BlockUsed && !Fill())
            break;
        any = true;
        const char* start = Block.data() + BlockPos;
        const size_t left = BlockUsed - BlockPos;
        const void* end = std::memchr(start, '\n', left);
        const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - start) : left;
        // Once the room is used up it is 0, yet the loop runs on to the line end, so the next call
        // starts at a real line.
        const size_t room = MaxRecordedLineLength - std::min(MaxRecordedLineLength, line.size());
        if (length > room)
            tooLong = true;
        line.append(start, std::min(length, room));
        BlockPos += length + (end ? 1 : 0);
        if (end)
            break;
    }
    State.Offset = BlockOffset + static_cast<int64_t>(BlockPos);
    return any;
}
