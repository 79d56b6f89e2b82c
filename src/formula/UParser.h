#pragma once
// Formula parser: checks a token list and rewrites it in postfix order (UPN) for the
// interpreter, by precedence climbing.
#include "formula/ULexer.h"

// Works on unit-level "current" state that the caller sets before Parse: Input is the token
// list (read from position 0; a unary minus rewrites it in place), Output the emptied postfix
// list, which receives references to tokens owned by Input. Success tells afterwards whether
// the tokens form one complete expression. Errors go to the diagnostic log with the text "-"
// and position 1, since tokens carry no text positions.
// GUI thread (the dependency build, under the decoder lock).
class TParser {
public:
    static void Parse();

    static TTokenList* Input;
    static TPostfixList* Output;
    static bool Success;

private:
    static size_t Position;

    static TToken* TokenAt(size_t position);
    static void Fail(const char* message);
    static void Expression();
    static void Operator();
    static void Operand();
    static void Bracket();
    static void UnaryMinus();
    static void FunctionCall();
};
