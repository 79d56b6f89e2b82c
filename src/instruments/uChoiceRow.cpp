/*
 * Joins a caption and a drop-down list to the row's Getter and Setter: LoadFromElement shows the
 * stored index, and Picked writes a new choice to EditTarget.
 */
#include "instruments/uChoiceRow.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "editing/uRowControls.h"
#include "editing/uRowFit.h"

namespace {
constexpr int RowRight = 370;
constexpr int FieldGap = 4;
} // namespace

TChoiceRow::TChoiceRow(const QString& caption, const QStringList& choices)
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, caption.left(MaxCaption));
    // The list is filled before the signal is connected, because adding to an empty list selects
    // its first entry.
    Choice = new QComboBox(this);
    Choice->addItems(choices);
    Choice->setGeometry(140, 7, 150, 26);
    QObject::connect(Choice, &QComboBox::currentIndexChanged, this,
                     [this](int index) { Picked(index); });
}

void TChoiceRow::LoadFromElement(TIxElementBase* element)
{
    if (!Getter)
        return;
    // setCurrentIndex emits the same signal as a pick; Loading keeps Picked from writing the value
    // back.
    Loading = true;
    Choice->setCurrentIndex(Getter(element));
    Loading = false;
}

void TChoiceRow::Picked(int index)
{
    if (!Loading && index >= 0 && EditTarget() && Setter)
        Setter(EditTarget(), index);
}

void TChoiceRow::FitTexts()
{
    FitRowTexts(this);
    const int textEnd =
        CaptionLabel->x() + CaptionLabel->fontMetrics().horizontalAdvance(CaptionLabel->text());
    // A caption ending at 150 moves the list to 154, leaving at most 216 pixels.
    const int left = std::max(Choice->x(), textEnd + FieldGap);
    const int wanted = std::max(Choice->width(), Choice->sizeHint().width());
    const int width = std::min(wanted, RowRight - left);
    Choice->setGeometry(left, Choice->y(), width, Choice->height());
}
