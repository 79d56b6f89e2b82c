/*
 * Joins the requested parts from left to right; a part left out takes its joining text with it.
 */
#include "instruments/uCaptionLine.h"

TCaptionLine CaptionLineOf(const std::string& name, bool showName, const std::string& unit,
                           bool showUnit, const std::string& source, bool showSource)
{
    TCaptionLine line;
    line.Shown = showName || showUnit || showSource;
    if (showName)
        line.Text = name;
    if (showUnit && !unit.empty())
        line.Text += " in " + unit;
    // An empty source still adds " =".
    if (showSource)
        line.Text += " =" + source;
    return line;
}
