#pragma once
// Numbers written as text where many are written at once (recordings, data exports): into a
// caller's buffer or appended to a growing text, without a formatted-print call or a temporary
// string per number. The texts are those of RealToText (uConvert), with the separator given.
#include <cstddef>
#include <cstdint>
#include <string>

// Room a buffer of FormatReal and FormatFixed needs for any value.
constexpr size_t NumberTextRoom = 64;

// The general format with at most 15 significant digits (the digits of printf's "%.15G":
// fixed notation for moderate magnitudes, "1E+20" and "1E-5" beyond them), with separator as
// the decimal separator; "Nan", "+Inf" and "-Inf" for what is not a finite number. Writes
// into out (NumberTextRoom bytes) and returns the length. Any thread.
size_t FormatReal(char* out, double value, char separator);
void AppendReal(std::string& text, double value, char separator);

// value with exactly decimals places (the digits of printf's "%.*f", at most 17 places), with
// separator as the decimal separator. Writes into out (NumberTextRoom bytes) and returns the
// length; for a magnitude beyond 1e40 or what is not a finite number, nothing. Any thread.
size_t FormatFixed(char* out, double value, int decimals, char separator);
void AppendFixed(std::string& text, double value, int decimals, char separator);

// The decimal digits of value, "-" in front of a negative one. Any thread.
void AppendInteger(std::string& text, int64_t value);
