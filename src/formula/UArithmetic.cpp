/*
 * Logs a division by zero and yields NaN as quotient.
 */
#include "formula/UArithmetic.h"

#include "formula/UDiagnostics.h"

double DivideByZero()
{
    ReportError("-", "Runtime error: Divide by zero", 1);
    return FormulaNaN;
}
