/*
 * Compiles formula texts with the fixture's Compile and checks the TCompiled it fills: the Lexed
 * and Parsed flags, the token list and the postfix list. The first two tests take valid formulas,
 * one for operator order and one for the unary minus, which changes the token list itself. The
 * others check the message of each faulty formula and that a failure does not carry over to the
 * next parse.
 */
#include "FormulaTestSupport.h"

namespace {
struct ParseCase {
    const char* Text;
    // min and max carry their argument count, as in min/3, since the postfix has no brackets or
    // semicolons left to show it; pi stands without one.
    const char* Postfix;
};

struct ParseErrorCase {
    const char* Text;
    const char* Message;
};

using ParserTest = FormulaFixture;
} // namespace

TEST_F(ParserTest, WritesOperatorsAfterTheirOperandsByPriorityAndFromTheLeft)
{
    // Equal priorities group from the left, ^ included: "2^3^2" becomes 2 3 ^ 2 ^, which is
    // (2^3)^2 = 64 and not 2^9 = 512.
    const ParseCase cases[] = {
        {"#5", "#5"},
        {"#5+1", "#5 1 +"},
        {"1+2*3", "1 2 3 * +"},
        {"1*2+3", "1 2 * 3 +"},
        {"(1+2)*3", "1 2 + 3 *"},
        {"1-2-3", "1 2 - 3 -"},
        {"8/4/2", "8 4 / 2 /"},
        {"2^3^2", "2 3 ^ 2 ^"},
        {"1+2*3^2-4", "1 2 3 2 ^ * + 4 -"},
        {"#5+1>#6*2", "#5 1 + #6 2 * >"},
        {"1<2==3>=4", "1 2 < 3 == 4 >="},
        {"((#5))", "#5"},
        {"2.5*#7", "real:2.5 #7 *"},
        {"pi()", "pi"},
        {"2*pi()", "2 pi *"},
        {"min(#5)", "#5 min/1"},
        {"min(#5;#6;0)", "#5 #6 0 min/3"},
        {"max(1+2;#6*3)", "1 2 + #6 3 * max/2"},
        {"min(1;min(2;3))+4", "1 2 3 min/2 min/2 4 +"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TCompiled compiled;
        Compile(c.Text, compiled);
        ASSERT_TRUE(compiled.Parsed);
        EXPECT_EQ(Describe(compiled.Postfix), c.Postfix);
    }
    EXPECT_TRUE(DiagnosticEntries().empty());
}

TEST_F(ParserTest, RewritesUnaryMinusInPlaceAsMinusOneTimesTheOperand)
{
    // The inserted factor takes the operand before ^ does: "-2^2" gives -1 2 * 2 ^, so (-1*2)^2 =
    // 4, although by the usual priorities the rewritten tokens would read as -4.
    const struct {
        const char* Text;
        const char* Tokens;
        const char* Postfix;
    } cases[] = {
        {"-#5", "-1 * #5", "-1 #5 *"},
        {"-2^2", "-1 * 2 ^ 2", "-1 2 * 2 ^"},
        {"-#5^2+#7", "-1 * #5 ^ 2 + #7", "-1 #5 * 2 ^ #7 +"},
        {"2*(-3)", "2 * ( -1 * 3 )", "2 -1 3 * *"},
        {"-(-#5)", "-1 * ( -1 * #5 )", "-1 -1 #5 * *"},
        {"min(-1;-#6)+1", "min/2 ( -1 * 1 ; -1 * #6 ) + 1", "-1 1 * -1 #6 * min/2 1 +"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TCompiled compiled;
        Compile(c.Text, compiled);
        ASSERT_TRUE(compiled.Parsed);
        EXPECT_EQ(Describe(compiled.Tokens), c.Tokens);
        EXPECT_EQ(Describe(compiled.Postfix), c.Postfix);
        // The token list owns the tokens and the postfix only points at them, so the inserted -1
        // and * must be in that list too.
        for (const TToken* token : compiled.Postfix) {
            const bool owned = std::any_of(compiled.Tokens.begin(), compiled.Tokens.end(),
                                           [token](const auto& t) { return t.get() == token; });
            EXPECT_TRUE(owned) << "postfix refers to a token outside the token list";
        }
    }
}

TEST_F(ParserTest, RejectsFaultyFormulasWithTheirMessage)
{
    // A minus counts as a sign at the start, after '(' or after ';', as the cases above show, but
    // not after an operator, so "2*-3" and "--3" fail. A missing bracket is reported by its place:
    // "min(#5" is incomplete, "(#5" expects the closing bracket.
    const ParseErrorCase cases[] = {
        {"#5+", "Parser: Statement incomplete"},
        {"-", "Parser: Statement incomplete"},
        {"(", "Parser: Statement incomplete"},
        {"pi", "Parser: Statement incomplete"},
        {"min(#5", "Parser: Statement incomplete"},
        {"#5 #6", "Unclassifiable statement, expected operator"},
        {"#5+1 2", "Unclassifiable statement, expected operator"},
        {"#5+'a'", "Unclassifiable statement, expected operand"},
        {"'abc'", "Unclassifiable statement, expected operand"},
        {"#5='abc'", "Unclassifiable statement, missing or wrong operator"},
        {"#5=1", "Unclassifiable statement, missing or wrong operator"},
        {"min(#5,#6)", "Unclassifiable statement, missing or wrong operator"},
        {"(1)(2)", "Unclassifiable statement, missing or wrong operator"},
        {"(#5", "Closing bracket expected"},
        {"(#5*(#6+1)", "Closing bracket expected"},
        {"2*-3", "Unclassifiable statement, expected operand"},
        {"--3", "Unclassifiable statement, expected operand"},
        {"min(#5;)", "Unclassifiable statement, expected operand"},
        {"()", "Unclassifiable statement, expected operand"},
        {"pi+1", "Parser: Expected '(' "},
        {"min;1", "Parser: Expected '(' "},
        {"min()", "Parser: Wrong number of arguments!"},
        {"pi(1)", "Parser: Wrong number of arguments!"},
        {"#5)", "Unclassifiable statement, unmatched ')' or ';'"},
        {"#5;#6", "Unclassifiable statement, unmatched ')' or ';'"},
        {"(1+2))*3", "Unclassifiable statement, unmatched ')' or ';'"},
    };
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.Text);
        ClearDiagnostics();
        TCompiled compiled;
        Compile(c.Text, compiled);
        // The lexer must accept the text, or the message compared below would not come from the
        // parser.
        ASSERT_TRUE(compiled.Lexed);
        EXPECT_FALSE(compiled.Parsed);
        // Tokens carry no text positions: every parser message names the text "-" at position 1.
        EXPECT_EQ(DiagnosticEntries(), (std::vector<std::string>{c.Message, "", "-"}));
    }
}

TEST_F(ParserTest, SetsTheSuccessFlagAfreshForEachParse)
{
    // The failing parse runs first, so a flag left at false would show in the second result.
    TCompiled bad, good;
    Compile("#5+", bad);
    ASSERT_FALSE(bad.Parsed);
    Compile("#5+1", good);
    EXPECT_TRUE(good.Parsed);
}
