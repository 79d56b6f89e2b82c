#pragma once
// Number to display text for the numeric display and the analog gauge.
#include <string>
#include <string_view>

// The general-format text of v (at most 15 significant digits, DecimalSeparator); ok is false
// and the text empty when there is no text for v. Any thread.
std::string ValueToText(double v, bool& ok);

// Cuts the text after its first "," or "." to at most places characters (no rounding; with
// places 0 the separator goes too) and, if fixed, pads it with "0" to exactly places
// characters (adding DecimalSeparator when there is none). An exponent ("E-7") is kept
// behind the cut mantissa; a text without digits ("Nan", "+Inf") is returned unchanged.
// Any thread.
std::string FormatDecimals(std::string_view s, int places, bool fixed);
