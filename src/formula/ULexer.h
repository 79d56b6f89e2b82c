#pragma once
// Formula lexer: splits a formula text ("#5+1") into tokens and collects the channels it reads.
// Also the token classes shared by the parser and the interpreter, and the operator and
// function tables. ReportError and the diagnostic log live in UDiagnostics.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIntList;

enum TTokenKind { tkInt = 1, tkReal = 2, tkString = 3, tkOperator = 4, tkFunction = 5, tkChannel = 7 };

class TToken {
public:
    explicit TToken(int kind) : Kind(kind) {}
    virtual ~TToken() = default;
    int Kind;
};

class TIntToken : public TToken {
public:
    explicit TIntToken(int32_t value) : TToken(tkInt), Value(value) {}
    int32_t Value;
};

class TRealToken : public TToken {
public:
    explicit TRealToken(double value) : TToken(tkReal), Value(value) {}
    double Value;
};

class TStringToken : public TToken {
public:
    explicit TStringToken(std::string text) : TToken(tkString), Text(std::move(text)) {}
    std::string Text;
};

class TOperatorToken : public TToken {
public:
    explicit TOperatorToken(int operatorId) : TToken(tkOperator), OperatorId(operatorId) {}
    int OperatorId;
};

class TFunctionToken : public TToken {
public:
    explicit TFunctionToken(int functionId) : TToken(tkFunction), FunctionId(functionId) {}
    int FunctionId;
    int ArgCount = 0; // set by the parser
};

class TChannelToken : public TToken {
public:
    explicit TChannelToken(int channel) : TToken(tkChannel), Channel(channel) {}
    int Channel;
};

// An instrument's token list; owns its tokens.
using TTokenList = std::vector<std::unique_ptr<TToken>>;
// An instrument's postfix list; refers to tokens owned by its token list.
using TPostfixList = std::vector<TToken*>;

// Operator ids: the 1-based index of the operator in OperatorTable.
enum TOperatorId {
    opEqual = 1, opAssign = 2, opOpenBracket = 3, opCloseBracket = 4, opComma = 5,
    opSemicolon = 6, opNotEqual = 7, opLessEqual = 8, opLess = 9, opGreaterEqual = 10,
    opGreater = 11, opPlus = 12, opMinus = 13, opTimes = 14, opDivide = 15, opPower = 16
};
// Function ids: the 1-based index of the function in FunctionTable.
enum TFunctionId { fnMin = 1, fnMax = 2, fnPi = 3 };

struct TOperatorEntry {
    int Id = 0; // 0 ends the table
    std::string Name;
    int Priority = 0; // higher binds more strongly
    bool Infix = false; // stands between two operands
};

struct TFunctionEntry {
    int Id = 0; // 0 ends the table
    std::string Name;
    bool Variadic = false;
    int MinArgs = 0; // exact count unless Variadic
    int MaxArgs = 0; // Variadic only; 0 = no upper limit
};

constexpr int FormulaTableSize = 100;
// Filled by InitFormulaTables; the entry order is the lexer's matching order.
extern TOperatorEntry OperatorTable[FormulaTableSize];
extern TFunctionEntry FunctionTable[FormulaTableSize];

// Fills both tables; the start-up routine calls it before any formula is compiled. GUI thread.
void InitFormulaTables();
// The table entry of an id, or null when there is none.
const TOperatorEntry* FindOperator(int id);
const TFunctionEntry* FindFunction(int id);

// Splits a formula into tokens. Like the parser it works on unit-level "current" state that
// the caller sets before the call: new tokens append themselves to CurrentTokens, the channel
// numbers read go to CurrentChannels (every occurrence), and Success tells afterwards whether
// the whole text was understood. Errors go to the diagnostic log with their 1-based position.
// GUI thread (the dependency build, under the decoder lock).
class TLexer {
public:
    static void Tokenise(std::string_view text);

    static TTokenList* CurrentTokens;
    static TIntList* CurrentChannels;
    static bool Success;
};

// Creates a token that appends itself to TLexer::CurrentTokens, which owns it.
template <class T, class... TArgs>
T* NewToken(TArgs&&... args)
{
    auto token = std::make_unique<T>(std::forward<TArgs>(args)...);
    T* result = token.get();
    TLexer::CurrentTokens->push_back(std::move(token));
    return result;
}
