#include "formula/UInterpreter.h"

#include <cmath>
#include <limits>

#include "formula/UDiagnostics.h"
#include "formula/UParser.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"

TUPNStack* UPNStack = nullptr;

void TUPNStack::Push(double value)
{
    if (Count >= Capacity) {
        ReportError("-", "Overflow of UPNStack, max 1000 Items", 1);
        return;
    }
    Items[++Count] = value;
}

double TUPNStack::Pop()
{
    if (Count <= 0) {
        ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
        return 0.0;
    }
    return Items[Count--];
}

double EvaluateFormula(const TIxElementBase& element)
{
    return TInterpreter::Interpret(element.Postfix);
}

void Calculate(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 1)
        element->SetValue(EvaluateFormula(*element));
}

void CalculateText(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 2 && element->Channels.Count() > 0)
        element->SetText(Terminal->Kanal[element->Channels[0]].Text);
}

namespace {
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// a^b: exponent 0 gives 1, base 0 with a positive exponent 0, an integral exponent repeated
// multiplication (the reciprocal for a negative one), otherwise exp(b ln a) for a positive base.
// Integral exponents beyond 1024 go to pow, so a device value cannot keep the decoding thread
// multiplying for long.
double Power(double a, double b)
{
    if (b == 0.0)
        return 1.0;
    if (a == 0.0 && b > 0.0)
        return 0.0;
    if (std::trunc(b) == b) {
        const double n = std::fabs(b);
        double result = 1.0;
        if (n <= 1024.0) {
            for (int i = 0; i < static_cast<int>(n); ++i)
                result *= a;
        } else {
            result = std::pow(a, n);
        }
        return b < 0.0 ? 1.0 / result : result;
    }
    if (a > 0.0)
        return std::exp(b * std::log(a));
    return NotANumber;
}

[[gnu::noinline, gnu::cold]] void ReportOverflow()
{
    ReportError("-", "Overflow of UPNStack, max 1000 Items", 1);
}

[[gnu::noinline, gnu::cold]] void ReportEmptyPop()
{
    ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
}

[[gnu::noinline, gnu::cold]] double DivideByZero()
{
    ReportError("-", "Runtime error: Divide by zero", 1);
    return NotANumber;
}

// The evaluation works on UPNStack's items with the count held in a local, so the hot loop
// needs no memory round trip per push and pop; the count goes back to UPNStack at the end.
// Same rules as TUPNStack::Push and Pop.
class TFastStack {
public:
    explicit TFastStack(TUPNStack& stack) : Items(stack.Items) {}
    void Push(double value)
    {
        if (Count < TUPNStack::Capacity) [[likely]]
            Items[++Count] = value;
        else
            ReportOverflow();
    }
    double Pop()
    {
        if (Count > 0) [[likely]]
            return Items[Count--];
        ReportEmptyPop();
        return 0.0;
    }
    double* Items;
    int Count = 0;
};

// Applies an infix operator to a and b; false for an operator without a rule (which the
// parser never lets into a postfix list).
bool Operate(int operatorId, double a, double b, double& result)
{
    switch (operatorId) {
    case opPlus: result = a + b; return true;
    case opMinus: result = a - b; return true;
    case opTimes: result = a * b; return true;
    // Both operands leave the stack even when the divisor is zero, so the NaN takes the place
    // of the whole quotient and the values below it stay where they belong.
    case opDivide: result = b == 0.0 ? DivideByZero() : a / b; return true;
    case opPower: result = Power(a, b); return true;
    case opEqual: result = a == b ? 1.0 : 0.0; return true;
    case opNotEqual: result = a != b ? 1.0 : 0.0; return true;
    case opLessEqual: result = a <= b ? 1.0 : 0.0; return true;
    case opLess: result = a < b ? 1.0 : 0.0; return true;
    case opGreaterEqual: result = a >= b ? 1.0 : 0.0; return true;
    case opGreater: result = a > b ? 1.0 : 0.0; return true;
    default: return false;
    }
}

// min and max: the last argument (popped first) is the start value; each further value replaces
// it only if strictly smaller (larger). A NaN never replaces the start value; a NaN start stays.
double Extremum(TFastStack& stack, int argCount, bool smallest)
{
    double result = stack.Pop();
    for (int i = 1; i < argCount; ++i) {
        const double v = stack.Pop();
        if (smallest ? v < result : v > result)
            result = v;
    }
    return result;
}

void ApplyFunction(TFastStack& stack, const TFunctionToken& token)
{
    switch (token.FunctionId) {
    case fnMin: stack.Push(Extremum(stack, token.ArgCount, true)); break;
    case fnMax: stack.Push(Extremum(stack, token.ArgCount, false)); break;
    case fnPi: stack.Push(3.141592653589793); break;
    default: break;
    }
}
} // namespace

double TInterpreter::Interpret(const TPostfixList& postfix)
{
    TFastStack stack(*UPNStack);
    const TKanal* kanal = Terminal->Kanal.data();
    for (const TToken* token : postfix) {
        switch (token->Kind) {
        case tkInt: stack.Push(static_cast<const TIntToken*>(token)->Value); break;
        case tkReal: stack.Push(static_cast<const TRealToken*>(token)->Value); break;
        case tkChannel: stack.Push(kanal[static_cast<const TChannelToken*>(token)->Channel].Value); break;
        case tkOperator: {
            const double b = stack.Pop();
            const double a = stack.Pop();
            double result;
            if (Operate(static_cast<const TOperatorToken*>(token)->OperatorId, a, b, result)) {
                stack.Push(result);
            } else {
                stack.Push(a);
                stack.Push(b);
            }
            break;
        }
        case tkFunction: ApplyFunction(stack, *static_cast<const TFunctionToken*>(token)); break;
        default: break;
        }
    }
    const double result = stack.Pop();
    UPNStack->Count = stack.Count;
    return result;
}

namespace {
// Frees the tokens from the last to the first; Postfix referred to them, so it goes too.
void ForgetFormula(TIxElementBase& element)
{
    element.Postfix.clear();
    while (!element.Tokens.empty())
        element.Tokens.pop_back();
    element.Channels.Clear();
}

void CompileAndRegister(TIxElementBase& element)
{
    ForgetFormula(element);
    TLexer::CurrentTokens = &element.Tokens;
    TLexer::CurrentChannels = &element.Channels;
    TLexer::Tokenise(element.Source);
    element.SourceValid = TLexer::Success;
    if (element.InputKind == 1) {
        if (element.SourceValid) {
            TParser::Input = &element.Tokens;
            TParser::Output = &element.Postfix;
            TParser::Parse();
            element.SourceValid = TParser::Success;
        }
        if (element.SourceValid)
            for (int32_t channel : element.Channels.Items)
                Terminal->AddDependant(channel, &element);
    } else if (element.InputKind == 2 || element.InputKind == 3) {
        // Text and output instruments use only the first channel of their formula.
        if (element.SourceValid && element.Channels.Count() > 0)
            Terminal->AddDependant(element.Channels[0], &element);
    }
}

const char BuildDependenciesOwner = 0; // identifies the build as holder of the decoder lock
} // namespace

void BuildDependencies()
{
    TDecoderLock lock(&BuildDependenciesOwner);
    Terminal->ClearDependants();
    for (TIxElementBase* element : ElementList)
        CompileAndRegister(*element);
    RebuildRefreshList();
}
