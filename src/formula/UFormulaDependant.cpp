/*
 * Turns a dependant's formula text into tokens, a postfix list and code, then delivers values
 * through it. CompileFormula decides SourceValid, which both deliveries test first. Only InputKind
 * 1 goes past the lexer to the parser and code build.
 */
#include "formula/UFormulaDependant.h"

#include "formula/UParser.h"
#include "protocol/uTerminal.h"

void Calculate(TFormulaDependant* element)
{
    if (element->SourceValid && element->InputKind == 1)
        element->SetValue(element->Code.Evaluate());
}

void CalculateText(TFormulaDependant* element)
{
    // A source such as 5 is valid yet names no channel, so the count guards Channels[0].
    if (element->SourceValid && element->InputKind == 2 && element->Channels.Count() > 0)
        element->SetText(Terminal->Kanal[element->Channels[0]].Text);
}

namespace {
// Frees the tokens from the last to the first; Postfix referred to them, so it goes too.
void ForgetFormula(TFormulaDependant& element)
{
    // Cleared before Postfix, because the code of an irregular list still points to it.
    element.Code.Clear();
    element.Postfix.clear();
    while (!element.Tokens.empty())
        element.Tokens.pop_back();
    element.Channels.Clear();
}
} // namespace

void CompileFormula(TFormulaDependant& element)
{
    ForgetFormula(element);
    // The lexer writes through these static pointers, so they must be set before Tokenise.
    TLexer::CurrentTokens = &element.Tokens;
    TLexer::CurrentChannels = &element.Channels;
    TLexer::Tokenise(element.Source);
    // Blank source also ends up false here.
    element.SourceValid = TLexer::Success;
    if (element.InputKind == 1) {
        if (element.SourceValid) {
            TParser::Input = &element.Tokens;
            TParser::Output = &element.Postfix;
            TParser::Parse();
            element.SourceValid = TParser::Success;
        }
        if (element.SourceValid) {
            element.Code.Build(element.Postfix);
            for (int32_t channel : element.Channels.Items)
                Terminal->AddDependant(channel, &element);
        }
    } else if (element.InputKind == 2 || element.InputKind == 3) {
        // Text and output instruments use only the first channel of their formula.
        if (element.SourceValid && element.Channels.Count() > 0)
            Terminal->AddDependant(element.Channels[0], &element);
    }
}
