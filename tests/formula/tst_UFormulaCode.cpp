#include "FormulaTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "formula/UFormulaCode.h"

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Tiny = std::numeric_limits<double>::denorm_min();

// Values of channels 1 to 4 for one evaluation.
using TValues = std::array<double, 4>;

const TValues ValueSets[] = {
    {4, 10, 0.5, -3},
    {0, 0, 0, 0},
    {-0.0, 0, -0.0, 1},
    {NaN, 1, 2, 3},
    {1, NaN, -NaN, 0},
    {Inf, -Inf, 0, 2},
    {-Inf, Inf, Inf, -0.0},
    {1e308, 1e-308, -1e308, Tiny},
    {2, 1025, -1025, 0.5},
    {-8, 1.0 / 3, 3, -2},
    {1, 1, 1, 1},
    {-1, 2, -2, 1024},
    // 0.1*10 rounds to 1 while the exact product is a little more: a fused multiply-add of
    // #1*#2-1 or #1*#2+#3 would give about 5.6e-17 where two roundings give 0.
    {0.1, 10, -1, 1},
    // Cubes and fourth powers that underflow to a signed zero.
    {-1e-110, 1e-160, -1e-80, 3},
};

// The same bits; every NaN counts as the same (C++ arithmetic fixes no NaN payload).
bool SameResult(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class FormulaCodeTest : public FormulaFixture {
protected:
    // Evaluates the postfix list with the interpreter and with its compiled code for every
    // value set, and requires the same result, the same diagnostics and an empty stack after.
    void ExpectSameAsInterpreter(const std::string& text, const TPostfixList& postfix)
    {
        TFormulaCode code;
        code.Build(postfix);
        for (const TValues& values : ValueSets) {
            for (int i = 0; i < 4; ++i)
                Terminal->Kanal[i + 1].Value = values[i];
            ClearDiagnostics();
            const double expected = TInterpreter::Interpret(postfix);
            const std::vector<std::string> expectedReports = DiagnosticEntries();
            const int expectedCount = UPNStack->Count;
            ClearDiagnostics();
            const double result = code.Evaluate();
            ASSERT_TRUE(SameResult(result, expected))
                << text << " with " << values[0] << " " << values[1] << " " << values[2] << " " << values[3]
                << ": compiled " << result << ", interpreted " << expected;
            ASSERT_EQ(DiagnosticEntries(), expectedReports) << text;
            ASSERT_EQ(UPNStack->Count, expectedCount) << text;
        }
    }
    void ExpectSameAsInterpreter(const std::string& text)
    {
        TCompiled compiled;
        Compile(text, compiled);
        ASSERT_TRUE(compiled.Parsed) << text;
        ExpectSameAsInterpreter(text, compiled.Postfix);
    }
    size_t CodeSize(const std::string& text)
    {
        TCompiled compiled;
        Compile(text, compiled);
        EXPECT_TRUE(compiled.Parsed) << text;
        TFormulaCode code;
        code.Build(compiled.Postfix);
        return code.Size();
    }
};

// A random formula of the language: channels #1 to #4, integer and real literals, pi(), the
// infix operators with and without brackets, a unary minus at the start of a bracket, min
// and max with one to four arguments.
class TFormulaGenerator {
public:
    explicit TFormulaGenerator(unsigned seed) : Random(seed) {}

    std::string Expression(int depth)
    {
        std::string text = Operand(depth);
        const int operators = Pick(3);
        for (int i = 0; i < operators; ++i)
            text += Operator() + Operand(depth);
        return text;
    }

private:
    std::mt19937 Random;

    int Pick(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }

    std::string Operator()
    {
        static const char* const operators[] = {"+", "-", "*", "/", "^", "+", "-", "*", "/", "^",
                                                "==", "/=", "<", "<=", ">", ">="};
        return operators[Pick(16)];
    }

    std::string Operand(int depth)
    {
        static const char* const literals[] = {"0", "1", "2", "3", "4", "0.5", "2.5", "1024", "1025", "0.0"};
        const int choice = depth <= 0 ? Pick(3) : Pick(7);
        switch (choice) {
        case 0: return "#" + std::to_string(1 + Pick(4));
        case 1: return literals[Pick(10)];
        case 2: return Pick(4) == 0 ? "pi()" : "#" + std::to_string(1 + Pick(4));
        case 3: return "(" + Expression(depth - 1) + ")";
        case 4: return "(-" + Operand(depth - 1) + ")";
        default: {
            std::string text = Pick(2) == 0 ? "min(" : "max(";
            const int args = 1 + Pick(4);
            for (int i = 0; i < args; ++i)
                text += (i > 0 ? ";" : "") + Expression(depth - 1);
            return text + ")";
        }
        }
    }
};
} // namespace

