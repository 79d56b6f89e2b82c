// Bytes as hex text: the rows of the terminal's hex view and the byte values typed to send.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/uHexText.h"

namespace {

using uHexText::HexRow;
using uHexText::HexTextToBytes;

TEST(HexRowTest, ShowsOffsetBytesAndTheirPrintableCharactersInFixedColumns)
{
    // Each byte takes three columns, two digits and a blank, so a row with 4 bytes needs 36 blanks
    // to keep the character column in place.
    const std::string blanks12(12 * 3, ' '); // the room of 12 missing bytes
    struct Case {
        const char* Label;
        uint64_t Offset;
        std::string Bytes;
        std::string Row;
    };
    // Strings that contain NUL are built with an explicit length; otherwise they would end at the
    // NUL. Offsets are padded to eight digits, so 0xABCDEF0 gains a leading zero, while a
    // nine-digit offset shifts its row by one column.
    const Case cases[] = {
        {"a full row with a command, NUL, CR and LF", 0, std::string("#5F1;\0\r\nABCDEFGH", 16),
         "00000000  23 35 46 31 3B 00 0D 0A 41 42 43 44 45 46 47 48  #5F1;...ABCDEFGH"},
        {"a short row keeps its characters in the column of a full row", 0x10,
         std::string("\x7F\xFF~ ", 4), "00000010  7F FF 7E 20 " + blanks12 + " ..~ "},
        {"the offset grows beyond eight digits", 0x123456780, "\x1F",
         "123456780  1F " + std::string(15 * 3, ' ') + " ."},
        {"an empty row", 0xABCDEF0, "", "0ABCDEF0  " + std::string(16 * 3, ' ') + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(HexRow(c.Offset, c.Bytes), c.Row);
    }
    // A full row with an eight-digit offset: 8 + 2 + 16 * 3 + 1 + 16 = 75 characters.
    EXPECT_EQ(HexRow(0, std::string(16, 'x')).size(), uHexText::RowLength);
}

TEST(HexTextToBytesTest, ReadsHexPairsWithOrWithoutBlanksAndPrefixes)
{
    const std::string f15 = "\x23\x35\x46\x31\x3B"; // "#5F1;"
    // One prefix may stand before a run of several pairs, as in "0x23354631". Empty or blank text
    // is a success with no bytes, which is why the result is an optional and not just a string.
    const struct {
        const char* Text;
        std::string Bytes;
    } cases[] = {
        {"23 35 46 31 3B", f15},
        {"0x23354631 3B", f15},
        {"233546313b", f15},
        {"  0X2335\t4631 0x3b  ", f15},
        {"00 ff 7F", std::string("\0\xFF\x7F", 3)},
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<std::string> bytes = HexTextToBytes(c.Text);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.Bytes);
    }
}

TEST(HexTextToBytesTest, RejectsAMalformedTextWholeAndNamesTheFirstBadWord)
{
    // Words are split at blanks and reported whole, prefix included. A pair cannot span a blank,
    // so "2 3" fails at "2", and a prefix counts only at the start of a word, so "00x23" fails.
    const struct {
        const char* Text;
        const char* Bad;
    } cases[] = {
        {"2", "2"},           {"233", "233"},       {"0x", "0x"},          {"0x123", "0x123"},
        {"23 3G 44", "3G"},   {"23,35", "23,35"},   {"0x 23", "0x"},       {"x23", "x23"},
        {"23 0x", "0x"},      {"#5F1;", "#5F1;"},   {"23 35 4", "4"},      {"00x23", "00x23"},
        {"23 -1", "-1"},      {"2 3", "2"},         {"ÄÖ", "ÄÖ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string bad;
        // Good words before the bad one are not returned: "23 3G 44" gives no bytes at all.
        EXPECT_FALSE(HexTextToBytes(c.Text, &bad).has_value());
        EXPECT_EQ(bad, c.Bad);
    }
}

} // namespace
