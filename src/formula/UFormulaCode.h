#pragma once
// The compiled form of a numeric formula, built once from its postfix list by the dependency
// build and run for every number its channels receive. A flat array of instructions with their
// operands inline: the top of the stack stays in a register, an operand that is a constant or
// a channel is part of the instruction that uses it, and constant parts of the formula are
// folded into one constant at build time. Its results and diagnostics are those of
// TInterpreter::Interpret on the same postfix list.
#include <cstdint>
#include <vector>

#include "formula/ULexer.h"

class TFormulaCode {
public:
    TFormulaCode();
    TFormulaCode(const TFormulaCode&) = delete;
    TFormulaCode& operator=(const TFormulaCode&) = delete;

    // Builds the code of a postfix list. A list that the parser cannot make (one that does not
    // leave exactly one value, pops from an empty stack, holds more than the stack, or names an
    // operator or function without a rule) is handed to TInterpreter::Interpret at each
    // evaluation, so it keeps that interpreter's diagnostics; the list must then outlive the code.
    // GUI thread (the dependency build, under the decoder lock).
    void Build(const TPostfixList& postfix);
    // Back to the code of an empty formula, which gives 0 with the empty-stack report.
    // GUI thread (the dependency build, under the decoder lock).
    void Clear();

    // The formula's value with the current channel values of Terminal. Uses UPNStack's items
    // as its stack (its Count, which only the interpreter uses, stays as it is). A formula of one
    // operation, such as #5*2, #5+#6, #5*0.1+20 or #5^3, never enters the instruction loop.
    // Allocates nothing. Decoding thread, under the decoder lock.
    double Evaluate() const;

    // Number of instructions, the final return not counted.
    size_t Size() const { return 1 + Rest.size(); }

    enum TOpCode : uint8_t {
        // The first instruction: loads the formula's leftmost operand into the top register,
        // or computes its leftmost operation when that is between two leaves (a channel with
        // a constant or another channel), or a product of two such leaves plus a leaf, or a
        // channel's cube or fourth power, or hands an irregular list to the interpreter.
        LoadConst, LoadChannel,
        AddChannelConst, AddChannelChannel, SubChannelConst, SubConstChannel, SubChannelChannel,
        MulChannelConst, MulChannelChannel, DivChannelConst, DivConstChannel, DivChannelChannel,
        // channel * (Constant | channel Second) + (Addend | channel Third)
        MulAddChannelConstConst, MulAddChannelConstChannel, MulAddChannelChannelConst, MulAddChannelChannelChannel,
        CubeChannel, FourthChannel,
        Reference,
        // The instructions after it. The Push forms push the top register, then load.
        PushConst, PushChannel,
        // top := top <op> operand; the S forms take the left operand from the stack instead
        // (top := popped <op> top); the R forms have the operand on the left (top := operand <op> top).
        AddS, AddConst, AddChannel,
        SubS, SubConst, SubChannel, RSubConst, RSubChannel,
        MulS, MulConst, MulChannel,
        DivS, DivConst, DivChannel, RDivConst, RDivChannel,
        DivZero, // divisor is the constant 0: report, top := NaN
        // Products computed before the sum, as (a*b)+c with two roundings, never fused:
        // top := top * (Constant | channel Number) + (Addend | channel Third), or - channel Third;
        MulAddConstConst, MulAddConstChannel, MulAddChannelConst, MulAddChannelChannel,
        MulSubConstChannel, MulSubChannelChannel,
        // top := top + channel Number * (Constant | channel Second), or - the product of two channels.
        AddMulConst, AddMulChannel, SubMulChannel,
        PowS, PowConst, PowChannel,
        PowInt, // top := top ^ Number for an integral exponent 1..1024
        Square, Cube, Fourth, // top := top^2, top^3, top^4
        EqualS, NotEqualS, LessEqualS, LessS, GreaterEqualS, GreaterS,
        // top := top <comparison> (Constant | channel Number)
        EqualConst, NotEqualConst, LessEqualConst, LessConst, GreaterEqualConst, GreaterConst,
        EqualChannel, NotEqualChannel, LessEqualChannel, LessChannel, GreaterEqualChannel, GreaterChannel,
        // min/max of Number arguments: the top and Number-1 popped values
        MinS, MaxS,
        Return, // no instruction: the value of an empty instruction
    };

    struct TInstruction {
        TOpCode Op = Return;
        int32_t Number = 0; // channel number (the left one of two), argument count or exponent
        union {
            double Constant = 0;
            int32_t Second;           // the right channel of two
            const TPostfixList* List; // Reference
        };
        union {
            double Addend = 0; // the added constant of a multiply-add
            int32_t Third;     // the added channel of a multiply-add
        };
    };

private:
    TInstruction First;             // held here, so a formula of one instruction reads only this
    std::vector<TInstruction> Rest; // the instructions after First; empty if none
};
