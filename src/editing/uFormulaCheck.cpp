#include "editing/uFormulaCheck.h"

#include "formula/UDiagnostics.h"
#include "formula/UParser.h"
#include "protocol/uLists.h"
#include "protocol/uTerminal.h"

namespace {
const char FormulaCheckOwner = 0; // identifies the check as holder of the decoder lock

// Lexes (and for number instruments parses) the source on lists of its own; the engine's
// "current" lists are set back afterwards.
bool Compiles(const std::string& source, int inputKind)
{
    TTokenList tokens;
    TIntList channels;
    TPostfixList postfix;
    TTokenList* const savedTokens = TLexer::CurrentTokens;
    TIntList* const savedChannels = TLexer::CurrentChannels;
    TTokenList* const savedInput = TParser::Input;
    TPostfixList* const savedOutput = TParser::Output;
    TLexer::CurrentTokens = &tokens;
    TLexer::CurrentChannels = &channels;
    TLexer::Tokenise(source);
    bool valid = TLexer::Success;
    if (valid && inputKind == 1) {
        TParser::Input = &tokens;
        TParser::Output = &postfix;
        TParser::Parse();
        valid = TParser::Success;
    }
    TLexer::CurrentTokens = savedTokens;
    TLexer::CurrentChannels = savedChannels;
    TParser::Input = savedInput;
    TParser::Output = savedOutput;
    return valid;
}
} // namespace

QString FormulaProblem(const std::string& source, int inputKind)
{
    if (!Terminal)
        return {};
    TDecoderLock lock(&FormulaCheckOwner);
    if (Compiles(source, inputKind))
        return {};
    // The engine's last report: the message, then the text before and from the position.
    const std::vector<std::string> entries = DiagnosticEntries();
    QString reason = QStringLiteral("Formel ungültig");
    if (entries.size() >= 3) {
        const size_t last = entries.size() - 3;
        reason += QStringLiteral(": ") + QString::fromStdString(entries[last]);
        if (!entries[last + 2].empty())
            reason += QStringLiteral(" bei \"") + QString::fromStdString(entries[last + 2]) +
                      QLatin1Char('"');
    }
    return reason;
}
