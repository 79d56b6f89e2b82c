#pragma once
// Shared by the formula engine tests: a fixture with a fresh channel table and evaluation
// stack per test, a minimal instrument, and readable descriptions of token lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "formula/UDiagnostics.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "formula/UParser.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uLists.h"
#include "protocol/uTerminal.h"

// An instrument without a widget that counts its SetValue calls.
class TTestElement : public TIxElementBase {
public:
    TTestElement(int inputKind, std::string source, bool refreshed = false)
    {
        InputKind = inputKind;
        Source = std::move(source);
        Refreshed = refreshed;
    }
    void SetValue(double value) override
    {
        ++SetValueCalls;
        TIxElementBase::SetValue(value);
    }
    int SetValueCalls = 0;
};

class FormulaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Terminal = new TTerminal;
        UPNStack = new TUPNStack;
        InitFormulaTables();
        ClearDiagnostics();
    }
    void TearDown() override
    {
        EXPECT_TRUE(ElementList.empty());
        EXPECT_TRUE(RefreshList.empty());
        delete UPNStack;
        UPNStack = nullptr;
        delete Terminal;
        Terminal = nullptr;
    }
};

// "#5", "1", "real:2.5", "'text'", "+", "min/3" (a function with the argument count the
// parser set; none before parsing).
inline std::string Describe(const TToken& token)
{
    std::ostringstream out;
    switch (token.Kind) {
    case tkInt: out << static_cast<const TIntToken&>(token).Value; break;
    case tkReal: out << "real:" << static_cast<const TRealToken&>(token).Value; break;
    case tkString: out << "'" << static_cast<const TStringToken&>(token).Text << "'"; break;
    case tkChannel: out << "#" << static_cast<const TChannelToken&>(token).Channel; break;
    case tkOperator: {
        const TOperatorEntry* entry = FindOperator(static_cast<const TOperatorToken&>(token).OperatorId);
        out << (entry ? entry->Name : "?op");
        break;
    }
    case tkFunction: {
        const auto& function = static_cast<const TFunctionToken&>(token);
        const TFunctionEntry* entry = FindFunction(function.FunctionId);
        out << (entry ? entry->Name : "?fn");
        if (function.ArgCount > 0)
            out << "/" << function.ArgCount;
        break;
    }
    default: out << "?"; break;
    }
    return out.str();
}

template <class TList>
std::string Describe(const TList& tokens)
{
    std::string result;
    for (const auto& token : tokens) {
        if (!result.empty())
            result += ' ';
        result += Describe(*token);
    }
    return result;
}

// A formula run through the real lexer and, when it lexed, the real parser.
struct TCompiled {
    TTokenList Tokens;
    TIntList Channels;
    TPostfixList Postfix;
    bool Lexed = false;
    bool Parsed = false;
};

inline void Compile(const std::string& text, TCompiled& compiled)
{
    TLexer::CurrentTokens = &compiled.Tokens;
    TLexer::CurrentChannels = &compiled.Channels;
    TLexer::Tokenise(text);
    compiled.Lexed = TLexer::Success;
    if (!compiled.Lexed)
        return;
    TParser::Input = &compiled.Tokens;
    TParser::Output = &compiled.Postfix;
    TParser::Parse();
    compiled.Parsed = TParser::Success;
}
