#include "formula/UInterpreter.h"

#include "formula/UArithmetic.h"
#include "formula/UDiagnostics.h"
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

namespace {
[[gnu::noinline, gnu::cold]] void ReportOverflow()
{
    ReportError("-", "Overflow of UPNStack, max 1000 Items", 1);
}

[[gnu::noinline, gnu::cold]] void ReportEmptyPop()
{
    ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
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

// min and max: the last argument (popped first) is the start value; each further value popped
// replaces it only if strictly smaller (larger).
double Extremum(TFastStack& stack, int argCount, bool smallest)
{
    double result = stack.Pop();
    for (int i = 1; i < argCount; ++i)
        result = smallest ? MinStep(result, stack.Pop()) : MaxStep(result, stack.Pop());
    return result;
}

void ApplyFunction(TFastStack& stack, const TFunctionToken& token)
{
    switch (token.FunctionId) {
    case fnMin: stack.Push(Extremum(stack, token.ArgCount, true)); break;
    case fnMax: stack.Push(Extremum(stack, token.ArgCount, false)); break;
    case fnPi: stack.Push(FormulaPi); break;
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
            if (ApplyOperator(static_cast<const TOperatorToken*>(token)->OperatorId, a, b, result)) {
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
