#pragma once
// The add buttons of a tool page ("Instrumente Hinzufügen", "Schnittstelle Hinzufügen"): one
// per kind, in columns of three from top to bottom, then the next column. Each column is as
// wide as its widest caption needs, and at least as wide as the page asks, so every caption is
// shown whole however many kinds there are. GUI thread.
#include <QRect>
#include <vector>

class QAbstractButton;

namespace uAddButtons {
constexpr int Rows = 3;
constexpr int Top = 3;
constexpr int RowPitch = 23;
constexpr int ButtonHeight = 22;
constexpr int ColumnGap = 4;

// Where buttons that need the given widths stand, the first column at x = left; Right is
// where the group ends (after the last column and its gap).
struct TColumns {
    std::vector<QRect> Places;
    int Right = 0;
};
TColumns PlaceInColumns(const std::vector<int>& neededWidths, int left, int leastWidth);

// The width the button needs to show its caption (and its picture) whole.
int NeededWidth(const QAbstractButton* button);

// Places the buttons in columns from x = left; returns where the group ends.
int ArrangeInColumns(const std::vector<QAbstractButton*>& buttons, int left, int leastWidth);
} // namespace uAddButtons
