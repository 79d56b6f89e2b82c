#include "formula/UParser.h"

#include <algorithm>

#include "formula/UDiagnostics.h"

TTokenList* TParser::Input = nullptr;
TPostfixList* TParser::Output = nullptr;
bool TParser::Success = false;
size_t TParser::Position = 0;

namespace {
const TOperatorToken* AsOperator(const TToken* token)
{
    return token->Kind == tkOperator ? static_cast<const TOperatorToken*>(token) : nullptr;
}

bool IsOperator(const TToken* token, int operatorId)
{
    const TOperatorToken* op = AsOperator(token);
    return op && op->OperatorId == operatorId;
}

int PriorityOf(const TOperatorToken& token)
{
    const TOperatorEntry* entry = FindOperator(token.OperatorId);
    return entry ? entry->Priority : 0;
}

bool IsInfix(const TOperatorToken& token)
{
    const TOperatorEntry* entry = FindOperator(token.OperatorId);
    return entry && entry->Infix;
}
} // namespace

// formula = expression, with nothing after it: a ")" or ";" without a partner leaves
// tokens over and makes the formula invalid.
void TParser::Parse()
{
    Success = true;
    Position = 0;
    Expression();
    if (Success && Position < Input->size())
        Fail("Unclassifiable statement, unmatched ')' or ';'");
}

// The token at position, or null after reporting that the formula ends too early.
TToken* TParser::TokenAt(size_t position)
{
    if (position >= Input->size()) {
        Fail("Parser: Statement incomplete");
        return nullptr;
    }
    return (*Input)[position].get();
}

void TParser::Fail(const char* message)
{
    ReportError("-", message, 1);
    Success = false;
}

// expression = [ "-" ] operand { infix-operator operand }; ends at the end of the list or
// before a ")" or ";", which the caller deals with.
void TParser::Expression()
{
    const TToken* token = TokenAt(Position);
    if (!token)
        return;
    if (IsOperator(token, opMinus))
        UnaryMinus();
    else
        Operand();
    while (Success && Position < Input->size()) {
        const TOperatorToken* op = AsOperator((*Input)[Position].get());
        if (!op) {
            Fail("Unclassifiable statement, expected operator");
            return;
        }
        if (op->OperatorId == opCloseBracket || op->OperatorId == opSemicolon)
            return;
        Operator();
    }
}

// infix-operator operand { higher-priority-operator operand }: the operators of higher
// priority to the right take this one's right operand first, so this one follows them in
// the output; equal priority groups from the left.
void TParser::Operator()
{
    TOperatorToken* op = static_cast<TOperatorToken*>((*Input)[Position].get());
    if (!IsInfix(*op)) {
        Fail("Unclassifiable statement, missing or wrong operator");
        return;
    }
    const int priority = PriorityOf(*op);
    ++Position;
    Operand();
    while (Success && Position < Input->size()) {
        const TOperatorToken* next = AsOperator((*Input)[Position].get());
        if (!next) {
            Fail("Unclassifiable statement, expected operator");
            return;
        }
        if (PriorityOf(*next) <= priority)
            break;
        Operator();
    }
    if (Success)
        Output->push_back(op);
}

// operand = integer | real | channel | "(" expression ")" | function-call
void TParser::Operand()
{
    TToken* token = TokenAt(Position);
    if (!token)
        return;
    switch (token->Kind) {
    case tkInt:
    case tkReal:
    case tkChannel:
        Output->push_back(token);
        ++Position;
        return;
    case tkFunction:
        FunctionCall();
        return;
    default:
        if (IsOperator(token, opOpenBracket))
            Bracket();
        else
            Fail("Unclassifiable statement, expected operand");
        return;
    }
}

// "(" expression ")"
void TParser::Bracket()
{
    ++Position;
    Expression();
    if (!Success)
        return;
    if (Position >= Input->size() || !IsOperator((*Input)[Position].get(), opCloseBracket)) {
        Fail("Closing bracket expected");
        return;
    }
    ++Position;
}

// "-" operand, rewritten in place as -1 * operand: the "-" becomes "*" and a new -1 token
// goes in front of it, so the unary minus binds more strongly than any infix operator.
void TParser::UnaryMinus()
{
    const size_t k = Position;
    auto* minus = static_cast<TOperatorToken*>((*Input)[k].get());
    minus->OperatorId = opTimes;
    Input->push_back(std::make_unique<TIntToken>(-1));
    std::rotate(Input->begin() + static_cast<std::ptrdiff_t>(k), Input->end() - 1, Input->end());
    Output->push_back((*Input)[k].get());
    Position = k + 2;
    Operand();
    if (Success)
        Output->push_back(minus);
}

// function-call = function-name "(" [ expression { ";" expression } ] ")"
void TParser::FunctionCall()
{
    auto* function = static_cast<TFunctionToken*>((*Input)[Position].get());
    ++Position;
    const TToken* token = TokenAt(Position);
    if (!token)
        return;
    if (!IsOperator(token, opOpenBracket)) {
        Fail("Parser: Expected '(' ");
        return;
    }
    ++Position;
    if (!(token = TokenAt(Position)))
        return;
    int argCount = 0;
    if (!IsOperator(token, opCloseBracket)) {
        Expression();
        argCount = 1;
        while (Success && Position < Input->size() && IsOperator((*Input)[Position].get(), opSemicolon)) {
            ++Position;
            Expression();
            ++argCount;
        }
        if (!Success || !TokenAt(Position))
            return;
    }
    ++Position; // past ")"
    const TFunctionEntry* entry = FindFunction(function->FunctionId);
    const bool countFits = entry
        && (entry->Variadic ? argCount >= entry->MinArgs && (entry->MaxArgs == 0 || argCount <= entry->MaxArgs)
                            : argCount == entry->MinArgs);
    if (!countFits) {
        Fail("Parser: Wrong number of arguments!");
        return;
    }
    function->ArgCount = argCount;
    Output->push_back(function);
}
