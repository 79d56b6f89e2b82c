/*
 * Stores a project as text lines and builds it again from them: a section line beginning with 'I',
 * then one line per entry holding its key, a blank and its value. Saving collects the objects from
 * the joined lists and has each object's section write its entries. Loading matches a line to a
 * section, which creates an object and hands the lines that follow to the entries with the same
 * key. Entries reach the object through the global CurrentObject, so it must be set before a
 * getter or setter runs. File, pushed-back line and load progress are shared too, so saving,
 * comparing and beginning a load first finish a pending load.
 */
#include "projects/uFileLoader.h"

#include <QtGlobal>
#include <array>
#include <cmath>

#include "common/uConvert.h"

// Searched in order of declaration when a line is matched to its section.
std::vector<TFLSet*> FileSets;
// The section declared last; entries constructed from now on join it.
TFLSet* CurrentSet = nullptr;
// The object being saved or loaded, handed to getters and setters; null when its section could not
// create one.
TFileObject* CurrentObject = nullptr;
std::string FileName;
std::string ProjectFolder;

std::function<void()> TFileLoad::CloseEditorHook;
std::function<void()> TFileLoad::LoadFinished;
std::function<void(const std::string&)> TFileLoad::MessageHook;
bool (*TFileLoad::StopRequested)() = nullptr;

