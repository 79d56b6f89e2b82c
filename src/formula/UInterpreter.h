#pragma once
// The formula interpreter: evaluates a postfix list on the shared stack with the current
// channel values. The deliveries to the instruments (Calculate, CalculateText) and the
// compilation of their formulas are in UFormulaDependant.
#include "formula/ULexer.h"

// The one evaluation stack, shared by all evaluations (under the decoder lock).
class TUPNStack {
public:
    static constexpr int Capacity = 1000;
    void Clear() { Count = 0; }
    void Push(double value);
    double Pop();
    double Items[Capacity + 1] = {}; // indices 1..Capacity in use
    int Count = 0;
};

extern TUPNStack* UPNStack;

// The postfix interpreter defines what a formula computes. Calculate runs the formula's
// compiled code (TFormulaCode), which gives the same results and reports; the interpreter runs
// the lists that the compiled code hands over because the parser cannot have made them.
class TInterpreter {
public:
    // Evaluates the postfix list on UPNStack; the result is the value popped last. Comparisons
    // give 1 or 0, max mirrors min; arithmetic without a real result gives NaN or an infinity
    // and the evaluation goes on. Allocates nothing. Decoding thread, under the decoder lock.
    static double Interpret(const TPostfixList& postfix);
};
