#pragma once
// Number to display text, shared by the numeric display and the analog gauge: the general
// format of a value, then cutting or padding its decimal places as text.
#include <string>
#include <string_view>

// Text of value in general format with at most 15 significant digits and DecimalSeparator.
// False (and an empty text) when the text cannot be made. Any thread.
bool ValueToText(double value, std::string& text);

// Truncates (never rounds) s to at most places characters after its first "," or "."; with
// fixed, pads with "0" to exactly places characters, adding DecimalSeparator to a text
// without one (none when places is 0). An exponent ("1,5E-7") is kept behind the cut
// mantissa; texts without digits ("Nan", "+Inf") are left as they are.
std::string FormatDecimals(std::string_view s, int places, bool fixed);
