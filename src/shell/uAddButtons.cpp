/*
 * Measures every button, computes all rectangles from those widths alone, then sets the
 * geometries. The middle step touches no widget; a button's index in the list decides its column
 * and row.
 */
#include "shell/uAddButtons.h"

#include <QAbstractButton>
#include <QToolButton>
#include <algorithm>

namespace {
// Room a push button's frame takes around its caption.
constexpr int ButtonTextPadding = 10;
} // namespace

uAddButtons::TColumns uAddButtons::PlaceInColumns(const std::vector<int>& neededWidths, int left,
                                                  int leastWidth)
{
    TColumns columns;
    int x = left;
    // Each pass fills one column of up to three. Widths 50, 80, 60, 40 with left 10 and leastWidth
    // 70 give a column 80 wide at x 10, then one 70 wide at x 94, and Right is 168. An empty list
    // gives no places and Right = left.
    for (size_t first = 0; first < neededWidths.size(); first += Rows) {
        const size_t end = std::min(neededWidths.size(), first + Rows);
        const int width = std::max(leastWidth, *std::max_element(neededWidths.begin() + first,
                                                                 neededWidths.begin() + end));
        for (size_t i = first; i < end; ++i)
            columns.Places.emplace_back(x, Top + int(i - first) * RowPitch, width, ButtonHeight);
        x += width + ColumnGap;
    }
    columns.Right = x;
    return columns;
}

int uAddButtons::NeededWidth(const QAbstractButton* button)
{
    // A tool button's size hint holds its picture beside the caption.
    if (qobject_cast<const QToolButton*>(button))
        return button->sizeHint().width();
    QString caption = button->text();
    // The & only marks the shortcut letter and is not drawn, so it must not add width.
    caption.remove(QLatin1Char('&'));
    return button->fontMetrics().horizontalAdvance(caption) + ButtonTextPadding;
}

int uAddButtons::ArrangeInColumns(const std::vector<QAbstractButton*>& buttons, int left,
                                  int leastWidth)
{
    std::vector<int> needed;
    for (const QAbstractButton* button : buttons)
        needed.push_back(NeededWidth(button));
    const TColumns columns = PlaceInColumns(needed, left, leastWidth);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(columns.Places[i]);
    return columns.Right;
}