namespace {
// Indexed by TProjectRank. Made on first use: the lists join while the program starts.
std::array<TProjectList, 2>& ProjectLists()
{
    static std::array<TProjectList, 2> lists;
    return lists;
}

// The sections live until the program ends (or the next InitFileLoader); FileSets only lists them.
std::vector<std::unique_ptr<TFLSet>> OwnedSets;
// Entries declared while no section was current: kept so they are not lost, never used.
std::vector<std::unique_ptr<TFLEintrag>> OrphanEntries;

// The one project file. Written: the lines gather in WriteBuffer until CloseFile hands them to
// the writer. Read: in blocks, a line at a time.
std::unique_ptr<TWholeFileWriter> WriteFile;
std::string WriteBuffer;
TFileWrite WriteResult = TFileWrite::Written; // how the last CloseFile of a written file ended
TBoundedReader ReadFile;
TFileRead ReadResult = TFileRead::Opened; // how the last OpenRead ended
std::string* WriteText = nullptr; // ProjectText's target while it runs; no file is written then
// One line of look-ahead: a section notices its end only by reading the next section's line, which
// LoadMore must then get again.
std::string PushedBackLine;
bool HasPushedBackLine = false;

// Without a hook the text goes to the Qt log, passed as an argument so that a percent sign in it
// is not taken as a format.
void ShowMessage(const std::string& text)
{
    if (TFileLoad::MessageHook)
        TFileLoad::MessageHook(text);
    else
        qWarning("%s", text.c_str());
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Objects created by the running LoadFile.
size_t LoadedObjects = 0;
// A load begun by BeginLoadFile and not yet ended; whether it met the object limit.
bool Loading = false;
bool LimitReached = false;

bool LoadStopRequested()
{
    return TFileLoad::StopRequested && TFileLoad::StopRequested();
}

// The first declared section whose key the line begins with; null for any other line.
TFLSet* SectionOf(std::string_view line)
{
    // ApplyEntries ends a section at the same letter, so a section name that begins otherwise
    // would never be found.
    if (line.empty() || line.front() != 'I')
        return nullptr;
    // The line need only begin with the key, and the first match wins. With "Iab" declared before
    // "Iabc", a line "Iabc" would go to "Iab", so the longer key has to be declared first.
    for (TFLSet* set : FileSets)
        if (StartsWith(line, TrimRight(set->Name)))
            return set;
    return nullptr;
}
} // namespace

// A second call with the same rank replaces the first list. The rank also fixes the order of
// saving and freeing.
void JoinProjectFile(TProjectRank rank, TProjectList list)
{
    ProjectLists()[static_cast<size_t>(rank)] = list;
}

void FreeProjectObjects()
{
    // A load left pending would go on adding objects to the project emptied here.
    TFileLoad::DropPendingLoad();
    for (const TProjectList& list : ProjectLists())
        if (list.Free)
            list.Free();
}

void InitFileLoader()
{
    TFileLoad::DropPendingLoad();
    FileSets.clear();
    OwnedSets.clear();
    OrphanEntries.clear();
    // The section it pointed to is destroyed by now; an entry declared before the next section
    // becomes an orphan instead.
    CurrentSet = nullptr;
    CurrentObject = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Line layer

void TFileLoad::OpenWrite(bool& ok)
{
    WriteBuffer.clear();
    WriteFile = std::make_unique<TWholeFileWriter>();
    // Nothing but the opening happens here; the content reaches the writer in CloseFile. On
    // failure WriteFile is null again, and WriteLine then drops its text.
    ok = WriteFile->Open(FileName);
    if (!ok)
        WriteFile.reset();
}

void TFileLoad::OpenRead(bool& ok)
{
    // A line pushed back while reading an earlier file must not turn up as the first line of this
    // one.
    HasPushedBackLine = false;
    PushedBackLine.clear();
    ReadResult = FileName.empty() ? TFileRead::NotOpened : ReadFile.Open(FileName, MaxProjectFileSize);
    ok = ReadResult == TFileRead::Opened;
    // Some editors put a UTF-8 byte-order mark before the first line.
    if (ok)
        ReadFile.SkipPrefix("\xEF\xBB\xBF");
}

// Ends writing and reading alike. False means that a written file was not completed; with no file
// being written the result is true and WriteResult keeps its earlier value.
bool TFileLoad::CloseFile()
{
    bool complete = true;
    if (WriteFile) {
        WriteResult = WriteFile->Commit(WriteBuffer);
        complete = WriteResult == TFileWrite::Written;
        WriteFile.reset();
        WriteBuffer.clear();
        // clear() alone keeps the capacity, which after a big project would stay allocated.
        WriteBuffer.shrink_to_fit();
    }
    ReadFile.Close();
    HasPushedBackLine = false;
    return complete;
}

void TFileLoad::WriteLine(std::string_view text)
{
    const std::string_view trimmed = TrimRight(text);
    // Comes before the check for a file, so ProjectText runs the same code as saving and gets the
    // same lines while no file is open.
    if (WriteText) {
        WriteText->append(trimmed);
        WriteText->append("\r\n");
        return;
    }
    if (!WriteFile)
        return;
    WriteBuffer.append(trimmed);
    WriteBuffer.append("\r\n");
}

void TFileLoad::ReadLine(std::string& text, bool& ok)
{
    if (HasPushedBackLine) {
        text = std::move(PushedBackLine);
        HasPushedBackLine = false;
        ok = true;
        return;
    }
    ok = ReadFile.ReadLine(text, MaxLineLength);
    // Lines are written with "\r\n". A carriage return left behind would, for one, keep a quoted
    // text from ending in its closing quote, and TFLEString would refuse it.
    if (ok && !text.empty() && text.back() == '\r')
        text.pop_back();
}

// Holds a single line: a second call before the next ReadLine replaces the first.
void TFileLoad::RestoreLine(std::string_view text)
{
    PushedBackLine.assign(text);
    HasPushedBackLine = true;
}

// ---------------------------------------------------------------------------------------------
// Saving and loading

void TFileLoad::SaveFile(bool& ok)
{
    TFileWrite result = TFileWrite::Written;
    SaveFile(ok, result);
}

void TFileLoad::SaveFile(bool& ok, TFileWrite& result)
{
    // A half-built project would be saved incomplete, and CloseFile below would also close the
    // file still being read.
    FinishLoading();
    OpenWrite(ok);
    if (!ok) {
        result = TFileWrite::NotOpened;
        return;
    }
    SaveSections();
    ok = CloseFile();
    result = WriteResult;
}

std::string TFileLoad::ProjectText()
{
    FinishLoading();
    std::string text;
    WriteText = &text;
    SaveSections();
    // Left set, it would send the lines of the next save into a string that no longer exists.
    WriteText = nullptr;
    return text;
}

void TFileLoad::SaveSections()
{
    std::vector<TFileObject*> objects;
    for (const TProjectList& list : ProjectLists()) {
        if (!list.Collect)
            continue;
        objects.clear();
        list.Collect(objects);
        for (TFileObject* object : objects) {
            // Without a section there is nothing to describe the object's lines, so it is left out
            // of the file.
            if (!object->FileSet) {
                if (list.SectionRequired && !WriteText) // said when saving, not at every comparison
                    ShowMessage("IxFileLoadSet not assigned in Unit uInit!");
                continue;
            }
            CurrentObject = object;
            object->FileSet->Save();
        }
    }
    CurrentObject = nullptr;
}

void TFileLoad::LoadFile(bool& ok)
{
    TFileRead result = TFileRead::Opened;
    LoadFile(ok, result);
}

void TFileLoad::LoadFile(bool& ok, TFileRead& result)
{
    // When the file cannot be opened no load is pending, so FinishLoading does nothing and result
    // keeps the reason.
    BeginLoadFile(ok, result);
    FinishLoading();
}

void TFileLoad::BeginLoadFile(bool& ok, TFileRead& result)
{
    FinishLoading(); // objects are added to the project as it is after the load before
    if (CloseEditorHook)
        CloseEditorHook();
    OpenRead(ok);
    result = ReadResult;
    if (!ok)
        return;
    // The limit counts the objects of one load, not those already in the project.
    LoadedObjects = 0;
    LimitReached = false;
    Loading = true;
}

bool TFileLoad::LoadPending()
{
    return Loading;
}

// Builds up to count objects and leaves the load pending when it reached that number, even if the
// file has ended. With one object in the file, LoadMore(1) builds it and stays pending; the next
// call meets the end of the file and finishes the load.
void TFileLoad::LoadMore(size_t count)
{
    if (!Loading)
        return;
    std::string line;
    bool more = true;
    size_t made = 0;
    while (made < count) {
        if (LoadStopRequested())
            break;
        ReadLine(line, more);
        if (!more)
            break;
        // An unknown section disappears whole: its own line matches nothing, and neither do its
        // entry lines, as they do not begin with 'I'.
        TFLSet* set = SectionOf(line);
        if (!set)
            continue;
        // Checked only once a further section was found, so a file with exactly MaxLoadedObjects
        // objects loads without the message.
        if (LoadedObjects >= MaxLoadedObjects) {
            LimitReached = true;
            break;
        }
        set->LoadSet();
        ++made;
    }
    CurrentObject = nullptr;
    if (made == count && !LoadStopRequested())
        return; // the next step goes on from here
    // Cleared before the message and LoadFinished run: a handler that asks for ProjectText gets
    // into FinishLoading, which must find nothing left to do.
    Loading = false;
    CloseFile();
    // Only now, with the file closed: a message box lets events through.
    if (LimitReached)
        ShowMessage(ObjectLimitMessage);
    // Reached after a stop or at the object limit as well. The handler is taken out first, so it
    // runs once and may set a new one for a load it begins itself.
    if (LoadFinished) {
        const std::function<void()> finished = std::move(LoadFinished);
        LoadFinished = nullptr;
        finished();
    }
}

void TFileLoad::FinishLoading()
{
    // One more than a load can create, so LoadMore cannot return early for having reached its
    // count, and one pass ends the load.
    while (Loading)
        LoadMore(MaxLoadedObjects + 1);
}

// Objects already built stay, and LoadFinished is not called.
void TFileLoad::DropPendingLoad()
{
    if (!Loading)
        return;
    Loading = false;
    CurrentObject = nullptr;
    CloseFile();
}

// ---------------------------------------------------------------------------------------------
// Sections

TFLSet::TFLSet()
{
    // The section hands itself to OwnedSets, so it must be created with new and not be deleted by
    // its creator.
    OwnedSets.emplace_back(this);
    FileSets.push_back(this);
    CurrentSet = this;
}

void TFLSet::Save()
{
    TFileLoad::WriteLine(Name);
    std::string line;
    for (const auto& entry : Entries) {
        if (!entry->Written())
            continue;
        // An entry whose WriteValue leaves the line alone would otherwise repeat the value of the
        // entry before it.
        line.clear();
        entry->WriteValue(line);
        TFileLoad::WriteLine(entry->Name + ' ' + line);
    }
}

void TFLSet::LoadSet()
{
    CurrentObject = CreateObject ? CreateObject() : nullptr;
    // Counts a section whose object could not be created too, so the limit bounds the sections
    // handled.
    ++LoadedObjects;
    // The object decides when its lines are read by calling the function it is given. Lines it
    // leaves unread are passed over by LoadMore.
    if (CurrentObject)
        CurrentObject->LoadEntries([this] { ApplyEntries(); });
    else
        ApplyEntries();
}

void TFLSet::ApplyEntries()
{
    std::string line;
    bool ok = true;
    while (!LoadStopRequested()) {
        TFileLoad::ReadLine(line, ok);
        if (!ok)
            break;
        if (line.empty())
            continue;
        // Any line with this first letter ends the section, known or not, so an entry key must not
        // begin with 'I'.
        if (line.front() == 'I') {
            TFileLoad::RestoreLine(line);
            break;
        }
        if (!CurrentObject)
            continue; // the object could not be created: its lines are passed over
        const std::string_view key = std::string_view(line).substr(0, line.find(' '));
        for (const auto& entry : Entries) {
            if (entry->Name == key) {
                // ReadValue overwrites the line that key points into, so key must not be used
                // afterwards; the break sees to that.
                entry->ReadValue(line);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

TFLEintrag::TFLEintrag(std::string_view name)
    : Name(name.substr(0, 16))
{
    // As with sections, the owner deletes the entry, so it must come from new. Names are cut to 16
    // characters; of two that agree in those, reading reaches only the first.
    if (CurrentSet)
        CurrentSet->Entries.emplace_back(this);
    else
        OrphanEntries.emplace_back(this);
}

// An entry without a value of its own is written as its key alone.
void TFLEintrag::WriteValue(std::string& /*line*/) {}

void TFLEintrag::ReadValue(std::string& line)
{
    line = ValuePart(line);
}

// "key 12 a" gives "12 a"; a line without a blank gives an empty text.
std::string TFLEintrag::ValuePart(const std::string& line)
{
    const size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

void TFLEInteger::WriteValue(std::string& line)
{
    int32_t value = 0;
    if (Getter)
        Getter(CurrentObject, value);
    line = std::to_string(value);
}

void TFLEInteger::ReadValue(std::string& line)
{
    line = ValuePart(line);
    int32_t value = 0;
    // Text that is no number leaves the object as it was created.
    if (TextToInt(line, value) && Setter)
        Setter(CurrentObject, value);
}

TFLEOptInteger::TFLEOptInteger(std::string_view name, int32_t byDefault)
    : TFLEInteger(name)
    , Default(byDefault)
{
}

bool TFLEOptInteger::Written()
{
    // Starting from the default, an entry without a getter is not written. A missing line calls no
    // setter on loading, so Default has to equal what a newly created object holds.
    int32_t value = Default;
    if (Getter)
        Getter(CurrentObject, value);
    return value != Default;
}

void TFLEReal::WriteValue(std::string& line)
{
    double value = 0.0;
    if (Getter)
        Getter(CurrentObject, value);
    line = RealToText(value);
}

void TFLEReal::ReadValue(std::string& line)
{
    line = ValuePart(line);
    double value = 0.0;
    // A number beyond the range of a double does not convert.
    if (TextToReal(line, value) && std::isfinite(value) && Setter)
        Setter(CurrentObject, value);
}

TFLEBool::TFLEBool(std::string_view name, TGetter<bool> getter, TSetter<bool> setter)
    : TFLEintrag(name)
    , Getter(std::move(getter))
    , Setter(std::move(setter))
{
}

void TFLEBool::WriteValue(std::string& line)
{
    bool value = false;
    if (Getter)
        Getter(CurrentObject, value);
    line = value ? "true" : "false";
}

void TFLEBool::ReadValue(std::string& line)
{
    line = ValuePart(line);
    if (!Setter)
        return;
    // Only the beginning is compared, so text after the word does no harm; any other value changes
    // nothing.
    if (StartsWith(line, "true"))
        Setter(CurrentObject, true);
    else if (StartsWith(line, "false"))
        Setter(CurrentObject, false);
}

TFLEOptBool::TFLEOptBool(std::string_view name, TGetter<bool> getter, TSetter<bool> setter, bool byDefault)
    : TFLEBool(name, std::move(getter), std::move(setter))
    , Default(byDefault)
{
}

bool TFLEOptBool::Written()
{
    bool value = Default;
    if (Getter)
        Getter(CurrentObject, value);
    return value != Default;
}

void TFLEColor::WriteValue(std::string& line)
{
    uint32_t value = 0;
    if (Getter)
        Getter(CurrentObject, value);
    line = ColorToText(value);
}

void TFLEColor::ReadValue(std::string& line)
{
    line = ValuePart(line);
    uint32_t value = 0;
    if (TextToColor(line, value) && Setter)
        Setter(CurrentObject, value);
}

void TFLEIntXY::WriteValue(std::string& line)
{
    int32_t x = 0;
    int32_t y = 0;
    if (GetterX)
        GetterX(CurrentObject, x);
    if (GetterY)
        GetterY(CurrentObject, y);
    line = "x=" + std::to_string(x) + " y=" + std::to_string(y);
}

namespace {
// The run of digits starting at index from (0-based); its end is the first non-digit or size.
size_t DigitsEnd(std::string_view s, size_t from)
{
    // A start behind the end of the text comes back unchanged, which callers read as "no digits".
    size_t i = from;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return i;
}

// value = "x" any digits any "y" any digits [anything]
bool ParseIntXY(std::string_view v, int32_t& x, int32_t& y)
{
    if (v.empty() || v[0] != 'x')
        return false;
    // For "x=10 y=20" the first number spans 2 to 4, 'y' stands at 5 and the second number spans 7
    // to 9. The characters at 1, 4 and 6 may be anything. A minus sign is no digit, so a negative
    // number is refused.
    const size_t xFirst = 2;
    const size_t xEnd = DigitsEnd(v, xFirst);
    if (xEnd <= xFirst || xEnd >= v.size())
        return false; // no digit, or nothing behind them
    const size_t yLetter = xEnd + 1;
    if (yLetter >= v.size() || v[yLetter] != 'y')
        return false;
    const size_t yFirst = yLetter + 2;
    const size_t yEnd = DigitsEnd(v, yFirst);
    if (yFirst > v.size() || yEnd <= yFirst)
        return false;
    // x may already be set when y fails, so the caller must use neither after false.
    return TextToInt(v.substr(xFirst, xEnd - xFirst), x) && x <= MaxGeometry
        && TextToInt(v.substr(yFirst, yEnd - yFirst), y) && y <= MaxGeometry;
}
} // namespace

void TFLEIntXY::ReadValue(std::string& line)
{
    line = ValuePart(line);
    int32_t x = 0;
    int32_t y = 0;
    if (!ParseIntXY(line, x, y))
        return;
    if (SetterX)
        SetterX(CurrentObject, x);
    if (SetterY)
        SetterY(CurrentObject, y);
}

namespace {
// The text as it may stand between two double quotes on one line: without control characters
// anywhere and without trailing blanks.
std::string QuotableText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // Compared as unsigned, because the bytes of UTF-8 letters beyond ASCII are negative in a
    // signed char and would be dropped.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32)
            result.push_back(c);
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}
} // namespace

void TFLEString::WriteValue(std::string& line)
{
    std::string value;
    if (Getter)
        Getter(CurrentObject, value);
    // Quotes inside the text need no escape, as reading strips just the first and the last
    // character: a"b is written as "a"b" and comes back as a"b.
    line = '"' + QuotableText(value) + '"';
}

void TFLEString::ReadValue(std::string& line)
{
    line = ValuePart(line);
    if (line.empty() || line.front() != '"' || line.back() != '"')
        return;
    // A lone quote is both first and last character and passes the check above; it counts as an
    // empty text.
    if (Setter)
        Setter(CurrentObject, line.size() < 2 ? std::string() : line.substr(1, line.size() - 2));
}

TFLEOptString::TFLEOptString(std::string_view name, std::string byDefault)
    : TFLEString(name)
    , Default(std::move(byDefault))
{
}

bool TFLEOptString::Written()
{
    std::string value = Default;
    if (Getter)
        Getter(CurrentObject, value);
    return value != Default;
}

void TFLEFont::WriteValue(std::string& line)
{
    TFontValue font;
    if (Getter)
        Getter(CurrentObject, font);
    // A double quote would end the name early on reading.
    std::string name = QuotableText(font.Name);
    std::erase(name, '"');
    line = "name=\"" + name + "\" size=" + std::to_string(font.Size)
         + " color=" + ColorToText(font.Color);
    const std::pair<bool, const char*> styles[] = {
        {font.Bold, "bold"}, {font.Italic, "italic"},
        {font.StrikeOut, "strikeout"}, {font.Underline, "underline"}};
    bool first = true;
    for (const auto& [set, word] : styles) {
        if (!set)
            continue;
        // Bold and italic together give " style=bold,italic"; with no style set the part is
        // missing.
        line += first ? " style=" : ",";
        line += word;
        first = false;
    }
}

namespace {
// The text behind the first occurrence of key up to the next blank (or the end when
// toEndAllowed); false when key is missing or, without toEndAllowed, no blank follows.
bool FontPart(std::string_view v, std::string_view key, bool toEndAllowed, std::string_view& part)
{
    const size_t at = v.find(key);
    if (at == std::string_view::npos)
        return false;
    const size_t first = at + key.size();
    const size_t blank = v.find(' ', first);
    // The size is always followed by the colour, so it needs a blank behind it; colour or style
    // may end the line.
    if (blank == std::string_view::npos && !toEndAllowed)
        return false;
    part = v.substr(first, blank == std::string_view::npos ? std::string_view::npos : blank - first);
    return true;
}
} // namespace

void TFLEFont::ReadValue(std::string& line)
{
    line = ValuePart(line);
    const std::string_view v = line;
    // Parts that are missing or unreadable keep the values of a new TFontValue, and the setter is
    // called in any case.
    TFontValue font;
    const size_t nameAt = v.find("name=\"");
    if (nameAt != std::string_view::npos) {
        const size_t first = nameAt + 6;
        const size_t closing = v.find('"', first);
        // An empty name counts as missing.
        if (closing != std::string_view::npos && closing > first)
            font.Name = std::string(v.substr(first, closing - first));
    }
    std::string_view part;
    int32_t size = 0;
    if (FontPart(v, "size=", false, part) && TextToInt(part, size))
        font.Size = size;
    uint32_t color = 0;
    if (FontPart(v, "color=", true, part) && TextToColor(part, color))
        font.Color = color;
    if (FontPart(v, "style=", true, part)) {
        font.Bold = part.find("bold") != std::string_view::npos;
        font.Italic = part.find("italic") != std::string_view::npos;
        font.StrikeOut = part.find("strikeout") != std::string_view::npos;
        font.Underline = part.find("underline") != std::string_view::npos;
    }
    if (Setter)
        Setter(CurrentObject, font);
}
