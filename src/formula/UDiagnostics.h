#pragma once
// The formula engine's diagnostic log: error reports of the lexer, parser and interpreter.
// It has no visible output; the user sees only that an instrument does not react. Bounded, so
// a device that keeps dividing by zero cannot grow it without end.
#include <string>
#include <string_view>
#include <vector>

// Writes three entries: the message, the part of text before the 1-based position, and the
// part from the position to the end. Thread: whoever holds the decoder lock, or the GUI thread.
void ReportError(std::string_view text, std::string_view message, int position);

// The newest entries, oldest first (at most DiagnosticCapacity). For tests and debugging.
std::vector<std::string> DiagnosticEntries();
void ClearDiagnostics();
constexpr size_t DiagnosticCapacity = 300;
