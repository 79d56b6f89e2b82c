#pragma once
// The dialogs the property rows open, behind replaceable functions so that tests can answer
// them: each returns the chosen value, or nothing when the user cancelled. The defaults run
// the platform's colour, font and file dialogs modally. Also the conversion of font values
// to and from QFont for the font dialog. GUI thread only.
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/uFontValue.h"

class QFontDialog;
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

// Sets the font dialog on the font exactly as it is (family, size, its style) and returns the
// font the dialog then shows.
QFont StartFontDialogFrom(QFontDialog& dialog, const TFontValue& initial);
// What OK in the font dialog gives: the initial value unchanged when the chosen font is still
// the one the dialog started on, else the chosen font over the initial colour.
TFontValue FontDialogChoice(const QFont& start, const QFont& chosen, const TFontValue& initial);

// "default" and size 0 leave the platform's family and size; the colour is not part of a QFont.
QFont FontValueToQFont(const TFontValue& value);
// The font's name, size and style over the given colour.
TFontValue QFontToFontValue(const QFont& font, uint32_t color);
