#pragma once
// The controls the property rows are made of, placed at fixed pixel positions on their row,
// and the texts of numbers as the rows show and read them. GUI thread only.
#include <QString>
#include <cstdint>
#include <optional>

#include "widgets/uInputMark.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QToolButton;
class QWidget;

constexpr int MaxCaption = 32;   // captions of rows
constexpr int MaxLabelText = 10; // the short labels of a number pair

QLabel* MakeLabel(QWidget* row, int left, int top, int width, int height, const QString& text);
QLineEdit* MakeEdit(QWidget* row, int left, int top, int width, int height);
QCheckBox* MakeCheckBox(QWidget* row, int left, int top, int width, int height,
                        const QString& text);
// Marks the edit (uInputMark) when its text is no integer (digits 0-9 alone) or no real number.
bool MarkUnlessInt(QLineEdit* edit);
bool MarkUnlessReal(QLineEdit* edit);
// The 28 x 28 button with the arrow picture that opens a row's dialog.
QToolButton* MakeArrowButton(QWidget* row, int left, int top);

// The arrow picture from the program's resources, or a drawn arrow where it is missing.
QPixmap ArrowPicture();

// Integers are accepted as the digits 0-9 alone; reals with "," or "." as separator.
std::optional<int32_t> RowTextToInt(const QString& text);
std::optional<double> RowTextToReal(const QString& text);
QString RowIntToText(int32_t value);
QString RowRealToText(double value);
