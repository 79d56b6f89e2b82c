#include "formula/UFormulaCode.h"

#include "formula/UArithmetic.h"
#include "formula/UInterpreter.h"
#include "protocol/uTerminal.h"

// A product and a sum in one expression stay two roundings, as the interpreter computes them:
// no contraction into a fused multiply-add where the target has one. (GCC contracts only in
// its GNU dialects; the build asks for ISO C++.)
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace {
using TInstruction = TFormulaCode::TInstruction;
using enum TFormulaCode::TOpCode;

TInstruction Instruction(TFormulaCode::TOpCode op)
{
    TInstruction instruction;
    instruction.Op = op;
    return instruction;
}

// The formula as a tree, built from the postfix list with its constant parts folded.
struct TNode {
    enum TKind { Constant, Channel, Operator, Function } Kind = Constant;
    double Value = 0;      // Constant
    int Id = 0;            // channel number, operator id or function id
    std::vector<int> Args; // operands in formula order: left and right, or the arguments
    bool IsLeaf() const { return Kind == Constant || Kind == Channel; }
};

// Turns a postfix list into a tree by replaying it on a stack of nodes, as the interpreter
// would on its stack of values. Fails on every list that the interpreter would not end with
// exactly one value in a regular way.
class TTreeBuilder {
public:
    std::vector<TNode> Nodes;

    // The root node, or -1 when the list is not regular.
    int Build(const TPostfixList& postfix)
    {
        if (postfix.size() > static_cast<size_t>(TUPNStack::Capacity))
            return -1;
        for (const TToken* token : postfix)
            if (!Take(*token))
                return -1;
        return Stack.size() == 1 ? Stack.back() : -1;
    }

private:
    std::vector<int> Stack;

    int Add(TNode node)
    {
        Nodes.push_back(std::move(node));
        return static_cast<int>(Nodes.size()) - 1;
    }
    bool Push(int node)
    {
        if (Stack.size() >= static_cast<size_t>(TUPNStack::Capacity))
            return false;
        Stack.push_back(node);
        return true;
    }
    bool PushConstant(double value) { return Push(Add({TNode::Constant, value, 0, {}})); }

    // The last n nodes of the stack, taken off in formula order.
    std::vector<int> PopArgs(int n)
    {
        std::vector<int> args(Stack.end() - n, Stack.end());
        Stack.resize(Stack.size() - n);
        return args;
    }

    bool Take(const TToken& token)
    {
        switch (token.Kind) {
        case tkInt: return PushConstant(static_cast<const TIntToken&>(token).Value);
        case tkReal: return PushConstant(static_cast<const TRealToken&>(token).Value);
        case tkChannel: {
            const int channel = static_cast<const TChannelToken&>(token).Channel;
            return channel >= 0 && channel < 1000 && Push(Add({TNode::Channel, 0, channel, {}}));
        }
        case tkOperator: return TakeOperator(static_cast<const TOperatorToken&>(token).OperatorId);
        case tkFunction: return TakeFunction(static_cast<const TFunctionToken&>(token));
        default: return false;
        }
    }

    bool TakeOperator(int operatorId)
    {
        if (Stack.size() < 2 || !HasOperatorRule(operatorId))
            return false;
        std::vector<int> args = PopArgs(2);
        const TNode& a = Nodes[args[0]];
        const TNode& b = Nodes[args[1]];
        // A division by a constant zero is reported at every evaluation, so it stays.
        const bool foldable = a.Kind == TNode::Constant && b.Kind == TNode::Constant
            && !(operatorId == opDivide && b.Value == 0.0);
        if (foldable) {
            double value = 0;
            ApplyOperator(operatorId, a.Value, b.Value, value);
            return PushConstant(value);
        }
        // A channel squared is the channel times itself, bit for bit (FormulaSquare), so it
        // joins the product forms of the code.
        if (operatorId == opPower && a.Kind == TNode::Channel && b.Kind == TNode::Constant && b.Value == 2.0)
            return Push(Add({TNode::Operator, 0, opTimes, {args[0], args[0]}}));
        return Push(Add({TNode::Operator, 0, operatorId, std::move(args)}));
    }

    bool TakeFunction(const TFunctionToken& token)
    {
        if (token.FunctionId == fnPi)
            return token.ArgCount == 0 && PushConstant(FormulaPi);
        if (token.FunctionId != fnMin && token.FunctionId != fnMax)
            return false;
        if (token.ArgCount < 1 || static_cast<size_t>(token.ArgCount) > Stack.size())
            return false;
        std::vector<int> args = PopArgs(token.ArgCount);
        bool constant = true;
        for (int arg : args)
            constant = constant && Nodes[arg].Kind == TNode::Constant;
        if (constant) {
            double value = Nodes[args.back()].Value;
            for (auto it = args.rbegin() + 1; it != args.rend(); ++it)
                value = token.FunctionId == fnMin ? MinStep(value, Nodes[*it].Value) : MaxStep(value, Nodes[*it].Value);
            return PushConstant(value);
        }
        return Push(Add({TNode::Function, 0, token.FunctionId, std::move(args)}));
    }
};

// Writes the instructions of a tree: each node leaves its value in the top register. Every
// node's code starts with a load, so a pending push of the register goes into that load; only
// the formula's first instruction loads without a push.
class TEmitter {
public:
    TEmitter(const std::vector<TNode>& nodes, std::vector<TInstruction>& code) : Nodes(nodes), Code(code) {}

    void Emit(int index)
    {
        const TNode& node = Nodes[index];
        switch (node.Kind) {
        case TNode::Constant:
        case TNode::Channel:
            Append(PushPending ? (node.Kind == TNode::Constant ? PushConst : PushChannel)
                               : (node.Kind == TNode::Constant ? LoadConst : LoadChannel),
                   node);
            PushPending = false;
            break;
        case TNode::Operator: EmitOperator(node); break;
        case TNode::Function: EmitExtremum(node); break;
        }
    }

private:
    const std::vector<TNode>& Nodes;
    std::vector<TInstruction>& Code;
    bool PushPending = false;

    void Append(TFormulaCode::TOpCode op, const TNode& operand)
    {
        TInstruction instruction = Instruction(op);
        if (operand.Kind == TNode::Constant)
            instruction.Constant = operand.Value;
        else
            instruction.Number = operand.Id;
        Code.push_back(instruction);
    }
    void Append(TFormulaCode::TOpCode op, int number = 0)
    {
        TInstruction instruction = Instruction(op);
        instruction.Number = number;
        Code.push_back(instruction);
    }

    // left <op> right: for + - * / ^ with a leaf on the right, the leaf's value is part of the
    // operator's instruction; for + - * / with a leaf on the left, likewise (+ and * take the
    // same instruction either way round); otherwise, and for the comparisons, the left value
    // waits on the stack while the right one is computed.
    void EmitOperator(const TNode& node)
    {
        const TNode& left = Nodes[node.Args[0]];
        const TNode& right = Nodes[node.Args[1]];
        if (Code.empty() && left.IsLeaf() && right.IsLeaf() && EmitStartingPair(node.Id, left, right))
            return;
        if ((node.Id == opPlus || node.Id == opMinus) && EmitMultiplyAdd(node.Id == opMinus, left, right))
            return;
        if (IsComparison(node.Id) && (right.IsLeaf() || left.IsLeaf())) {
            // a < leaf as it stands, leaf < b as b > leaf: the same truth, NaN included
            const bool rightLeaf = right.IsLeaf();
            Emit(node.Args[rightLeaf ? 0 : 1]);
            EmitComparison(rightLeaf ? node.Id : Mirrored(node.Id), rightLeaf ? right : left);
            return;
        }
        if (right.IsLeaf() && node.Id >= opPlus && node.Id <= opPower) {
            Emit(node.Args[0]);
            EmitWithRightOperand(node.Id, right);
        } else if (left.IsLeaf() && node.Id >= opPlus && node.Id <= opDivide) {
            Emit(node.Args[1]);
            EmitWithLeftOperand(node.Id, left);
        } else {
            Emit(node.Args[0]);
            PushPending = true;
            Emit(node.Args[1]);
            Append(StackForm(node.Id));
        }
    }

    // The formula's leftmost operation as its first instruction, when it is + - * / between a
    // channel and a constant or two channels (two constants are folded already); false for
    // the other cases, a division by the constant 0 among them.
    bool EmitStartingPair(int operatorId, const TNode& left, const TNode& right)
    {
        const bool leftChannel = left.Kind == TNode::Channel;
        const bool rightChannel = right.Kind == TNode::Channel;
        if (!leftChannel && !rightChannel)
            return false;
        TInstruction instruction;
        instruction.Number = leftChannel ? left.Id : right.Id;
        if (leftChannel && rightChannel)
            instruction.Second = right.Id;
        else
            instruction.Constant = leftChannel ? right.Value : left.Value;
        switch (operatorId) {
        case opPlus: instruction.Op = rightChannel && leftChannel ? AddChannelChannel : AddChannelConst; break;
        case opTimes: instruction.Op = rightChannel && leftChannel ? MulChannelChannel : MulChannelConst; break;
        case opMinus:
            instruction.Op = !leftChannel ? SubConstChannel : rightChannel ? SubChannelChannel : SubChannelConst;
            break;
        case opDivide:
            if (leftChannel && !rightChannel && right.Value == 0.0)
                return false;
            instruction.Op = !leftChannel ? DivConstChannel : rightChannel ? DivChannelChannel : DivChannelConst;
            break;
        case opPower:
            if (!leftChannel || rightChannel || (right.Value != 3.0 && right.Value != 4.0))
                return false;
            instruction.Op = right.Value == 3.0 ? CubeChannel : FourthChannel;
            break;
        default: return false;
        }
        Code.push_back(instruction);
        return true;
    }

    void EmitWithRightOperand(int operatorId, const TNode& right)
    {
        const bool constant = right.Kind == TNode::Constant;
        switch (operatorId) {
        case opPlus: Append(constant ? AddConst : AddChannel, right); return;
        case opMinus: Append(constant ? SubConst : SubChannel, right); return;
        case opTimes: Append(constant ? MulConst : MulChannel, right); return;
        case opDivide:
            if (constant && right.Value == 0.0)
                Append(DivZero);
            else
                Append(constant ? DivConst : DivChannel, right);
            return;
        default: // opPower
            if (!constant)
                Append(PowChannel, right);
            else if (right.Value == 2.0)
                Append(Square);
            else if (right.Value == 3.0)
                Append(Cube);
            else if (right.Value == 4.0)
                Append(Fourth);
            else if (right.Value >= 1.0 && right.Value <= MaxMultipliedExponent && std::trunc(right.Value) == right.Value)
                Append(PowInt, static_cast<int>(right.Value));
            else
                Append(PowConst, right);
            return;
        }
    }

    void EmitWithLeftOperand(int operatorId, const TNode& left)
    {
        const bool constant = left.Kind == TNode::Constant;
        switch (operatorId) {
        case opPlus: Append(constant ? AddConst : AddChannel, left); return;
        case opTimes: Append(constant ? MulConst : MulChannel, left); return;
        case opMinus: Append(constant ? RSubConst : RSubChannel, left); return;
        default: Append(constant ? RDivConst : RDivChannel, left); return;
        }
    }

    // A product of two leaves of which at least one is a channel, as that channel and the
    // other leaf (a product of two constants is folded already).
    bool IsLeafProduct(const TNode& node, const TNode*& channel, const TNode*& other) const
    {
        if (node.Kind != TNode::Operator || node.Id != opTimes)
            return false;
        const TNode& a = Nodes[node.Args[0]];
        const TNode& b = Nodes[node.Args[1]];
        if (!a.IsLeaf() || !b.IsLeaf() || (a.Kind != TNode::Channel && b.Kind != TNode::Channel))
            return false;
        const bool aChannel = a.Kind == TNode::Channel;
        channel = aChannel ? &a : &b;
        other = aChannel ? &b : &a;
        return true;
    }

    // A product with a leaf factor, as its other factor (a node index) and that leaf, the
    // constant one when both are leaves.
    bool IsProductWithLeaf(const TNode& node, int& factor, const TNode*& leaf) const
    {
        if (node.Kind != TNode::Operator || node.Id != opTimes)
            return false;
        const TNode& a = Nodes[node.Args[0]];
        const TNode& b = Nodes[node.Args[1]];
        const bool takeB = b.IsLeaf() && (!a.IsLeaf() || b.Kind == TNode::Constant);
        if (!takeB && !a.IsLeaf())
            return false;
        factor = node.Args[takeB ? 0 : 1];
        leaf = takeB ? &b : &a;
        return true;
    }

    // left ± right where one side is a product, as one multiply-add instruction: the product is
    // rounded, then the sum, as the interpreter does. A constant subtracted is its negation
    // added, and a product subtracted is the product with a negated constant factor added;
    // both are exact, so the bits stay those of the subtraction. False when no form fits.
    bool EmitMultiplyAdd(bool minus, const TNode& left, const TNode& right)
    {
        const TNode* channel;
        const TNode* other;
        int factor;
        const TNode* leaf;
        // channel * leaf ± leaf as the formula's first instruction
        if (Code.empty() && right.IsLeaf() && IsLeafProduct(left, channel, other))
            if (EmitStartingMultiplyAdd(*channel, *other, 1.0, right, minus ? -1.0 : 1.0))
                return true;
        if (Code.empty() && left.IsLeaf() && IsLeafProduct(right, channel, other))
            if (EmitStartingMultiplyAdd(*channel, *other, minus ? -1.0 : 1.0, left, 1.0))
                return true;
        // anything ± channel * leaf
        if (IsLeafProduct(right, channel, other) && (other->Kind == TNode::Constant || !minus)) {
            EmitNode(left);
            TInstruction instruction = Instruction(other->Kind == TNode::Constant ? AddMulConst : AddMulChannel);
            instruction.Number = channel->Id;
            if (other->Kind == TNode::Constant)
                instruction.Constant = minus ? -other->Value : other->Value;
            else
                instruction.Second = other->Id;
            Code.push_back(instruction);
            return true;
        }
        if (IsLeafProduct(right, channel, other)) { // minus the product of two channels
            EmitNode(left);
            TInstruction instruction = Instruction(SubMulChannel);
            instruction.Number = channel->Id;
            instruction.Second = other->Id;
            Code.push_back(instruction);
            return true;
        }
        // anything * leaf ± leaf, and leaf + anything * leaf, leaf - anything * constant
        if (right.IsLeaf() && IsProductWithLeaf(left, factor, leaf)) {
            Emit(factor);
            return AppendMultiplyAdd(*leaf, 1.0, right, minus ? -1.0 : 1.0);
        }
        if (left.IsLeaf() && IsProductWithLeaf(right, factor, leaf) && (!minus || leaf->Kind == TNode::Constant)) {
            Emit(factor);
            return AppendMultiplyAdd(*leaf, minus ? -1.0 : 1.0, left, 1.0);
        }
        return false;
    }

    void EmitNode(const TNode& node) { Emit(static_cast<int>(&node - Nodes.data())); }

    // The addend of a multiply-add: a channel by its number, or the constant with its sign.
    static void SetAddend(TInstruction& instruction, const TNode& addend, double addendSign)
    {
        if (addend.Kind == TNode::Channel)
            instruction.Third = addend.Id;
        else
            instruction.Addend = addendSign * addend.Value;
    }

    // channel * (sign·other) + (addendSign·addend); false when a sign falls on a channel.
    bool EmitStartingMultiplyAdd(const TNode& channel, const TNode& other, double sign, const TNode& addend,
                                 double addendSign)
    {
        const bool otherChannel = other.Kind == TNode::Channel;
        const bool addendChannel = addend.Kind == TNode::Channel;
        if ((otherChannel && sign < 0) || (addendChannel && addendSign < 0))
            return false;
        TInstruction instruction = Instruction(
            otherChannel ? (addendChannel ? MulAddChannelChannelChannel : MulAddChannelChannelConst)
                         : (addendChannel ? MulAddChannelConstChannel : MulAddChannelConstConst));
        instruction.Number = channel.Id;
        if (otherChannel)
            instruction.Second = other.Id;
        else
            instruction.Constant = sign * other.Value;
        SetAddend(instruction, addend, addendSign);
        Code.push_back(instruction);
        return true;
    }

    // top := top * (sign·factor) + (addendSign·addend); the caller has emitted top. A negative
    // sign is only asked for a constant factor; a negative addend sign on a channel takes the
    // subtracting form.
    bool AppendMultiplyAdd(const TNode& factor, double sign, const TNode& addend, double addendSign)
    {
        const bool factorChannel = factor.Kind == TNode::Channel;
        const bool addendChannel = addend.Kind == TNode::Channel;
        TInstruction instruction;
        if (addendChannel && addendSign < 0)
            instruction.Op = factorChannel ? MulSubChannelChannel : MulSubConstChannel;
        else if (addendChannel)
            instruction.Op = factorChannel ? MulAddChannelChannel : MulAddConstChannel;
        else
            instruction.Op = factorChannel ? MulAddChannelConst : MulAddConstConst;
        if (factorChannel)
            instruction.Number = factor.Id;
        else
            instruction.Constant = sign * factor.Value;
        SetAddend(instruction, addend, addendSign);
        Code.push_back(instruction);
        return true;
    }

    static bool IsComparison(int operatorId)
    {
        switch (operatorId) {
        case opEqual:
        case opNotEqual:
        case opLessEqual:
        case opLess:
        case opGreaterEqual:
        case opGreater: return true;
        default: return false;
        }
    }
    // The comparison that holds for b, a when the given one holds for a, b.
    static int Mirrored(int operatorId)
    {
        switch (operatorId) {
        case opLessEqual: return opGreaterEqual;
        case opLess: return opGreater;
        case opGreaterEqual: return opLessEqual;
        case opGreater: return opLess;
        default: return operatorId; // == and /=
        }
    }
    void EmitComparison(int operatorId, const TNode& operand)
    {
        const bool constant = operand.Kind == TNode::Constant;
        switch (operatorId) {
        case opEqual: Append(constant ? EqualConst : EqualChannel, operand); return;
        case opNotEqual: Append(constant ? NotEqualConst : NotEqualChannel, operand); return;
        case opLessEqual: Append(constant ? LessEqualConst : LessEqualChannel, operand); return;
        case opLess: Append(constant ? LessConst : LessChannel, operand); return;
        case opGreaterEqual: Append(constant ? GreaterEqualConst : GreaterEqualChannel, operand); return;
        default: Append(constant ? GreaterConst : GreaterChannel, operand); return;
        }
    }

    // min/max: the arguments in order, all but the last waiting on the stack.
    void EmitExtremum(const TNode& node)
    {
        for (size_t i = 0; i < node.Args.size(); ++i) {
            if (i > 0)
                PushPending = true;
            Emit(node.Args[i]);
        }
        if (node.Args.size() > 1)
            Append(node.Id == fnMin ? MinS : MaxS, static_cast<int>(node.Args.size()));
    }

    static TFormulaCode::TOpCode StackForm(int operatorId)
    {
        switch (operatorId) {
        case opPlus: return AddS;
        case opMinus: return SubS;
        case opTimes: return MulS;
        case opDivide: return DivS;
        case opPower: return PowS;
        case opEqual: return EqualS;
        case opNotEqual: return NotEqualS;
        case opLessEqual: return LessEqualS;
        case opLess: return LessS;
        case opGreaterEqual: return GreaterEqualS;
        default: return GreaterS;
        }
    }
};

const TPostfixList EmptyList;

// The instructions from ip up to end, with the results so far in top and on the stack up to
// and including sp. Calls nothing but the out-of-line Slow for the steps that may report or
// need the maths library, so it keeps all its state in registers without saving any.
[[gnu::noinline]] double Run(const TInstruction* ip, const TInstruction* end, const TKanal* kanal, double top,
                             double* sp);
// The instruction at ip that Run leaves out (powers through the maths library, divisions by
// zero), then Run again from the next one.
[[gnu::noinline]] double Slow(const TInstruction* ip, const TInstruction* end, const TKanal* kanal, double top,
                              double* sp);
} // namespace

