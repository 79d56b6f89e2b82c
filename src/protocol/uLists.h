#pragma once
// The two small growable lists of the channel table and the instruments: a list of channel
// numbers (TIntList) and a list of references (TPtrList). Items always holds exactly Count
// entries.
#include <cstdint>
#include <vector>

class TIntList {
public:
    explicit TIntList(int initialCount = 0) : Items(initialCount, 0) {}

    void Add(int32_t value) { Items.push_back(value); }
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
    int32_t operator[](int i) const { return Items[i]; }

    std::vector<int32_t> Items;
};

class TPtrList {
public:
    void Add(void* item) { Items.push_back(item); }
    void Clear() { Items.clear(); }
    // Deletes the entry equal to item, if there is one, and closes the gap.
    void Remove(const void* item);
    bool Contains(const void* item) const;
    int Count() const { return static_cast<int>(Items.size()); }
    void* operator[](int i) const { return Items[i]; }

    std::vector<void*> Items;
};
