#pragma once
// The commands the simulator sends, byte for byte as a device writes them: "#", the channel in
// decimal without leading zeros, "F" and a number or "S" and a text, ";". Numbers carry
// DecimalSeparator; a receiver reads "," and "." alike. A command holds at most
// MaxCommandLength characters, start and end mark included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t MaxCommandLength = 255;

// "#5F12,3;". The value in the general format with at most 15 significant digits.
std::string NumberCommand(int channel, double value);
// "#9SBereit;". The text must fit (TextFits).
std::string TextCommand(int channel, std::string_view text);
// A console line: a text command on channel 0 that ends in the console's line break, the two
// characters backslash and n: "#0SHallo\n;". A text too long for one command is cut.
std::string ConsoleLineCommand(std::string_view text);
// The console's answer to a received command (--echo): "#0SEmpfangen: #13F1\n;".
std::string EchoCommand(std::string_view received);

// A text can travel in a text command on channel: it holds no ";" (which would end the
// command early) and the command stays within MaxCommandLength.
bool TextFits(int channel, std::string_view text);

// value rounded to decimals places after the separator; a negative zero becomes 0, so the
// text never reads "-0".
double RoundTo(double value, int decimals);

// The flood's numbered command "#<channel>F<number>;" written at out, which has room for
// FloodCommandRoom bytes; returns its length. No allocation.
constexpr size_t FloodCommandRoom = 32;
size_t WriteFloodCommand(char* out, int channel, int64_t number);