TFormulaCode::TFormulaCode()
{
    Clear();
}

void TFormulaCode::Clear()
{
    First = Instruction(Reference);
    First.List = &EmptyList;
    Rest.clear();
}

void TFormulaCode::Build(const TPostfixList& postfix)
{
    TTreeBuilder tree;
    const int root = tree.Build(postfix);
    std::vector<TInstruction> code;
    if (root >= 0) {
        TEmitter(tree.Nodes, code).Emit(root);
    } else {
        code.push_back(Instruction(Reference));
        code.back().List = &postfix;
    }
    First = code.front();
    Rest.assign(code.begin() + 1, code.end());
}

double TFormulaCode::Evaluate() const
{
    const TKanal* kanal = Terminal->Kanal.data();
    double top;
    switch (First.Op) {
    case LoadConst: top = First.Constant; break;
    case LoadChannel: top = kanal[First.Number].Value; break;
    case AddChannelConst: top = kanal[First.Number].Value + First.Constant; break;
    case AddChannelChannel: top = kanal[First.Number].Value + kanal[First.Second].Value; break;
    case SubChannelConst: top = kanal[First.Number].Value - First.Constant; break;
    case SubConstChannel: top = First.Constant - kanal[First.Number].Value; break;
    case SubChannelChannel: top = kanal[First.Number].Value - kanal[First.Second].Value; break;
    case MulChannelConst: top = kanal[First.Number].Value * First.Constant; break;
    case MulChannelChannel: top = kanal[First.Number].Value * kanal[First.Second].Value; break;
    case DivChannelConst: top = kanal[First.Number].Value / First.Constant; break;
    case DivConstChannel: top = FormulaDivide(First.Constant, kanal[First.Number].Value); break;
    case DivChannelChannel: top = FormulaDivide(kanal[First.Number].Value, kanal[First.Second].Value); break;
    case MulAddChannelConstConst: top = kanal[First.Number].Value * First.Constant + First.Addend; break;
    case MulAddChannelConstChannel:
        top = kanal[First.Number].Value * First.Constant + kanal[First.Third].Value;
        break;
    case MulAddChannelChannelConst:
        top = kanal[First.Number].Value * kanal[First.Second].Value + First.Addend;
        break;
    case MulAddChannelChannelChannel:
        top = kanal[First.Number].Value * kanal[First.Second].Value + kanal[First.Third].Value;
        break;
    case CubeChannel: top = FormulaCube(kanal[First.Number].Value); break;
    case FourthChannel: top = FormulaFourth(kanal[First.Number].Value); break;
    default: return TInterpreter::Interpret(*First.List); // Reference
    }
    if (Rest.empty())
        return top;
    // the stack in use from index 1, as TUPNStack does
    return Run(Rest.data(), Rest.data() + Rest.size(), kanal, top, UPNStack->Items);
}

