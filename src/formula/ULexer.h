#pragma once
// Formula lexer: splits a formula text ("#5+1") into tokens and collects the channels it reads.
// Also the token classes shared by the parser and the interpreter, the operator and function
// tables, and ReportError with the diagnostic log of the formula engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
