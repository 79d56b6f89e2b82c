#pragma once
// Project files (".orvp"): the section declarations, the entry kinds and the reader and writer.
//
// A project file is plain text, one item per line, lines ended by CR LF. It is a sequence of
// sections: a header line holding the section key ("IXCOMPORT") followed by entry lines
// ("framewidth 1": the entry key, one blank, the value text). Every interface class and every
// instrument class declares its section once at start-up, binding each entry to a getter and a
// setter of the class; the entries call them on CurrentObject at the moment of saving or
// loading. All of this runs on the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/uFontValue.h"
#include "projects/uFileObject.h"
#include "projects/uSafeFile.h"

// ---------------------------------------------------------------------------------------------
// Unit state

extern std::vector<TFLSet*> FileSets; // every section in declaration order
extern TFLSet* CurrentSet;            // the section declared last; new entries join it
extern TFileObject* CurrentObject;    // the object being saved or loaded
extern std::string FileName;          // the current project file; empty when there is none
extern std::string ProjectFolder;     // folder of the last opened or saved project file

// Longest line the reader delivers; the rest of a longer line is dropped.
constexpr size_t MaxLineLength = 64 * 1024;

// The longest file that is read as a project. Projects are a few kilobytes; anything longer
// is something else, and reading it would only keep the user waiting.
constexpr int64_t MaxProjectFileSize = 8 * 1024 * 1024;

// Positions and sizes of instruments lie in 0..MaxGeometry pixels. The reader rejects a larger
// number as it rejects a negative one, and the geometry setters refuse it, so that the property
// panel can never save a file that does not load (nor an instrument that takes gigabytes).
constexpr int32_t MaxGeometry = 8192;

// Loading stops after this many objects (interfaces and instruments) with a message; the
// objects created so far stay.
constexpr size_t MaxLoadedObjects = 1000;
inline const char* const ObjectLimitMessage =
    "Die Projektdatei enthält mehr als 1000 Objekte. Nur die ersten 1000 wurden geladen.";

// Starts an empty FileSets, freeing any sections declared before (tests start over this way).
void InitFileLoader();

// ---------------------------------------------------------------------------------------------
// The objects of the project

// The objects a project file holds live in lists above the file engine: every interface
// (PortList), then every instrument (ElementList). The unit that owns a list joins it here when
// the program starts (uPorts, uIxElementBase); saving writes the lists in rank order, and
// closing a project frees them in the same order.
enum class TProjectRank { Interfaces, Instruments };
struct TProjectList {
    // Appends the objects to save, in list order.
    void (*Collect)(std::vector<TFileObject*>& objects) = nullptr;
    // Destroys every object of the list, so that the list is empty.
    void (*Free)() = nullptr;
    // Whether saving an object without a section is reported (an instrument class whose section
    // was not declared) or the object is left out silently.
    bool SectionRequired = false;
};
void JoinProjectFile(TProjectRank rank, TProjectList list);
// Destroys every object of the project, the interfaces first. GUI thread.
void FreeProjectObjects();

// ---------------------------------------------------------------------------------------------
// Reader and writer

class TFileLoad {
public:
    virtual ~TFileLoad() = default;

    // Writes the whole project to FileName: every interface of PortList, then every element of
    // ElementList except sub-elements, each in list order. The file ends up with the whole
    // project or as it was (TWholeFileWriter); ok is false when it could not be written, and
    // result tells how it stands.
    static void SaveFile(bool& ok);
    static void SaveFile(bool& ok, TFileWrite& result);
    // The text SaveFile would write now, line ends included; touches no file. Tells whether
    // the project has changed since it was last loaded or saved.
    static std::string ProjectText();
    // Adds the interfaces and instruments of FileName to the current project. Closes the
    // property editor first. ok is false only when the file cannot be opened, which is refused
    // for anything but a regular file of at most MaxProjectFileSize bytes (result tells why);
    // nothing is created then. A UTF-8 byte-order mark at the start is skipped. Loading stops
    // early, keeping what it created, after MaxLoadedObjects objects (the message follows once
    // the file is closed) or when StopRequested says so. It never runs pending events: no
    // command can start in between.
    static void LoadFile(bool& ok);
    static void LoadFile(bool& ok, TFileRead& result);

