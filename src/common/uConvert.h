#pragma once
// Text conversions and text search shared by the whole program.
//
// Integers are texts of the digits 0 to 9 alone; reals accept "," and "." alike as the
// decimal separator; colours are 0x00BBGGRR values written "$" + 8 upper-case hex digits.
// Positions in the search helpers are 1-based, as the project-file and console code count them.
#include <cstdint>
#include <string>
#include <string_view>

// The user's decimal separator ("," on a German system), read once at start-up by
// InitDecimalSeparator. Written before any thread starts; tests set it directly.
extern char DecimalSeparator;

// Reads the separator from the system locale (GUI thread, at start-up).
void InitDecimalSeparator();

// True and the value when s is one or more of the digits 0-9 and nothing else (no sign,
// no blank) and fits a 32-bit signed integer.
bool TextToInt(std::string_view s, int32_t& value);

// True and the value when s, with blanks at either end ignored and every "," and "." taken
// as the decimal separator, is a decimal number: optional sign, digits, at most one
// separator, optional exponent. Fails on letters, two separators, the empty text and a
// magnitude beyond the range of a double (1e999); a magnitude too small to represent reads as 0.
bool TextToReal(std::string_view s, double& value);

// General format with at most 15 significant digits (shortest form, exponent notation for
// very large and very small magnitudes), with DecimalSeparator.
std::string RealToText(double value);

// "$" followed by the 8 upper-case hex digits of the 32-bit pattern ("$00C0C0C0").
std::string ColorToText(uint32_t color);

// A decimal integer or "$" followed by hex digits (an optional "-" on decimal texts, as a
// colour constant may be written negative); the 32-bit pattern.
bool TextToColor(std::string_view s, uint32_t& color);

// The first 1-based position at or after from whose character is (CharIn) or is not
// (CharNotIn) in set; 0 when there is none.
int PosCharIn(std::string_view s, int from, std::string_view set);
int PosCharNotIn(std::string_view s, int from, std::string_view set);

// True when word stands in s at the 1-based position pos.
bool WordAt(std::string_view s, int pos, std::string_view word);

// The characters from position first to position last, both 1-based and inclusive; empty
// when the range is empty or outside s.
std::string_view TextBetween(std::string_view s, int first, int last);

// At most maxChars characters of the UTF-8 text s, never splitting a character.
std::string CutText(std::string_view s, size_t maxChars);

// s without the characters of codes up to 32 at its end.
std::string_view TrimRight(std::string_view s);

// The folder part of a file name, including its last "\" or "/"; empty when the name has no
// folder or its last part has no extension.
std::string ExtractFolder(std::string_view name);
