#pragma once
// A channel dependant driven by a formula: the formula text, its compiled form and the
// channels it reads, and the two deliveries the formula feeds. The instrument base
// (TIxElementBase) derives from it; the dependency build compiles it and registers it on the
// channels it reads, and the decoder's notifications reach it through Calculate and
// CalculateText.
#include <string>
#include <string_view>

#include "formula/UFormulaCode.h"
#include "formula/ULexer.h"
#include "protocol/uChannelDependant.h"
#include "protocol/uLists.h"

class TFormulaDependant : public TChannelDependant {
public:
    TFormulaDependant() = default;
    TFormulaDependant(const TFormulaDependant&) = delete;
    TFormulaDependant& operator=(const TFormulaDependant&) = delete;

    std::string Source;    // the formula, at most 255 characters; file key "source"
    int InputKind = 0;     // 1 numeric formula, 2 string input, 3 output channel
    TTokenList Tokens;
    TPostfixList Postfix;
    TFormulaCode Code; // built from Postfix by the dependency build; what Calculate evaluates
    bool SourceValid = false;
    TIntList Channels;

    // Delivery from the decoder: on the decoding thread, under the decoder lock. Store only.
    virtual void SetValue(double value) = 0;
    virtual void SetText(std::string_view text) = 0;
};

// Decoder side, on the decoding thread under the decoder lock:
// numeric dependants (InputKind 1, SourceValid) get SetValue with their formula's result,
// computed by the formula's compiled code.
void Calculate(TFormulaDependant* element);
// text dependants (InputKind 2, SourceValid) get SetText with their first channel's text.
void CalculateText(TFormulaDependant* element);

// Compiles the dependant's Source afresh (lexer, then for InputKind 1 the parser and the
// compiled code) and registers it on Terminal: on every channel it reads for InputKind 1, on
// its first channel for InputKind 2 and 3. A formula that does not compile leaves SourceValid
// false and registers nothing. GUI thread, the caller holds the decoder lock.
void CompileFormula(TFormulaDependant& element);
