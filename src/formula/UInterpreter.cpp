#include "formula/UInterpreter.h"

#include <cmath>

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

void Calculate(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 1)
        element->SetValue(TInterpreter::Interpret(element->Postfix));
}

void CalculateText(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 2 && element->Channels.Count() > 0)
        element->SetText(Terminal->Kanal[element->Channels[0]].Text);
}

namespace {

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
    return std::nan("");
}

void ApplyOperator(int operatorId)
{
    TUPNStack& stack = *UPNStack;
    const double b = stack.Pop();
    const double a = stack.Pop();
    switch (operatorId) {
    case opDivide:
        // Both operands leave the stack even when the divisor is zero, so the NaN takes the
        // place of the whole quotient and the values below it stay where they belong.
        if (b == 0.0) {
            ReportError("-", "Runtime error: Divide by zero", 1);
            stack.Push(std::nan(""));
        } else {
            stack.Push(a / b);
        }
        break;
    case opPlus: stack.Push(a + b); break;
    case opMinus: stack.Push(a - b); break;
    case opTimes: stack.Push(a * b); break;
    case opPower: stack.Push(Power(a, b)); break;
    case opEqual: stack.Push(a == b ? 1.0 : 0.0); break;
    case opNotEqual: stack.Push(a != b ? 1.0 : 0.0); break;
    case opLessEqual: stack.Push(a <= b ? 1.0 : 0.0); break;
    case opLess: stack.Push(a < b ? 1.0 : 0.0); break;
    case opGreaterEqual: stack.Push(a >= b ? 1.0 : 0.0); break;
    case opGreater: stack.Push(a > b ? 1.0 : 0.0); break;
    default:
        // The parser lets no other operator into a postfix list; keep the operands as they were.
        stack.Push(a);
        stack.Push(b);
        break;
    }
}

// min and max: the last argument (popped first) is the start value; each further value replaces
// it only if strictly smaller (larger). A NaN never replaces the start value; a NaN start stays.
void ApplyExtremum(int argCount, bool smallest)
{
    TUPNStack& stack = *UPNStack;
    double result = stack.Pop();
    for (int i = 1; i < argCount; ++i) {
        const double v = stack.Pop();
        if (smallest ? v < result : v > result)
            result = v;
    }
    stack.Push(result);
}

void ApplyFunction(const TFunctionToken& token)
{
    switch (token.FunctionId) {
    case fnMin: ApplyExtremum(token.ArgCount, true); break;
    case fnMax: ApplyExtremum(token.ArgCount, false); break;
    case fnPi: UPNStack->Push(3.141592653589793); break;
    default: break;
    }
}
} // namespace

double TInterpreter::Interpret(const TPostfixList& postfix)
{
    TUPNStack& stack = *UPNStack;
    stack.Clear();
    for (const TToken* token : postfix) {
        switch (token->Kind) {
        case tkInt: stack.Push(static_cast<const TIntToken*>(token)->Value); break;
        case tkReal: stack.Push(static_cast<const TRealToken*>(token)->Value); break;
        case tkChannel:
            stack.Push(Terminal->Kanal[static_cast<const TChannelToken*>(token)->Channel].Value);
            break;
        case tkOperator: ApplyOperator(static_cast<const TOperatorToken*>(token)->OperatorId); break;
        case tkFunction: ApplyFunction(*static_cast<const TFunctionToken*>(token)); break;
        default: break;
        }
    }
    return stack.Pop();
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
