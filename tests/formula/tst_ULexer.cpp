/*
 * Feeds formula texts to TLexer and compares the tokens, channel references and diagnostics that
 * come out. The lexer works through static members: Lex points CurrentTokens and CurrentChannels
 * at the fixture's lists, Tokenise appends to them, and the outcome is read from Success. Two
 * tables cover accepted and rejected texts; the remaining tests pin down blank input, partial
 * results and repeated runs.
 */
#include "FormulaTestSupport.h"

namespace {
struct LexCase {
    const char* Text;
    const char* Tokens;               // described tokens (see Describe)
    // In reading order with duplicates kept: "#5+#5-#6" gives 5, 5, 6.
    std::vector<int32_t> Channels;
};

struct LexErrorCase {
    const char* Text;
    const char* Message;
    // The whole text is trimmed, not its two pieces: "1 $" is cut into "1 " and "$".
    const char* Before; // the trimmed text before the reported position
    const char* After;  // the trimmed text from the reported position on
};

class LexerTest : public FormulaFixture {
protected:
    // Empties both lists first because Tokenise appends. The static pointers stay set on return,
    // so a later direct Tokenise call continues the same lists.
    bool Lex(const std::string& text)
    {
        Tokens.clear();
        Channels.Clear();
        TLexer::CurrentTokens = &Tokens;
        TLexer::CurrentChannels = &Channels;
        TLexer::Tokenise(text);
        return TLexer::Success;
    }
    TTokenList Tokens;
    TIntList Channels;
};
} // namespace

TEST_F(LexerTest, SplitsValidFormulasIntoTokensAndCollectsEveryChannelReference)
{
    // A slash directly before a quote is dropped and other slashes stay, so 'a/b//'c' yields
    // a/b/'c. Either quote mark closes a string opened with the other. 2147483647 is the largest
    // signed 32-bit value; one more is refused in the next test.
    const LexCase cases[] = {
        {"#5+1", "#5 + 1", {5}},
        {" \t#5 \t+\t 1 \t ", "#5 + 1", {5}},
        {"3.25", "real:3.25", {}},
        {"3.", "real:3", {}},
        {"3,25", "3 , 25", {}},
        {"2147483647", "2147483647", {}},
        {"#999*#0", "#999 * #0", {999, 0}},
        {"#007", "#7", {7}},
        {"#0000000000000000000007", "#7", {7}},
        {"#5+#5-#6", "#5 + #5 - #6", {5, 5, 6}},
        {"#5<=#6", "#5 <= #6", {5, 6}},
        {"#5==#6=#7", "#5 == #6 = #7", {5, 6, 7}},
        {"#5/=#6/#7", "#5 /= #6 / #7", {5, 6, 7}},
        {"#5>=1>2<3", "#5 >= 1 > 2 < 3", {5}},
        {"(1;2)^-3", "( 1 ; 2 ) ^ - 3", {}},
        {"'it/'s'", "'it's'", {}},
        {"'abc\"", "'abc'", {}},
        {"\"a'+#5", "'a' + #5", {5}},
        {"''", "''", {}},
        {"'a/b//'c'", "'a/b/'c'", {}},
        {"min(#5;max(1))*pi()", "min ( #5 ; max ( 1 ) ) * pi ( )", {5}},
        {"pi2", "pi 2", {}},
        {"#5\n\r", "#5", {5}},
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.Text);
        ASSERT_TRUE(Lex(c.Text));
        EXPECT_EQ(Describe(Tokens), c.Tokens);
        EXPECT_EQ(Channels.Items, c.Channels);
    }
    EXPECT_TRUE(DiagnosticEntries().empty());
}

TEST_F(LexerTest, RejectsFaultyFormulasWithTheMessageAtThePositionOfTheFault)
{
    // A number or channel at fault is reported from its start, not from the digit that breaks it:
    // "2*#99999" splits before the #. In "minimum" the function min is already taken, so the rest
    // begins at "imum".
    const LexErrorCase cases[] = {
        {"5x", "Lexer: Unclassifiable statement, ", "5", "x"},
        {"5x  \t", "Lexer: Unclassifiable statement, ", "5", "x"},
        {"Min(1)", "Lexer: Unclassifiable statement, ", "", "Min(1)"},
        {"MAX(2)", "Lexer: Unclassifiable statement, ", "", "MAX(2)"},
        {"minimum", "Lexer: Unclassifiable statement, ", "min", "imum"},
        {"1 $", "Lexer: Unclassifiable statement, ", "1 ", "$"},
        {"1\n2", "Lexer: Unclassifiable statement, ", "1", "\n2"},
        {"#", "Lexer: Unclassifiable statement, Incomplete Source identifier, ", "", "#"},
        {"1+#a", "Lexer: Unclassifiable statement, Incomplete Source identifier, ", "1+", "#a"},
        {"#1000", "Lexer: Highest allowed Channel number #999", "", "#1000"},
        {"2*#99999", "Lexer: Highest allowed Channel number #999", "2*", "#99999"},
        {"#99999999999999999999", "Lexer: Highest allowed Channel number #999", "", "#99999999999999999999"},
        {"1+'abc", "Lexer: Character string started but not ended, ", "1+", "'abc"},
        {"'it/'", "Lexer: Character string started but not ended, ", "", "'it/'"},
        {"1.2.3", "Lexer: Invalid number, ", "", "1.2.3"},
        {"#5+2147483648", "Lexer: Invalid number, ", "#5+", "2147483648"},
    };
    for (const LexErrorCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The entries are compared as a whole list, so those of the previous case must go first.
        ClearDiagnostics();
        EXPECT_FALSE(Lex(c.Text));
        EXPECT_EQ(DiagnosticEntries(), (std::vector<std::string>{c.Message, c.Before, c.After}));
    }
}

TEST_F(LexerTest, EmptyOrBlankFormulaIsInvalidWithoutMessage)
{
    for (const char* text : {"", " ", " \t \r\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(Lex(text));
        EXPECT_TRUE(Tokens.empty());
    }
    EXPECT_TRUE(DiagnosticEntries().empty());
}

TEST_F(LexerTest, KeepsTheTokensAndChannelsReadBeforeAnError)
{
    // #1000 exceeds the limit of 999 and ends the run: it enters neither list, and neither does
    // the #7 after it.
    EXPECT_FALSE(Lex("#5+#6*#1000+#7"));
    EXPECT_EQ(Describe(Tokens), "#5 + #6 *");
    EXPECT_EQ(Channels.Items, (std::vector<int32_t>{5, 6}));
}

TEST_F(LexerTest, AppendsToTheCurrentListsAndSetsTheFlagAfreshEachRun)
{
    ASSERT_TRUE(Lex("#5"));
    // Bypasses Lex, which would clear the lists.
    TLexer::Tokenise("+#6");
    EXPECT_TRUE(TLexer::Success);
    EXPECT_EQ(Describe(Tokens), "#5 + #6");
    EXPECT_EQ(Channels.Items, (std::vector<int32_t>{5, 6}));
    TLexer::Tokenise("?");
    EXPECT_FALSE(TLexer::Success);
}
