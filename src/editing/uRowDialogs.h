#pragma once
// The dialogs the property rows open, behind replaceable functions so that tests can answer
// them: each returns the chosen value, or nothing when the user cancelled. The defaults run
// the platform's colour, font and file dialogs modally. Also the conversions of colour and
// font values to and from their Qt forms at this widget boundary. GUI thread only.
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/uFontValue.h"

class QWidget;

using TColorDialogFunc = std::function<std::optional<uint32_t>(uint32_t initial, QWidget* parent)>;
using TFontDialogFunc =
    std::function<std::optional<TFontValue>(const TFontValue& initial, QWidget* parent)>;
// Returns the chosen full file name.
using TFileDialogFunc = std::function<std::optional<QString>(
    const QString& title, const QString& initialFolder, QWidget* parent)>;

extern TColorDialogFunc ExecuteColorDialog;
extern TFontDialogFunc ExecuteFontDialog;
extern TFileDialogFunc ExecuteFileDialog;

// Puts the platform dialogs back (tests restore them after answering the dialogs themselves).
void UsePlatformDialogs();

// 0x00BBGGRR <-> QColor.
QColor RowColorToQColor(uint32_t color);
uint32_t RowQColorToColor(const QColor& color);
// The colour a swatch shows for a font colour: the platform's default text colour is drawn black.
QColor FontSwatchColor(uint32_t color);

// "default" and size 0 leave the platform's family and size; the colour is not part of a QFont.
QFont FontValueToQFont(const TFontValue& value);
// The font's name, size and style over the given colour.
TFontValue QFontToFontValue(const QFont& font, uint32_t color);
