#include "common/uNumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
size_t Put(char* out, const char* text)
{
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return length;
}

// The "." of the C locale's digits becomes separator.
void PlaceSeparator(char* first, char* last, char separator)
{
    if (separator == '.')
        return;
    if (char* point = std::find(first, last, '.'); point != last)
        *point = separator;
}
} // namespace

size_t FormatReal(char* out, double value, char separator)
{
    if (std::isnan(value))
        return Put(out, "Nan");
    if (std::isinf(value))
        return Put(out, value > 0 ? "+Inf" : "-Inf");
    // The digits of "%.15g": the shortest text of the value rounded to 15 significant digits,
    // with no trailing zeros in the fraction and an exponent of at least two digits.
    char* end = std::to_chars(out, out + NumberTextRoom, value, std::chars_format::general, 15).ptr;
    char* exponent = std::find(out, end, 'e');
    char* mantissaEnd = exponent;
    if (exponent != end) {
        // "e+05" becomes "E+5", "e-07" "E-7", "e+100" stays "E+100".
        char* digits = exponent + 2;
        while (end - digits > 1 && *digits == '0')
            ++digits;
        const char sign = exponent[1];
        *mantissaEnd++ = 'E';
        *mantissaEnd++ = sign;
        mantissaEnd = std::copy(digits, end, mantissaEnd);
    }
    PlaceSeparator(out, mantissaEnd, separator);
    return static_cast<size_t>(mantissaEnd - out);
}

void AppendReal(std::string& text, double value, char separator)
{
    char buffer[NumberTextRoom];
    text.append(buffer, FormatReal(buffer, value, separator));
}

size_t FormatFixed(char* out, double value, int decimals, char separator)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e40)
        return 0;
    decimals = std::clamp(decimals, 0, 17);
    const auto [end, error] =
        std::to_chars(out, out + NumberTextRoom, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return 0;
    PlaceSeparator(out, end, separator);
    return static_cast<size_t>(end - out);
}

void AppendFixed(std::string& text, double value, int decimals, char separator)
{
    char buffer[NumberTextRoom];
    text.append(buffer, FormatFixed(buffer, value, decimals, separator));
}

void AppendInteger(std::string& text, int64_t value)
{
    char buffer[24];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