namespace {
// ip < end: Evaluate runs no empty list, and Slow no list past its end.
double Run(const TInstruction* ip, const TInstruction* end, const TKanal* kanal, double top, double* sp)
{
    do {
        switch (ip->Op) {
        case PushConst: *++sp = top; top = ip->Constant; break;
        case PushChannel: *++sp = top; top = kanal[ip->Number].Value; break;

        case AddS: top = *sp-- + top; break;
        case AddConst: top = top + ip->Constant; break;
        case AddChannel: top = top + kanal[ip->Number].Value; break;
        case SubS: top = *sp-- - top; break;
        case SubConst: top = top - ip->Constant; break;
        case SubChannel: top = top - kanal[ip->Number].Value; break;
        case RSubConst: top = ip->Constant - top; break;
        case RSubChannel: top = kanal[ip->Number].Value - top; break;
        case MulS: top = *sp-- * top; break;
        case MulConst: top = top * ip->Constant; break;
        case MulChannel: top = top * kanal[ip->Number].Value; break;
        case DivS:
            if (top == 0.0) [[unlikely]]
                return Slow(ip, end, kanal, top, sp);
            top = *sp-- / top;
            break;
        case DivConst: top = top / ip->Constant; break;
        case DivChannel: {
            const double divisor = kanal[ip->Number].Value;
            if (divisor == 0.0) [[unlikely]]
                return Slow(ip, end, kanal, top, sp);
            top = top / divisor;
            break;
        }
        case RDivConst:
        case RDivChannel:
            if (top == 0.0) [[unlikely]]
                return Slow(ip, end, kanal, top, sp);
            top = (ip->Op == RDivConst ? ip->Constant : kanal[ip->Number].Value) / top;
            break;

        case MulAddConstConst: top = top * ip->Constant + ip->Addend; break;
        case MulAddConstChannel: top = top * ip->Constant + kanal[ip->Third].Value; break;
        case MulAddChannelConst: top = top * kanal[ip->Number].Value + ip->Addend; break;
        case MulAddChannelChannel: top = top * kanal[ip->Number].Value + kanal[ip->Third].Value; break;
        case MulSubConstChannel: top = top * ip->Constant - kanal[ip->Third].Value; break;
        case MulSubChannelChannel: top = top * kanal[ip->Number].Value - kanal[ip->Third].Value; break;
        case AddMulConst: top = top + kanal[ip->Number].Value * ip->Constant; break;
        case AddMulChannel: top = top + kanal[ip->Number].Value * kanal[ip->Second].Value; break;
        case SubMulChannel: top = top - kanal[ip->Number].Value * kanal[ip->Second].Value; break;

        case PowInt: top = PowerByMultiplication(top, ip->Number); break;
        case Square: top = FormulaSquare(top); break;
        case Cube: top = FormulaCube(top); break;
        case Fourth: top = FormulaFourth(top); break;

        case EqualS: top = Truth(*sp-- == top); break;
        case NotEqualS: top = Truth(*sp-- != top); break;
        case LessEqualS: top = Truth(*sp-- <= top); break;
        case LessS: top = Truth(*sp-- < top); break;
        case GreaterEqualS: top = Truth(*sp-- >= top); break;
        case GreaterS: top = Truth(*sp-- > top); break;
        case EqualConst: top = Truth(top == ip->Constant); break;
        case NotEqualConst: top = Truth(top != ip->Constant); break;
        case LessEqualConst: top = Truth(top <= ip->Constant); break;
        case LessConst: top = Truth(top < ip->Constant); break;
        case GreaterEqualConst: top = Truth(top >= ip->Constant); break;
        case GreaterConst: top = Truth(top > ip->Constant); break;
        case EqualChannel: top = Truth(top == kanal[ip->Number].Value); break;
        case NotEqualChannel: top = Truth(top != kanal[ip->Number].Value); break;
        case LessEqualChannel: top = Truth(top <= kanal[ip->Number].Value); break;
        case LessChannel: top = Truth(top < kanal[ip->Number].Value); break;
        case GreaterEqualChannel: top = Truth(top >= kanal[ip->Number].Value); break;
        case GreaterChannel: top = Truth(top > kanal[ip->Number].Value); break;

        case MinS:
            for (int i = 1; i < ip->Number; ++i)
                top = MinStep(top, *sp--);
            break;
        case MaxS:
            for (int i = 1; i < ip->Number; ++i)
                top = MaxStep(top, *sp--);
            break;

        case DivZero:
        case PowS:
        case PowConst:
        case PowChannel: return Slow(ip, end, kanal, top, sp);
        default: __builtin_unreachable(); // the first instruction's forms never come here
        }
    } while (++ip != end);
    return top;
}

double Slow(const TInstruction* ip, const TInstruction* end, const TKanal* kanal, double top, double* sp)
{
    switch (ip->Op) {
    case DivS: top = FormulaDivide(*sp--, top); break;
    case DivChannel: top = FormulaDivide(top, kanal[ip->Number].Value); break;
    case RDivConst: top = FormulaDivide(ip->Constant, top); break;
    case RDivChannel: top = FormulaDivide(kanal[ip->Number].Value, top); break;
    case DivZero: top = DivideByZero(); break;
    case PowS: top = FormulaPower(*sp--, top); break;
    case PowConst: top = FormulaPower(top, ip->Constant); break;
    case PowChannel: top = FormulaPower(top, kanal[ip->Number].Value); break;
    default: break; // Run hands over no other instruction
    }
    return ip + 1 == end ? top : Run(ip + 1, end, kanal, top, sp);
}
} // namespace
