/*
 * Finds entries by comparing pointers in a linear scan; Remove keeps the order of the others.
 */
#include "protocol/uLists.h"

#include <algorithm>

void TPtrList::Remove(const void* item)
{
    auto it = std::find(Items.begin(), Items.end(), item);
    if (it != Items.end())
        Items.erase(it);
}

bool TPtrList::Contains(const void* item) const
{
    return std::find(Items.begin(), Items.end(), item) != Items.end();
}
