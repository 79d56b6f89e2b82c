#pragma once
// The list of interface kinds: one line per kind, in the order the project file declares the
// kinds' sections. Start-up, the interface page's add buttons, the interface sheet's boxes and
// settings pages, shut-down and the loader fuzz target loop over it; nothing else names every
// interface kind.
//
// A new kind is its own files (the interface with BuildFileSet and ClassFileSet, its box with
// UpdateText, its settings page) and one line here: PortKindOf<TInterface, TBox, TPage>(...).
#include <vector>

class QWidget;
class TFLSet;
class TIxPort;
class TPortBox;
class TPortPage;

struct TPortKind {
    const char* Section = nullptr;    // key of its project-file section
    const char* AddCaption = nullptr; // caption of its add button on the interface page
    const char* Picture = nullptr;    // its 44 x 12 picture, on the add button and in its boxes
    const char* BoxTitle = nullptr;   // the title of its boxes on the interface sheet
    // A new interface of the kind, as its add button makes it (GUI thread).
    TIxPort* (*CreateNew)() = nullptr;
    // A new interface with the class's defaults, as loading its section makes it.
    TIxPort* (*CreateObject)() = nullptr;
    void (*BuildFileSet)(TFLSet& section) = nullptr;
    TFLSet** ClassFileSet = nullptr;
    // True for the interfaces of this kind.
    bool (*IsKindOf)(const TIxPort* port) = nullptr;
    // Its box (title and picture not yet set) in the sheet's box column, and its settings page.
    TPortBox* (*CreateBox)(QWidget* column) = nullptr;
    TPortPage* (*CreatePage)() = nullptr;
};

// The kind of interface class T, with box class B and settings page class P. The add button
// makes its interface with T::CreateNew where the class has one, else with T's defaults.
template <class T, class B, class P>
TPortKind PortKindOf(const char* section, const char* addCaption, const char* picture,
                     const char* boxTitle)
{
    TPortKind kind{section, addCaption, picture, boxTitle};
    if constexpr (requires { T::CreateNew(); })
        kind.CreateNew = []() -> TIxPort* { return T::CreateNew(); };
    else
        kind.CreateNew = []() -> TIxPort* { return new T; };
    kind.CreateObject = []() -> TIxPort* { return new T; };
    kind.BuildFileSet = &T::BuildFileSet;
    kind.ClassFileSet = &T::ClassFileSet;
    kind.IsKindOf = [](const TIxPort* port) { return dynamic_cast<const T*>(port) != nullptr; };
    kind.CreateBox = [](QWidget* column) -> TPortBox* { return new B(column); };
    kind.CreatePage = []() -> TPortPage* { return new P; };
    return kind;
}

// Every kind, in section order. Read-only; GUI thread.
extern const std::vector<TPortKind> PortKinds;

// The kind with the section key, or null.
const TPortKind* FindPortKind(const char* section);
// The kind of the interface, or null.
const TPortKind* PortKindOfPort(const TIxPort* port);
// The kind's place in the list, counted from 1: the BoxKind of its boxes. 0 for null.
int PortKindNumber(const TPortKind* kind);

// Start-up, GUI thread: the sections of every kind in list order (after InitFileLoader,
// before the instruments' sections).
void DeclarePortSections();
// The section of one kind: declared with its key and CreateObject, filled by the kind's
// BuildFileSet, kept as its ClassFileSet.
void DeclarePortSection(const TPortKind& kind);
// Shut-down: the classes forget their sections (InitFileLoader frees them).
void ForgetPortSections();
