#pragma once
// The arithmetic of formulas, shared by the postfix interpreter and the compiled formula code
// (and by the compiler when it folds constant parts), so that all three give the same bits.
#include <cmath>
#include <limits>

#include "formula/ULexer.h"

constexpr double FormulaNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double FormulaPi = 3.141592653589793;
// Integral exponents up to this size are computed by repeated multiplication, larger ones by
// pow, so that a device value cannot keep the decoding thread multiplying for long.
constexpr double MaxMultipliedExponent = 1024.0;

// A comparison's result, 1 or 0, computed without a branch: a comparison of values that
// change at random costs no misprediction.
inline double Truth(bool holds) { return static_cast<double>(holds); }

// Reports "Runtime error: Divide by zero" and gives the quotient's NaN. Out of line and cold:
// the division itself stays small. Decoding thread, under the decoder lock.
[[gnu::noinline, gnu::cold]] double DivideByZero();

// a^n for an integral exponent 1 <= n <= MaxMultipliedExponent, by the steps of FormulaPower.
inline double PowerByMultiplication(double a, int n)
{
    if (a == 0.0)
        return 0.0;
    double result = 1.0;
    for (int i = 0; i < n; ++i)
        result *= a;
    return result;
}

// x^2, x^3 and x^4 as FormulaPower computes them: the same multiplications in the same order
// (its first step 1·x is x itself), so the same bits. Only the cube needs FormulaPower's zero
// rule: (-0·-0)·-0 would be -0 where the power gives +0; the square and the fourth power
// multiply an even number of signed zeros, which gives +0 as the rule does.
inline double FormulaSquare(double x) { return x * x; }
inline double FormulaCube(double x) { return x == 0.0 ? 0.0 : (x * x) * x; }
inline double FormulaFourth(double x) { return ((x * x) * x) * x; }

// a^b: exponent 0 gives 1, base 0 with a positive exponent 0, an integral exponent repeated
// multiplication (the reciprocal for a negative one), otherwise exp(b ln a) for a positive base;
// anything else NaN.
inline double FormulaPower(double a, double b)
{
    if (b == 0.0)
        return 1.0;
    if (a == 0.0 && b > 0.0)
        return 0.0;
    if (std::trunc(b) == b) {
        const double n = std::fabs(b);
        double result = 1.0;
        if (n <= MaxMultipliedExponent) {
            for (int i = 0; i < static_cast<int>(n); ++i)
                result *= a;
        } else {
            result = std::pow(a, n);
        }
        return b < 0.0 ? 1.0 / result : result;
    }
    if (a > 0.0)
        return std::exp(b * std::log(a));
    return FormulaNaN;
}

// a / b; a divisor equal to zero is reported and gives NaN.
inline double FormulaDivide(double a, double b)
{
    return b == 0.0 ? DivideByZero() : a / b;
}

// Applies an infix operator to a and b. Comparisons give 1 or 0. False for an operator without
// a rule, which the parser never lets into a postfix list.
inline bool ApplyOperator(int operatorId, double a, double b, double& result)
{
    switch (operatorId) {
    case opPlus: result = a + b; return true;
    case opMinus: result = a - b; return true;
    case opTimes: result = a * b; return true;
    case opDivide: result = FormulaDivide(a, b); return true;
    case opPower: result = FormulaPower(a, b); return true;
    case opEqual: result = Truth(a == b); return true;
    case opNotEqual: result = Truth(a != b); return true;
    case opLessEqual: result = Truth(a <= b); return true;
    case opLess: result = Truth(a < b); return true;
    case opGreaterEqual: result = Truth(a >= b); return true;
    case opGreater: result = Truth(a > b); return true;
    default: return false;
    }
}

// Whether ApplyOperator has a rule for the operator.
inline bool HasOperatorRule(int operatorId)
{
    double result;
    return ApplyOperator(operatorId, 1.0, 1.0, result);
}

// One step of min (max): the value taken so far is replaced by v only if v is strictly smaller
// (larger), so a NaN never replaces it and a NaN taken first stays.
inline double MinStep(double sofar, double v) { return v < sofar ? v : sofar; }
inline double MaxStep(double sofar, double v) { return v > sofar ? v : sofar; }
