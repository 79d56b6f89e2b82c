#pragma once
// Tests that run once for every built instrument kind: the kind codes from the kind list, and
// the test names after the kinds' sections.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "instruments/uIxKinds.h"

inline std::vector<int> BuiltKindCodes()
{
    std::vector<int> codes;
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            codes.push_back(kind.Code);
    return codes;
}

inline std::string KindName(const testing::TestParamInfo<int>& info)
{
    return FindIxKind(info.param)->Section;
}
