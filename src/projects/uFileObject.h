#pragma once
// Every object a project file holds: interfaces (TIxPort) and instruments (TIxElementBase).
// Apart from the file engine (uFileLoader), so that the two bases need only this.
#include <functional>

class TFLSet;

class TFileObject {
public:
    virtual ~TFileObject() = default;
    // The section of the object's class (one per class, shared, not owned).
    TFLSet* FileSet = nullptr;

    // Loading a project: the reader calls this with the step that gives the object the entry
    // lines of its section. An object that has something to hold back meanwhile wraps the step.
    // GUI thread.
    virtual void LoadEntries(const std::function<void()>& apply) { apply(); }
};
