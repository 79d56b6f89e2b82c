#pragma once
// Bytes written and read as hexadecimal text: the rows of the terminal's hex view, and the
// byte values a user types to send ("23 35 46 31 3B", "0x23354631 3B").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uHexText {

constexpr size_t RowBytes = 16;

// One row of a hex view: the offset of its first byte in 8 (or more) upper-case hex digits,
// two blanks, the bytes as upper-case pairs each followed by a blank, a blank, and the bytes
// once more as characters, "." for every byte outside 32..126. A row of fewer than RowBytes
// bytes keeps its characters in the same column as a full row:
// "00000010  3B 00 0D 0A                                      ;..."
// bytes holds at most RowBytes.
std::string HexRow(uint64_t offset, std::string_view bytes);
// The characters of a full row.
constexpr size_t RowLength = 8 + 2 + 3 * RowBytes + 1 + RowBytes;

// The bytes a hex text stands for, in order. The text is words between blanks (spaces and
// tabs); each word is hex pairs (0-9, a-f, A-F), optionally after "0x" or "0X":
// bytes = { blank } [ word { blank { blank } word } ] { blank }
// word  = [ "0x" | "0X" ] pair { pair }
// A text that breaks the rule (an odd digit, a letter beyond F, a "0x" alone) gives nothing;
// bad, when given, then holds the first word that breaks it. A text of blanks gives no bytes.
std::optional<std::string> HexTextToBytes(std::string_view text, std::string* bad = nullptr);

} // namespace uHexText