TEST_F(FormulaCodeTest, GivesTheInterpretersResultsAndDiagnostics)
{
    const char* formulas[] = {
        "#1", "7", "pi()", "2*pi()", "#1+1", "1+#1", "#1+#2", "(#1+#2)/2", "#1-2", "2-#1", "#1-#2",
        "#1*3", "3*#1", "#1*#2", "#1/4", "4/#1", "#1/#2", "(#1+1)/(#2-#3)", "#1/0", "0/0", "#1/(1-1)",
        "#1/(0*(0-1))", "(#1/0)+1", "1/(#1-#1)", "#1^2", "#1^3", "#1^0", "#1^1", "#1^1024", "#1^1025",
        "#1^(-2)", "#1^(-1025)", "#1^0.5", "#1^(0-0.5)", "2^#1", "#1^#2", "(#1+1)^(#2+1)", "-#1^2",
        "-2^2", "2^3^2", "0^(-1)", "(0-8)^(1/3)", "2^2000*#1", "2^(-2000)+#1", "(#1/0)^0",
        "min(#1)", "min(#1;#2)", "min(#1;#2;#3;#4)", "max(#1;#2;#3;#4)", "min(#1/0;#2)",
        "min(#2;#1/0)", "max(#2;#1/0;#3)", "min(3;1;2)+max(1;5)-2^10/4", "max(min(#1;#2);#3*pi())^2",
        "#1==#2", "#1/=#2", "#1<=#2", "#1<#2", "#1>=#2", "#1>#2", "#1==0", "1<2", "#1+1>#2*2",
        "(#1*2.5+#2*(#3-1))/(#4+4)-min(#1;#2;#3)^2+#4*pi()/180+((2^3)^2)*0.001-(-#1)^2/#2"
        "+max(#1;#2)*(1-#3/100)",
        // products and sums: every side and sign of a multiply-add
        "#1*2+3", "2*#1+3", "3+#1*2", "3+2*#1", "#1*2-3", "3-#1*2", "3-2*#1", "#1*#2+3", "#1*#2-1",
        "3-#1*#2", "#1*#2+#3", "#3+#1*#2", "#1*#2-#3", "#3-#1*#2", "#1*2+#3", "#1*2-#3", "#3-#1*2",
        "(#1+#2)*3+1", "(#1+#2)*3-1", "1-(#1+#2)*3", "(#1+#2)*#3+#4", "(#1+#2)*#3-#4", "#4+(#1-#2)*#3",
        "#4-(#1+#2)*#3", "#4-(#1+#2)*3", "#1*0.2+#2*0.3+#3*0.5", "#1*0.25+#2*0.25+#3*0.25+#4*0.25-1.5",
        "#1*#2+#3*#4+#1", "#1*#2-#3*#4", "#1-#2*#3-#4*2", "(#1*0.1+20)*1.8+32", "#1/#2*3+1",
        "#1/0*2+1", "min(#1*2+1;#2*#3-#4)", "#1*2+#2/#3", "#1*(#2+1)+#3",
        // small integral powers, alone and in polynomials
        "#1^2", "#1^3", "#1^4", "(#1+#2)^2", "(#1+#2)^3", "(#1-#2)^4", "-#1^3", "(#1*#2)^3", "#1^2^2",
        "#1^2+#2^2", "0.5*#1^2+3", "((0.5*#1+1.5)*#1-2)*#1+3", "0.5*#1^3+1.5*#1^2-2*#1+3",
        "#1^4-3*#1^3+0.5*#1^2+#1-7", "min(#1^2;#2^3;#3^4)", "(#1/#2)^3", "(#1/0)^4", "2^2*#1",
        // comparisons with a leaf on either side
        "#1>50", "50<#1", "#1<2", "2<#1", "2<=#1", "#1>=#2", "1/=#1", "#1==0.5", "(#1+1)<#2",
        "#2>(#1+1)", "(#1>0)*#2+(#1<=0)*#3", "(#1>2)==(#2<3)",
    };
    for (const char* text : formulas) {
        SCOPED_TRACE(text);
        ExpectSameAsInterpreter(text);
    }
}

