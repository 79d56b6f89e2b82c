#pragma once
// The list of instrument kinds: one line per kind, in the order the project file declares the
// kinds' sections (and the start-up builds their listings) and the edit page shows their add
// buttons, in columns of three. Start-up, the main window's add
// buttons, shut-down and the loader fuzz target loop over it; nothing else names every kind.
//
// A kind that is not built yet stands in the list with its code, section key and add button,
// so its button has its place and caption. Building a kind means its own files (the class with
// KindCode, CreateOnSheet, BuildEditorListing, BuildFileSet and ClassFileSet) and turning its
// line into KindOf<TIxTheClass>(...).
#include <vector>

#include "instruments/uIxControls.h"

class TFLSet;

struct TIxKind {
    int Code = 0;                     // Kind of its instruments; key of its listing
    const char* Section = nullptr;    // key of its project-file section
    const char* AddCaption = nullptr; // caption of its add button on the edit page
    // The class's members; null while the kind is not built yet (its button does nothing and
    // its section is not declared).
    TIxElement* (*CreateOnSheet)() = nullptr;
    void (*BuildEditorListing)() = nullptr;
    void (*BuildFileSet)(TFLSet& section) = nullptr;
    TFLSet** ClassFileSet = nullptr;

    bool Built() const { return CreateOnSheet != nullptr; }
};

// A built kind: class T provides KindCode and the class members.
template <class T>
TIxKind KindOf(const char* section, const char* addCaption)
{
    return {T::KindCode, section, addCaption,
            []() -> TIxElement* { return T::CreateOnSheet(); }, &T::BuildEditorListing,
            &T::BuildFileSet, &T::ClassFileSet};
}

// A kind still to come.
TIxKind Planned(int code, const char* section, const char* addCaption);

// Every kind, in section order. Read-only; GUI thread.
extern const std::vector<TIxKind> IxKinds;

// The kind with the code, or null.
const TIxKind* FindIxKind(int code);

// Start-up, GUI thread: the listing builders of every built kind (each listing is built when
// first shown), then their sections, in list order (after InitFileLoader and the interfaces'
// sections).
void BuildIxListings();
void DeclareIxSections();
// The section of one built kind: declared with its key and CreateOnSheet, filled by the
// kind's BuildFileSet, kept as its ClassFileSet.
void DeclareIxSection(const TIxKind& kind);
// Shut-down: the classes forget their sections (InitFileLoader frees them).
void ForgetIxSections();
