#pragma once
// Project files (".orvp"): the section declarations, the entry kinds and the reader and writer.
#include <string>

class TFLSet;

// Every object a project file holds: interfaces and instruments. FileSet is the section of the
// object's class (one per class, shared, not owned).
class TFileObject {
public:
    virtual ~TFileObject() = default;
    TFLSet* FileSet = nullptr;
};
