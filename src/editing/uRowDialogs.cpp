#include "editing/uRowDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>

#include "widgets/uWidgetLook.h"

namespace {
std::optional<uint32_t> PlatformColorDialog(uint32_t initial, QWidget* parent)
{
    QColorDialog dialog(ColorToQColor(initial), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QColorToColor(dialog.selectedColor());
}

std::optional<TFontValue> PlatformFontDialog(const TFontValue& initial, QWidget* parent)
{
    QFontDialog dialog(parent);
    const QFont start = StartFontDialogFrom(dialog, initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FontDialogChoice(start, dialog.selectedFont(), initial);
}

// The family's style that draws the font's weight and slant, e.g. "Book" for a plain
// "DejaVu Serif"; empty when the family has none or is not installed.
QString StyleNameOf(const QFont& font)
{
    const QString family = font.family();
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, 12);
        if (candidate.bold() == font.bold() && candidate.italic() == font.italic())
            return style;
    }
    return {};
}

std::optional<QString> PlatformFileDialog(const QString& title, const QString& initialFolder,
                                          QWidget* parent)
{
    const QString name = QFileDialog::getSaveFileName(parent, title, initialFolder, QString(),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
} // namespace

TColorDialogFunc ExecuteColorDialog = PlatformColorDialog;
TFontDialogFunc ExecuteFontDialog = PlatformFontDialog;
TFileDialogFunc ExecuteFileDialog = PlatformFileDialog;

void UsePlatformDialogs()
{
    ExecuteColorDialog = PlatformColorDialog;
    ExecuteFontDialog = PlatformFontDialog;
    ExecuteFileDialog = PlatformFileDialog;
}

QFont StartFontDialogFrom(QFontDialog& dialog, const TFontValue& initial)
{
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QFont font = FontValueToQFont(initial);
    // Named by its style, the dialog selects exactly this face instead of guessing one
    // (a family without a "Normal" style would otherwise start on its italic).
    if (const QString style = StyleNameOf(font); !style.isEmpty())
        font.setStyleName(style);
    dialog.setCurrentFont(font);
    return dialog.currentFont();
}

TFontValue FontDialogChoice(const QFont& start, const QFont& chosen, const TFontValue& initial)
{
    if (chosen == start)
        return initial; // nothing changed in the dialog: OK keeps the font as it was
    return QFontToFontValue(chosen, initial.Color);
}

QFont FontValueToQFont(const TFontValue& value)
{
    QFont font;
    if (!value.Name.empty() && value.Name != "default")
        font.setFamily(QString::fromStdString(value.Name));
    if (value.Size > 0)
        font.setPointSize(value.Size);
    font.setBold(value.Bold);
    font.setItalic(value.Italic);
    font.setStrikeOut(value.StrikeOut);
    font.setUnderline(value.Underline);
    return font;
}

TFontValue QFontToFontValue(const QFont& font, uint32_t color)
{
    TFontValue value;
    value.Name = font.family().toStdString();
    value.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    value.Color = color;
    value.Bold = font.bold();
    value.Italic = font.italic();
    value.StrikeOut = font.strikeOut();
    value.Underline = font.underline();
    return value;
}
