/*
 * Formats bytes as rows of a hex view and decodes typed hex text into bytes. For decoding,
 * HexTextToBytes splits the text at blanks and passes each word to AppendWord, which adds its
 * bytes to one common result. The first word that fails ends the run and that result is discarded
 * whole.
 */
#include "common/uHexText.h"

namespace uHexText {

namespace {
constexpr char Digits[] = "0123456789ABCDEF";

bool IsPrintable(unsigned char byte)
{
    return byte >= 32 && byte <= 126;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// word = [ "0x" | "0X" ] pair { pair }; appends its bytes to out, false when it breaks the rule.
bool AppendWord(std::string_view word, std::string& out)
{
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        word.remove_prefix(2);
    if (word.empty() || word.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < word.size(); i += 2) {
        const int high = DigitValue(word[i]);
        const int low = DigitValue(word[i + 1]);
        // Pairs before the bad one are already in out, so the caller must drop out on false.
        if (high < 0 || low < 0)
            return false;
        // "3B" gives 3 * 16 + 11 = 59.
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}
} // namespace

std::string HexRow(uint64_t offset, std::string_view bytes)
{
    std::string row;
    row.reserve(RowLength + 8);
    // Starts at the eighth digit and widens while higher bits remain: 0x123456789 raises shift to
    // 32 and prints nine digits. Stopping at 60 avoids a shift by 64, which is undefined.
    int shift = 28;
    while (shift < 60 && (offset >> (shift + 4)) != 0)
        shift += 4;
    for (; shift >= 0; shift -= 4)
        row += Digits[(offset >> shift) & 0xF];
    row += "  ";
    for (size_t i = 0; i < RowBytes; ++i) {
        if (i < bytes.size()) {
            // Unsigned first, as a negative char would give a negative index into Digits.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            row += Digits[byte >> 4];
            row += Digits[byte & 0xF];
            row += ' ';
        } else {
            row += "   ";
        }
    }
    row += ' ';
    for (const char c : bytes.substr(0, RowBytes))
        row += IsPrintable(static_cast<unsigned char>(c)) ? c : '.';
    return row;
}

std::optional<std::string> HexTextToBytes(std::string_view text, std::string* bad)
{
    std::string bytes;
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        if (!AppendWord(word, bytes)) {
            if (bad)
                *bad = std::string(word);
            return std::nullopt;
        }
        i = end;
    }
    return bytes;
}

} // namespace uHexText
