#include "editing/uRowDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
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
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, FontValueToQFont(initial), parent);
    if (!chosen)
        return std::nullopt;
    return QFontToFontValue(font, initial.Color);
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
