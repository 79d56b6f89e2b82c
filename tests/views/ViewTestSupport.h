#pragma once
// What the console and terminal tests check on their views.
#include <QFont>
#include <QFontMetrics>
#include <QString>

// True when every character of a line takes the same room in the font, as the user sees it in
// a fixed-width view: runs of narrow, wide, digit, sign and blank characters are equally long.
inline bool HasEqualAdvances(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QString(10, QLatin1Char('W')));
    for (const char c : {'i', 'l', '0', '#', ' ', ';'})
        if (metrics.horizontalAdvance(QString(10, QLatin1Char(c))) != width)
            return false;
    return width > 0;
}
