#include "instruments/uNumberText.h"

#include <algorithm>

#include "common/uConvert.h"

namespace {
// More padding than any double can fill; keeps an absurd setting from exhausting memory.
constexpr int MaxPlaces = 255;
}

std::string ValueToText(double v, bool& ok)
{
    std::string text = RealToText(v);
    ok = !text.empty();
    return text;
}

std::string FormatDecimals(std::string_view s, int places, bool fixed)
{
    if (s.find_first_of("0123456789") == std::string_view::npos)
        return std::string(s);
    places = std::min(places, MaxPlaces);
    const size_t e = s.find_first_of("Ee");
    const std::string_view mantissa = s.substr(0, e);
    const std::string_view exponent = e == std::string_view::npos ? std::string_view() : s.substr(e);

    std::string result;
    const size_t sep = mantissa.find_first_of(",.");
    if (sep != std::string_view::npos) {
        const size_t after = mantissa.size() - sep - 1;
        if (places < 0 || after > static_cast<size_t>(places)) {
            result = places > 0 ? std::string(mantissa.substr(0, sep + 1 + places))
                                : std::string(mantissa.substr(0, sep));
        } else {
            result = std::string(mantissa);
            if (fixed)
                result.append(static_cast<size_t>(places) - after, '0');
        }
    } else {
        result = std::string(mantissa);
        if (fixed && places > 0) {
            result += DecimalSeparator;
            result.append(static_cast<size_t>(places), '0');
        }
    }
    result += exponent;
    return result;
}
