// Runs arbitrary text through the formula lexer, parser and interpreter, as the dependency
// build and a received number would. The text is cut to 255 characters like an instrument's
// formula. Checks that a compiled formula refers only to its own tokens, that an evaluation
// leaves the shared stack empty, and that the compiled code gives the interpreter's result.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula/UFormulaCode.h"
#include "formula/UInterpreter.h"
#include "formula/ULexer.h"
#include "formula/UParser.h"
#include "protocol/uLists.h"
#include "protocol/uTerminal.h"

namespace {
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Terminal = new TTerminal;
    UPNStack = new TUPNStack;
    InitFormulaTables();
    Terminal->Kanal[5].Value = 4;
    Terminal->Kanal[6].Value = 10;
    Terminal->Kanal[7].Value = -0.5;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 255));
    TTokenList tokens;
    TIntList channels;
    TPostfixList postfix;
    TLexer::CurrentTokens = &tokens;
    TLexer::CurrentChannels = &channels;
    TLexer::Tokenise(text);
    if (!TLexer::Success)
        return 0;
    for (int32_t channel : channels.Items)
        if (channel < 0 || channel > 999)
            std::abort();
    TParser::Input = &tokens;
    TParser::Output = &postfix;
    TParser::Parse();
    if (!TParser::Success)
        return 0;
    for (const TToken* token : postfix)
        if (std::none_of(tokens.begin(), tokens.end(), [token](const auto& t) { return t.get() == token; }))
            std::abort();
    const double interpreted = TInterpreter::Interpret(postfix);
    if (UPNStack->Count != 0)
        std::abort();
    TFormulaCode code;
    code.Build(postfix);
    const double compiled = code.Evaluate();
    const bool same = std::isnan(interpreted) ? std::isnan(compiled)
                                              : std::bit_cast<uint64_t>(interpreted) == std::bit_cast<uint64_t>(compiled);
    if (!same || UPNStack->Count != 0)
        std::abort();
    return 0;
}
