#include "formula/UInterpreter.h"

#include <cmath>

#include "formula/UDiagnostics.h"
#include "instruments/uIxElementBase.h"
#include "protocol/uTerminal.h"

TUPNStack* UPNStack = nullptr;

void TUPNStack::Push(double value)
{
    if (Count >= Capacity) {
        ReportError("-", "Overflow of UPNStack, max 1000 Items", 1);
        return;
    }
    Items[++Count] = value;
}

double TUPNStack::Pop()
{
    if (Count <= 0) {
        ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
        return 0.0;
    }
    return Items[Count--];
}

void Calculate(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 1)
        element->SetValue(TInterpreter::Interpret(element->Postfix));
}

void CalculateText(TIxElementBase* element)
{
    if (element->SourceValid && element->InputKind == 2 && element->Channels.Count() > 0)
        element->SetText(Terminal->Kanal[element->Channels[0]].Text);
}
