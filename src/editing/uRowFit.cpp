/*
 * Makes room for the texts in a property row by measuring them in the widgets' own fonts and
 * changing the geometry of the row's direct child widgets. Check boxes are fitted before labels,
 * so the label pass works on fields the boxes have already narrowed. For a whole listing, each row
 * fits itself through its own FitTexts, and the rows are then stacked anew from the top by their
 * resulting heights.
 */
#include "editing/uRowFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>

#include "editing/uPropertyEditor.h"

namespace {
constexpr int RowRight = 370; // controls end before the row's last 10 pixels
constexpr int FieldGap = 4;
constexpr int LeastFieldWidth = 30;

bool IsField(const QWidget* widget)
{
    // Check boxes are abstract buttons too, so a label's text can push one aside like an edit.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

std::vector<QWidget*> ControlsOf(QWidget* row)
{
    std::vector<QWidget*> controls;
    for (QObject* child : row->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            controls.push_back(widget);
    return controls;
}

int TextWidth(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) +
           (label->width() - label->contentsRect().width()) + 2 * label->margin();
}

// A check box as wide as its text needs, pulled left where it would leave the row; a field
// it then covers ends before it.
void FitCheckBox(QCheckBox* box, const std::vector<QWidget*>& controls)
{
    // A box at 300 that needs 100 pixels moves to 370 - 100 = 270; a field covering 200 to 289
    // then shrinks to 66 pixels and ends at 265.
    const int width = std::max(box->width(), box->sizeHint().width());
    const int left = std::min(box->x(), RowRight - width);
    box->setGeometry(left, box->y(), width, box->height());
    for (QWidget* field : controls)
        if (field != box && IsField(field) && field->x() < left &&
            field->geometry().right() >= left - FieldGap)
            field->resize(std::max(LeastFieldWidth, left - FieldGap - field->x()), field->height());
}

// A label as wide as its text; a field its text reaches starts after the text and keeps its
// right edge.
void FitLabel(QLabel* label, const std::vector<QWidget*>& controls)
{
    if (label->text().isEmpty() || label->wordWrap())
        return;
    const int needed = TextWidth(label);
    if (needed > label->width())
        label->resize(std::min(needed, RowRight - label->x()), label->height());
    const int textEnd = label->x() + needed;
    for (QWidget* field : controls) {
        if (!IsField(field) || field->x() < label->x() || field->x() >= textEnd)
            continue;
        // right() is x + width - 1, hence the + 1 below: with text ending at 120, a field at 100,
        // 80 wide, moves to 124 and becomes 56 wide.
        const int right = field->geometry().right();
        const int left = textEnd + FieldGap;
        field->setGeometry(left, field->y(), std::max(LeastFieldWidth, right + 1 - left),
                           field->height());
    }
}
} // namespace

void FitRowTexts(QWidget* row)
{
    const std::vector<QWidget*> controls = ControlsOf(row);
    for (QWidget* control : controls)
        if (auto* box = qobject_cast<QCheckBox*>(control); box && !box->text().isEmpty())
            FitCheckBox(box, controls);
    for (QWidget* control : controls)
        if (auto* label = qobject_cast<QLabel*>(control))
            FitLabel(label, controls);
}

void FitListingTexts(TEEListing& listing)
{
    int top = 0;
    for (TEEEintrag* row : listing.Rows) {
        // FitTexts may change the row's height, so it runs before that height is added to top.
        row->FitTexts();
        row->move(row->x(), top);
        top += row->height();
    }
    if (QWidget* content = listing.ScrollBox->widget())
        content->resize(content->width(), top);
}
