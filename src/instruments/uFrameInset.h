#pragma once
// The room inside an instrument's frame.
#include <algorithm>
#include <cstdint>

// size - 2 * frameWidth, and 0 where the frame is wider than half the size: the inner width or
// height of an element whose children are inset by its frame width on both sides. Any value,
// however absurd, gives a size in 0..size.
inline int InsetSize(int size, int frameWidth)
{
    const int64_t inner = int64_t{size} - 2 * int64_t{frameWidth};
    return static_cast<int>(std::clamp<int64_t>(inner, 0, std::max(size, 0)));
}
