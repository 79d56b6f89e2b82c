#pragma once
// The caption line above the analog gauge's scale and the time charts' plots: the name, the
// unit and the formula, each where its "Zeigen" flag asks for it. One rule for every instrument
// with such a line; each instrument measures and places the line itself.
#include <string>

struct TCaptionLine {
    bool Shown = false; // any of the three flags set, even when the text is empty
    std::string Text;
};

// Name (if showName) + " in " + unit (if showUnit and the unit is not empty) + " =" + source (if
// showSource): a name "P", unit "bar" and formula "#5" read "P in bar =#5". Any thread.
TCaptionLine CaptionLineOf(const std::string& name, bool showName, const std::string& unit,
                           bool showUnit, const std::string& source, bool showSource);
