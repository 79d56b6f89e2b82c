#pragma once
// The project-file entries that the instrument sections share. A section states only what is
// its own and calls these where its entries stand in its order, which differs between kinds
// (the numeric display writes "position" before its show flags, the LED after them), as do
// the keys of the name flag ("showName" or "showDenom"). Start-up, GUI thread.
#include <string_view>

class TFLSet;

// "denom": the name.
void AddNameEntry(TFLSet& section);
// "source": the formula (or the output channel of the sending kinds).
void AddSourceEntry(TFLSet& section);
// The name's show flag under the kind's key ("showName" or "showDenom").
void AddShowNameEntry(TFLSet& section, std::string_view key);
// "showSource": the formula's show flag.
void AddShowSourceEntry(TFLSet& section);
// "position" (x = Left, y = Top) and "size" (x = Width, y = Height).
void AddGeometryEntries(TFLSet& section);
