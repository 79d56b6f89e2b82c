#include "common/uConvert.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/uNumberFormat.h"

char DecimalSeparator = ',';

void InitDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    DecimalSeparator = (separator == QStringLiteral(".")) ? '.' : ',';
}

bool TextToInt(std::string_view s, int32_t& value)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    int32_t result = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = result;
    return true;
}

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

namespace {
// The common case of a received number ("12,3", "-1.5", "1000"): at most 15 digits, no
// exponent. The digits form an exact integer and 10^fraction is exact up to 10^22, so one
// division gives the correctly rounded value, the same as the full conversion. False when the
// text is not of that simple form; the caller then takes the full road.
bool SimpleDecimal(std::string_view s, double& value)
{
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '+' || s[0] == '-')
        i = 1;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the separator; -1 before it
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (fraction >= 0)
                ++fraction;
        } else if ((c == ',' || c == '.') && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const double result = static_cast<double>(mantissa) / PowersOfTen[fraction > 0 ? fraction : 0];
    value = negative ? -result : result;
    return true;
}
} // namespace

namespace {
// The power of ten of the first non-zero digit of a checked number text ("123.4e5" gives 7,
// "0.01" gives -2): the sign tells an overflow from an underflow. The exponent is saturated,
// so a text of any length gives a usable order. 0 for a zero mantissa.
long long DecimalOrder(std::string_view number)
{
    const size_t e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    long long order = 0;
    for (size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0')
            continue;
        order = i < point ? static_cast<long long>(point - i) - 1 : -static_cast<long long>(i - point);
        break;
    }
    if (e == std::string_view::npos)
        return order;
    size_t i = e + 1;
    const bool negativeExponent = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    long long exponent = 0;
    for (; i < number.size(); ++i)
        exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000LL);
    return order + (negativeExponent ? -exponent : exponent);
}
} // namespace

bool TextToReal(std::string_view s, double& value)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty() || s.size() > 400)
        return false;
    if (SimpleDecimal(s, value))
        return true;

    // Check the form: [sign] digits [sep digits] [(e|E) [sign] digits], one digit at least
    // in the mantissa; copy it with "." as the separator for from_chars.
    char buffer[401];
    size_t n = 0;
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            buffer[n++] = c;
            ++mantissaDigits;
        } else if (c == ',' || c == '.') {
            if (separatorSeen)
                return false;
            separatorSeen = true;
            buffer[n++] = '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E')
            return false;
        buffer[n++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            buffer[n++] = s[i++];
        int exponentDigits = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++exponentDigits)
            buffer[n++] = s[i];
        if (exponentDigits == 0 || i != s.size())
            return false;
    }
    double result = 0.0;
    auto [end, ec] = std::from_chars(buffer, buffer + n, result);
    if (end != buffer + n)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // A magnitude too large for a double is no number we can hold, as letters are not; one
        // too small to represent reads as zero.
        if (DecimalOrder(std::string_view(buffer, n)) > 0)
            return false;
        result = 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

std::string RealToText(double value)
{
    char buffer[NumberTextRoom];
    return std::string(buffer, FormatReal(buffer, value, DecimalSeparator));
}

std::string ColorToText(uint32_t color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", color);
    return buffer;
}

bool TextToColor(std::string_view s, uint32_t& color)
{
    if (s.empty())
        return false;
    if (s.front() == '$') {
        s.remove_prefix(1);
        if (s.empty() || s.size() > 8)
            return false;
        uint32_t result = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result, 16);
        if (ec != std::errc() || end != s.data() + s.size())
            return false;
        color = result;
        return true;
    }
    int64_t result = 0;
    const char* first = s.data();
    if (s.front() == '+')
        return false;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), result, 10);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    if (result < INT32_MIN || result > UINT32_MAX)
        return false;
    color = static_cast<uint32_t>(result);
    return true;
}

int PosCharIn(std::string_view s, int from, std::string_view set)
{
    for (int i = std::max(from, 1); i <= static_cast<int>(s.size()); ++i)
        if (set.find(s[i - 1]) != std::string_view::npos)
            return i;
    return 0;
}

int PosCharNotIn(std::string_view s, int from, std::string_view set)
{
    for (int i = std::max(from, 1); i <= static_cast<int>(s.size()); ++i)
        if (set.find(s[i - 1]) == std::string_view::npos)
            return i;
    return 0;
}

bool WordAt(std::string_view s, int pos, std::string_view word)
{
    if (pos < 1 || static_cast<size_t>(pos - 1) + word.size() > s.size())
        return false;
    return s.substr(pos - 1, word.size()) == word;
}

std::string_view TextBetween(std::string_view s, int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(s.size()));
    if (first > last)
        return {};
    return s.substr(first - 1, last - first + 1);
}

std::string CutText(std::string_view s, size_t maxChars)
{
    size_t chars = 0;
    size_t i = 0;
    while (i < s.size()) {
        // A UTF-8 character starts at a byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                break;
            ++chars;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

std::string ExtractFolder(std::string_view name)
{
    const size_t separator = name.find_last_of("\\/");
    if (separator == std::string_view::npos)
        return {};
    const size_t dot = name.find('.', separator + 1);
    if (dot == std::string_view::npos || dot == name.size() - 1)
        return {};
    return std::string(name.substr(0, separator + 1));
}