TEST_F(FormulaCodeTest, GivesTheInterpretersResultsForGeneratedFormulas)
{
    TFormulaGenerator generator(20240518);
    int tested = 0;
    while (tested < 3000) {
        const std::string text = generator.Expression(3);
        if (text.size() > 255)
            continue;
        ExpectSameAsInterpreter(text);
        if (HasFatalFailure())
            return;
        ++tested;
    }
}

// Postfix lists that the parser never makes (as a program could hand-build them) and a list
// deeper than the stack keep the interpreter's results and reports as well.
TEST_F(FormulaCodeTest, IrregularListsKeepTheInterpretersDiagnostics)
{
    TTokenList tokens;
    auto token = [&](std::unique_ptr<TToken> t) {
        tokens.push_back(std::move(t));
        return tokens.back().get();
    };
    TToken* one = token(std::make_unique<TIntToken>(1));
    TToken* two = token(std::make_unique<TIntToken>(2));
    TToken* channel = token(std::make_unique<TChannelToken>(1));
    TToken* plus = token(std::make_unique<TOperatorToken>(opPlus));
    TToken* assign = token(std::make_unique<TOperatorToken>(opAssign));
    TToken* text = token(std::make_unique<TStringToken>("x"));
    auto* minNone = static_cast<TFunctionToken*>(token(std::make_unique<TFunctionToken>(fnMin)));
    TToken* unknown = token(std::make_unique<TFunctionToken>(9));
    const std::pair<const char*, TPostfixList> lists[] = {
        {"empty", {}},
        {"operator on one value", {channel, plus}},
        {"two values left", {one, two}},
        {"operator without a rule", {one, two, assign}},
        {"string token", {one, text}},
        {"min without arguments", {minNone}},
        {"unknown function", {channel, unknown}},
    };
    for (const auto& [name, postfix] : lists) {
        SCOPED_TRACE(name);
        ExpectSameAsInterpreter(name, postfix);
    }

    std::string deep;
    for (int i = 0; i < 1100; ++i)
        deep += "#1+(";
    deep += "1" + std::string(1100, ')');
    SCOPED_TRACE("1100 nested brackets");
    ExpectSameAsInterpreter(deep);
}

TEST_F(FormulaCodeTest, FoldsConstantPartsIntoOneConstant)
{
    EXPECT_EQ(CodeSize("(2*3^2+pi()-min(4;5))*#1"), CodeSize("7*#1"));
    EXPECT_EQ(CodeSize("#1+max(1;2)/4"), CodeSize("#1+1"));
    // A division by a constant zero is not folded away: it reports at every evaluation.
    EXPECT_GT(CodeSize("#1+1/0"), CodeSize("#1+1"));
}

// A product and a sum, a small integral power of a channel and a comparison with a leaf each
// take one instruction: a weighted sum needs one per term, a polynomial in Horner form one per
// degree.
TEST_F(FormulaCodeTest, MultiplyAddsSmallPowersAndComparisonsTakeOneInstruction)
{
    const std::pair<const char*, size_t> cases[] = {
        {"#1*0.1+20", 1},
        {"20-#1*#2", 2},
        {"#1^2", 1},
        {"#1^3", 1},
        {"#1^4", 1},
        {"(#1+#2)^3", 2},
        {"#1^2+#2^2", 2},
        {"#1*0.2+#2*0.3+#3*0.5", 3},
        {"(#1*0.1+20)*1.8+32", 2},
        {"((0.5*#1+1.5)*#1-2)*#1+3", 3},
        {"#1>50", 2},
        {"(#1+1)<#2", 2},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(CodeSize(text), size) << text;
}

TEST_F(FormulaCodeTest, CalculateFollowsTheFormulaOfTheLastBuild)
{
    TTestElement element(1, "#5*2");
    BuildDependencies();
    Terminal->Kanal[5].Value = 3;
    Terminal->Kanal[6].Value = 100;
    Calculate(&element);
    EXPECT_DOUBLE_EQ(element.Value, 6);
    element.Source = "#6+1";
    BuildDependencies();
    Calculate(&element);
    EXPECT_DOUBLE_EQ(element.Value, 101);
}
