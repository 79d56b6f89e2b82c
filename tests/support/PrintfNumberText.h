#pragma once
// The texts numbers had when every one went through the formatted print: the reference the
// number writer (uNumberFormat) is held to, and the "before" the recorder benchmark measures.
#include <cmath>
#include <cstdio>
#include <string>

// printf's "%.15G", the mantissa without trailing zeros of its fraction, the exponent without
// leading zeros, the separator put in; "Nan", "+Inf" and "-Inf" for the rest.
inline std::string PrintedReal(double value, char separator)
{
    if (std::isnan(value))
        return "Nan";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    const size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    std::string exponent = e == std::string::npos ? std::string() : text.substr(e);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    if (!exponent.empty()) {
        std::string digits = exponent.substr(2);
        while (digits.size() > 1 && digits.front() == '0')
            digits.erase(digits.begin());
        exponent = exponent.substr(0, 2) + digits;
    }
    text = mantissa + exponent;
    for (char& c : text)
        if (c == '.' || c == ',')
            c = separator;
    return text;
}

// printf's "%.*f" with the separator put in.
inline std::string PrintedFixed(double value, int decimals, char separator)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    for (char& c : text)
        if (c == '.' || c == ',')
            c = separator;
    return text;
}
