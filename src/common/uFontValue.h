#pragma once
// The font value passed between instruments, property rows and project files: a plain copy,
// converted to a QFont only at the widget boundary.
#include <cstdint>
#include <string>

// The colour value that means "the platform's default text colour" (drawn black).
constexpr uint32_t clDefault = 0x20000000;

struct TFontValue {
    std::string Name = "default"; // "default": the platform's default family
    int Size = 0;                 // points; 0: the platform's default size
    uint32_t Color = clDefault;   // 0x00BBGGRR or clDefault
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;

    bool operator==(const TFontValue&) const = default;
};
