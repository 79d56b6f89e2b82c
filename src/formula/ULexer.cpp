#include "formula/ULexer.h"

#include <charconv>

#include "formula/UDiagnostics.h"
#include "protocol/uLists.h"

TOperatorEntry OperatorTable[FormulaTableSize];
TFunctionEntry FunctionTable[FormulaTableSize];

TTokenList* TLexer::CurrentTokens = nullptr;
TIntList* TLexer::CurrentChannels = nullptr;
bool TLexer::Success = false;

void InitFormulaTables()
{
    static const TOperatorEntry operators[] = {
        {opEqual, "==", 6, true},       {opAssign, "=", 4, false},
        {opOpenBracket, "(", 3, false}, {opCloseBracket, ")", 3, false},
        {opComma, ",", 3, false},       {opSemicolon, ";", 3, false},
        {opNotEqual, "/=", 6, true},    {opLessEqual, "<=", 6, true},
        {opLess, "<", 6, true},         {opGreaterEqual, ">=", 6, true},
        {opGreater, ">", 6, true},      {opPlus, "+", 8, true},
        {opMinus, "-", 8, true},        {opTimes, "*", 9, true},
        {opDivide, "/", 9, true},       {opPower, "^", 10, true},
    };
    static const TFunctionEntry functions[] = {
        {fnMin, "min", true, 1, 0},
        {fnMax, "max", true, 1, 0},
        {fnPi, "pi", false, 0, 0},
    };
    for (auto& entry : OperatorTable)
        entry = TOperatorEntry{};
    for (auto& entry : FunctionTable)
        entry = TFunctionEntry{};
    int i = 0;
    for (const auto& entry : operators)
        OperatorTable[i++] = entry;
    i = 0;
    for (const auto& entry : functions)
        FunctionTable[i++] = entry;
}

const TOperatorEntry* FindOperator(int id)
{
    for (const auto& entry : OperatorTable) {
        if (entry.Id == 0)
            break;
        if (entry.Id == id)
            return &entry;
    }
    return nullptr;
}

const TFunctionEntry* FindFunction(int id)
{
    for (const auto& entry : FunctionTable) {
        if (entry.Id == 0)
            break;
        if (entry.Id == id)
            return &entry;
    }
    return nullptr;
}

namespace {
// Positions are 1-based as in the diagnostic log; At(text, p) is the character at p.
char At(std::string_view text, size_t pos) { return text[pos - 1]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void Fail(std::string_view text, std::string_view message, size_t pos)
{
    ReportError(text, message, static_cast<int>(pos));
}

// Removes trailing characters with codes up to 32 (blanks, tabs, line ends, controls).
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// number = digit { digit | "." }: no point is an integer, one point a real with "." as
// decimal point. Returns the last position of the run, or 0 after an error.
size_t ReadNumber(std::string_view text, size_t pos)
{
    size_t last = pos;
    int points = 0;
    while (last < text.size() && (IsDigit(At(text, last + 1)) || At(text, last + 1) == '.'))
        ++last;
    const std::string_view run = text.substr(pos - 1, last - pos + 1);
    for (char c : run)
        points += c == '.';
    const char* first = run.data();
    const char* end = run.data() + run.size();
    if (points == 0) {
        int32_t value = 0;
        const auto result = std::from_chars(first, end, value);
        if (result.ec == std::errc() && result.ptr == end) {
            NewToken<TIntToken>(value);
            return last;
        }
    } else if (points == 1) {
        double value = 0.0;
        const auto result = std::from_chars(first, end, value, std::chars_format::fixed);
        if (result.ec == std::errc() && result.ptr == end) {
            NewToken<TRealToken>(value);
            return last;
        }
    }
    Fail(text, "Lexer: Invalid number, ", pos);
    return 0;
}

// channel = "#" digit { digit }, at most 999; leading zeros are allowed.
size_t ReadChannel(std::string_view text, size_t pos)
{
    if (pos + 1 > text.size() || !IsDigit(At(text, pos + 1))) {
        Fail(text, "Lexer: Unclassifiable statement, Incomplete Source identifier, ", pos);
        return 0;
    }
    size_t last = pos;
    int channel = 0;
    while (last < text.size() && IsDigit(At(text, last + 1))) {
        ++last;
        // Saturates above the limit, so a run of any length cannot overflow.
        if (channel < 1000)
            channel = channel * 10 + (At(text, last) - '0');
    }
    if (channel >= 1000) {
        Fail(text, "Lexer: Highest allowed Channel number #999", pos);
        return 0;
    }
    NewToken<TChannelToken>(channel);
    TLexer::CurrentChannels->Add(channel);
    return last;
}

// string = quote { character } quote, where either quote closes; "/" before a quote makes the
// quote part of the text.
size_t ReadString(std::string_view text, size_t pos)
{
    std::string collected;
    for (size_t i = pos + 1; i <= text.size(); ++i) {
        const char c = At(text, i);
        if (c != '\'' && c != '"') {
            collected += c;
        } else if (i - 1 > pos && At(text, i - 1) == '/') {
            collected.back() = c;
        } else {
            NewToken<TStringToken>(std::move(collected));
            return i;
        }
    }
    Fail(text, "Lexer: Character string started but not ended, ", pos);
    return 0;
}

// The first table name that matches the text at pos, character by character, in table order.
template <class TEntry>
const TEntry* MatchName(const TEntry (&table)[FormulaTableSize], std::string_view text, size_t pos)
{
    const std::string_view rest = text.substr(pos - 1);
    for (const TEntry& entry : table) {
        if (entry.Id == 0)
            break;
        if (!entry.Name.empty() && rest.substr(0, entry.Name.size()) == entry.Name)
            return &entry;
    }
    return nullptr;
}

// Reads the token starting at pos; returns its last position, or 0 after an error.
size_t ReadToken(std::string_view text, size_t pos)
{
    const char c = At(text, pos);
    if (IsDigit(c))
        return ReadNumber(text, pos);
    if (c == '#')
        return ReadChannel(text, pos);
    if (c == '\'' || c == '"')
        return ReadString(text, pos);
    if (const TOperatorEntry* op = MatchName(OperatorTable, text, pos)) {
        NewToken<TOperatorToken>(op->Id);
        return pos + op->Name.size() - 1;
    }
    if (const TFunctionEntry* fn = MatchName(FunctionTable, text, pos)) {
        NewToken<TFunctionToken>(fn->Id);
        return pos + fn->Name.size() - 1;
    }
    Fail(text, "Lexer: Unclassifiable statement, ", pos);
    return 0;
}
} // namespace

void TLexer::Tokenise(std::string_view source)
{
    Success = false;
    const std::string_view text = TrimRight(source);
    if (text.empty())
        return;
    size_t end = 0; // last position of the previous token
    for (;;) {
        size_t pos = end + 1;
        while (pos <= text.size() && (At(text, pos) == ' ' || At(text, pos) == '\t'))
            ++pos;
        if (pos > text.size()) {
            Success = true;
            return;
        }
        end = ReadToken(text, pos);
        if (end == 0)
            return;
    }
}
