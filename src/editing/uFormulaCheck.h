#pragma once
// Whether a formula typed into a property row compiles, and if not, why: the property panel
// marks such a formula at once instead of leaving the user to find that the instrument does
// not react. GUI thread (takes the decoder lock, like the dependency build).
#include <QString>
#include <string>

// Empty when the formula compiles for an instrument of this input kind (1 number, 2 text,
// 3 output), else the reason from the formula engine's diagnostic.
QString FormulaProblem(const std::string& source, int inputKind);