    // LoadFile in steps, so that the caller can let the event loop run between them (a big
    // project builds its instruments while the window already answers). BeginLoadFile opens
    // the file as LoadFile does and creates nothing; LoadMore creates up to count more objects
    // and, once the file is done, ends the load as LoadFile does (the limit message, then
    // LoadFinished). While a load is pending, anything that works on the whole project finishes
    // it first: saving and ProjectText do so here, a further load as well.
    static void BeginLoadFile(bool& ok, TFileRead& result);
    static bool LoadPending();
    static void LoadMore(size_t count);
    static void FinishLoading();
    // Ends a pending load where it stands, without LoadFinished (the project is being closed).
    static void DropPendingLoad();
    // Told once, and then unset, when a load begun by BeginLoadFile has created its last object.
    static std::function<void()> LoadFinished;

    // The line layer over the one project file.
    // Opens FileName through a TWholeFileWriter; the lines are collected and written by
    // CloseFile, so that nothing of the file changes before the whole project is known.
    static void OpenWrite(bool& ok);
    static void OpenRead(bool& ok);  // clears the pushed-back line
    static bool CloseFile();         // false when a file being written could not be completed
    static void WriteLine(std::string_view text);             // right-trimmed, then CR LF
    static void ReadLine(std::string& text, bool& ok);         // without the line end, not trimmed
    static void RestoreLine(std::string_view text);           // delivered again by the next ReadLine

    // Run by LoadFile before anything is read, so that no property row stays bound to an object
    // of the closed project. Set by the GUI (the property editor lives there).
    static std::function<void()> CloseEditorHook;
    // Shows a message to the user; unset, the message goes to the log.
    static std::function<void(const std::string&)> MessageHook;
    // Asked before every line while loading: true ends the loading there (the program is
    // asked to end). Any thread may make it true; it is read on the GUI thread.
    static bool (*StopRequested)();

private:
    // Every interface of PortList, then every element of ElementList except sub-elements,
    // each through its section, line by line through WriteLine.
    static void SaveSections();
};

// ---------------------------------------------------------------------------------------------
// Entries

// One entry declaration: its key and how its value is written and read. The constructor
// appends the entry to CurrentSet, which owns it.
class TFLEintrag : public TFileLoad {
public:
    explicit TFLEintrag(std::string_view name);
    std::string Name; // at most 16 characters

    // Replaces line by the value text of this entry for CurrentObject.
    virtual void WriteValue(std::string& line);
    // Receives a whole entry line, replaces it by its value part, and gives an accepted value
    // to CurrentObject; a rejected value leaves the object as it was.
    virtual void ReadValue(std::string& line);
    // False leaves this entry's line out when CurrentObject is saved. Every kind but
    // TFLEOptInteger, TFLEOptBool and TFLEOptString is always written, whatever its value.
    virtual bool Written() { return true; }

protected:
    // The value part of an entry line: everything behind the key and the one blank after it.
    static std::string ValuePart(const std::string& line);
};

template <class V>
using TGetter = std::function<void(TFileObject*, V&)>;
template <class V>
using TSetter = std::function<void(TFileObject*, V)>;

// Decimal, "-" for negative values; reads digits only.
class TFLEInteger : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<int32_t> Getter;
    TSetter<int32_t> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// A TFLEInteger written only when its value differs from Default, for numbers that a section
// gained later (as TFLEOptBool for flags).
class TFLEOptInteger : public TFLEInteger {
public:
    TFLEOptInteger(std::string_view name, int32_t byDefault);
    int32_t Default;
    bool Written() override;
};

