/*
 * Makes display text in two independent steps: ValueToText converts the number, and FormatDecimals
 * then edits the characters without any further arithmetic. FormatDecimals splits off an exponent
 * so that FormatMantissa sees only the digits before it.
 */
#include "instruments/uNumberText.h"

#include <algorithm>

#include "common/uConvert.h"

bool ValueToText(double value, std::string& text)
{
    try {
        text = RealToText(value);
        return true;
    } catch (...) {
        text.clear();
        return false;
    }
}

namespace {
std::string FormatMantissa(std::string_view s, int places, bool fixed)
{
    const size_t separator = s.find_first_of(",.");
    if (separator == std::string_view::npos) {
        std::string result(s);
        if (fixed && places > 0) {
            result += DecimalSeparator;
            result.append(static_cast<size_t>(places), '0');
        }
        return result;
    }
    const size_t after = s.size() - separator - 1;
    // With places 2, "1,239" has three characters after the separator and becomes "1,23"; with
    // places 0 the separator goes too, leaving "1".
    if (after > static_cast<size_t>(places))
        return std::string(s.substr(0, places > 0 ? separator + 1 + places : separator));
    std::string result(s);
    // The cut above ensures after <= places, so this unsigned subtraction cannot wrap.
    if (fixed)
        result.append(static_cast<size_t>(places) - after, '0');
    return result;
}
} // namespace

std::string FormatDecimals(std::string_view s, int places, bool fixed)
{
    places = std::max(places, 0);
    if (s.find_first_of("0123456789") == std::string_view::npos)
        return std::string(s);
    const size_t exponent = s.find_first_of("eE");
    if (exponent == std::string_view::npos)
        return FormatMantissa(s, places, fixed);
    return FormatMantissa(s.substr(0, exponent), places, fixed) + std::string(s.substr(exponent));
}