// General format, the user's decimal separator; reads "," and "." alike.
class TFLEReal : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<double> Getter;
    TSetter<double> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// "true" / "false"; reads any value beginning with one of them (case as written).
class TFLEBool : public TFLEintrag {
public:
    TFLEBool(std::string_view name, TGetter<bool> getter, TSetter<bool> setter);
    TGetter<bool> Getter;
    TSetter<bool> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// A TFLEBool written only when its value differs from Default. For flags that a section gained
// later: the files of projects that leave the flag alone stay byte for byte as they were, and
// a program that does not know the key never meets it in them.
class TFLEOptBool : public TFLEBool {
public:
    TFLEOptBool(std::string_view name, TGetter<bool> getter, TSetter<bool> setter, bool byDefault);
    bool Default;
    bool Written() override;
};

// "$" and 8 upper-case hex digits of 0x00BBGGRR; reads decimal or "$" hex.
class TFLEColor : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<uint32_t> Getter;
    TSetter<uint32_t> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// "x=" X " y=" Y; both numbers are set or neither, and only when both lie in 0..MaxGeometry.
class TFLEIntXY : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<int32_t> GetterX;
    TSetter<int32_t> SetterX;
    TGetter<int32_t> GetterY;
    TSetter<int32_t> SetterY;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// The text between double quotes. Control characters and trailing blanks are not written, so a
// text can never break the line structure; a text holding double quotes reads back unchanged,
// as the reader takes everything between the first and the last character.
class TFLEString : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<std::string> Getter;
    TSetter<std::string> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// A TFLEString written only when its text differs from Default, for texts of which most
// objects use few (the table recorder's sixteen columns): a text left at its default costs no
// line, and one set back to empty while its default is not is written as "".
class TFLEOptString : public TFLEString {
public:
    TFLEOptString(std::string_view name, std::string byDefault);
    std::string Default;
    bool Written() override;
};

// name="Segoe UI" size=12 color=$00000000 style=bold,italic. Reading starts from the default
// font and always calls the setter; missing or invalid parts keep the default.
class TFLEFont : public TFLEintrag {
public:
    using TFLEintrag::TFLEintrag;
    TGetter<TFontValue> Getter;
    TSetter<TFontValue> Setter;
    void WriteValue(std::string& line) override;
    void ReadValue(std::string& line) override;
};

// ---------------------------------------------------------------------------------------------
// Sections

// Binds an accessor of class T (a member function pointer such as &T::GetLeft, or any callable
// taking T&) to the object given at call time. An object of another class is left alone.
template <class T, class V, class Get>
TGetter<V> BindGetter(Get get)
{
    return [get](TFileObject* object, V& value) {
        if (auto* target = dynamic_cast<T*>(object))
            value = static_cast<V>(std::invoke(get, *target));
    };
}

template <class T, class V, class Set>
TSetter<V> BindSetter(Set set)
{
    return [set](TFileObject* object, V value) {
        if (auto* target = dynamic_cast<T*>(object))
            std::invoke(set, *target, value);
    };
}

// One section declaration, one per class. The entry builders append in the order the lines are
// written:
//   auto& s = DeclareSection("IXNUMERICDISP", &TIxNumericDisp::CreateOnSheet);
//   s.String<T>("denom", &T::GetElemName, &T::SetElemName)
//    .IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop);
class TFLSet {
    // Only DeclareSection creates sections: they belong to the unit and live until the program
    // ends (or the next InitFileLoader).
    TFLSet(); // joins FileSets and becomes CurrentSet
    template <class Create>
    friend TFLSet& DeclareSection(std::string_view key, Create create);

public:
    TFLSet(const TFLSet&) = delete;
    TFLSet& operator=(const TFLSet&) = delete;

    std::string Name; // the header line; at most 16 characters
    std::vector<std::unique_ptr<TFLEintrag>> Entries;
    // A new object of the declaring class with all its defaults, registered in its list.
    std::function<TFileObject*()> CreateObject;

    // Writes the header and every entry for CurrentObject.
    void Save();
    // Creates a fresh object and applies the entry lines up to the next header or the end; an
    // element's edit frame is fitted once, after the last entry.
    void LoadSet();

    template <class T, class Get, class Set>
    TFLSet& Integer(std::string_view key, Get get, Set set)
    {
        return Add<TFLEInteger, T, int32_t>(key, get, set);
    }
    template <class T, class Get, class Set>
    TFLSet& Real(std::string_view key, Get get, Set set)
    {
        return Add<TFLEReal, T, double>(key, get, set);
    }
    template <class T, class Get, class Set>
    TFLSet& Color(std::string_view key, Get get, Set set)
    {
        return Add<TFLEColor, T, uint32_t>(key, get, set);
    }
    template <class T, class Get, class Set>
    TFLSet& String(std::string_view key, Get get, Set set)
    {
        return Add<TFLEString, T, std::string>(key, get, set);
    }
    template <class T, class Get, class Set>
    TFLSet& Font(std::string_view key, Get get, Set set)
    {
        return Add<TFLEFont, T, TFontValue>(key, get, set);
    }
    template <class T, class Get, class Set>
    TFLSet& Bool(std::string_view key, Get get, Set set)
    {
        CurrentSet = this;
        new TFLEBool(key, BindGetter<T, bool>(get), BindSetter<T, bool>(set));
        return *this;
    }
    template <class T, class Get, class Set>
    TFLSet& OptionalBool(std::string_view key, Get get, Set set, bool byDefault)
    {
        CurrentSet = this;
        new TFLEOptBool(key, BindGetter<T, bool>(get), BindSetter<T, bool>(set), byDefault);
        return *this;
    }
    template <class T, class Get, class Set>
    TFLSet& OptionalInteger(std::string_view key, Get get, Set set, int32_t byDefault)
    {
        CurrentSet = this;
        auto* entry = new TFLEOptInteger(key, byDefault);
        entry->Getter = BindGetter<T, int32_t>(get);
        entry->Setter = BindSetter<T, int32_t>(set);
        return *this;
    }
    template <class T, class Get, class Set>
    TFLSet& OptionalString(std::string_view key, Get get, Set set, std::string byDefault)
    {
        CurrentSet = this;
        auto* entry = new TFLEOptString(key, std::move(byDefault));
        entry->Getter = BindGetter<T, std::string>(get);
        entry->Setter = BindSetter<T, std::string>(set);
        return *this;
    }
    template <class T, class GetX, class SetX, class GetY, class SetY>
    TFLSet& IntXY(std::string_view key, GetX getX, SetX setX, GetY getY, SetY setY)
    {
        CurrentSet = this;
        auto* entry = new TFLEIntXY(key);
        entry->GetterX = BindGetter<T, int32_t>(getX);
        entry->SetterX = BindSetter<T, int32_t>(setX);
        entry->GetterY = BindGetter<T, int32_t>(getY);
        entry->SetterY = BindSetter<T, int32_t>(setY);
        return *this;
    }

private:
    // The entry lines of the section being loaded, given to CurrentObject.
    void ApplyEntries();

    template <class Entry, class T, class V, class Get, class Set>
    TFLSet& Add(std::string_view key, Get get, Set set)
    {
        CurrentSet = this;
        auto* entry = new Entry(key);
        entry->Getter = BindGetter<T, V>(get);
        entry->Setter = BindSetter<T, V>(set);
        return *this;
    }
};

// Declares a section: a new TFLSet with the key (cut to 16 characters) and the creating
// function of the class (any callable returning a pointer to a TFileObject).
template <class Create>
TFLSet& DeclareSection(std::string_view key, Create create)
{
    auto* set = new TFLSet;
    set->Name = std::string(key.substr(0, 16));
    set->CreateObject = [create]() -> TFileObject* { return std::invoke(create); };
    return *set;
}
