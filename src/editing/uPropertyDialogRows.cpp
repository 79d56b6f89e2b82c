// The rows that open a dialog: colour, font and file name.
#include <QDir>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "common/uConvert.h"
#include "editing/uPropertyRows.h"
#include "editing/uRowControls.h"
#include "editing/uRowDialogs.h"
#include "widgets/uWidgetLook.h"
#include "projects/uFileLoader.h"

namespace {
// The swatch colour a colour or font row shows until it is loaded, and its outline.
const QColor UnloadedSwatch(255, 128, 64);
const QColor SwatchOutline(171, 173, 179);
} // namespace

// ---------------------------------------------------------------------------------------------
// Colour

TEEEFarbe::TEEEFarbe()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QString());
    Edit = MakeEdit(this, 140, 7, 90, 20);
    Swatch = new TEEEShape(this, UnloadedSwatch, SwatchOutline);
    Swatch->setGeometry(235, 8, 92, 26);
    ArrowButton = MakeArrowButton(this, 332, 7);
    // editingFinished comes on Return or when the focus leaves the edit, but not from setText, so
    // loading the row does not write back to the element.
    QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
    QObject::connect(ArrowButton, &QToolButton::clicked, this, [this] { ChooseColor(); });
    Swatch->OnClick = [this] { ChooseColor(); };
}

// Widens the edit when its text needs more room and takes that room from the swatch; the edit is
// not narrowed here and the arrow button is not moved.
void TEEEFarbe::FitTexts()
{
    TEEEintrag::FitTexts();
    // The frame and the edit's own margins take 8 pixels around the text.
    const QFontMetrics metrics = Edit->fontMetrics();
    // The hexadecimal form is measured even while a shorter text is shown, so a colour entered
    // later in that form fits as well.
    const int needed = std::max(metrics.horizontalAdvance(QStringLiteral("$00000000")),
                                metrics.horizontalAdvance(Edit->text())) + 8;
    if (needed <= Edit->width())
        return;
    Edit->resize(needed, Edit->height());
    // With the constructor's places and needed = 110, the edit ends at pixel 249 (right() is x +
    // width - 1), so the swatch starts at 255 and is 327 - 255 = 72 wide. The lower limit of 10
    // keeps the swatch visible and clickable when the edit takes nearly all the room.
    const int swatchLeft = Edit->geometry().right() + 6;
    const int swatchRight = ArrowButton->x() - 5;
    Swatch->setGeometry(swatchLeft, Swatch->y(), std::max(10, swatchRight - swatchLeft),
                        Swatch->height());
}

void TEEEFarbe::SetCaption(const QString& caption)
{
    Caption = caption.left(MaxCaption);
    CaptionLabel->setText(Caption);
}

void TEEEFarbe::LoadFromElement(TIxElementBase* element)
{
    // Without a Getter the row keeps what it shows, at first the constructor's swatch colour and
    // an edit that nothing has filled.
    if (!Getter)
        return;
    const uint32_t color = Getter(element);
    Edit->setText(QString::fromStdString(ColorToText(color)));
    ShowOnSwatch(color);
    // ColorDialog.Color doubles as the row's current colour: the dialog opens with it, and
    // ChooseColor writes it.
    ColorDialog.Color = color;
}

void TEEEFarbe::ShowOnSwatch(uint32_t color)
{
    // DefaultLook supplies the shown colour only for clDefault and only when it is set; any other
    // case goes through ColorToQColor.
    Swatch->SetBrushColor(color == clDefault && DefaultLook ? DefaultLook() : ColorToQColor(color));
}

// The edit keeps the typed form (decimal or "$" hexadecimal) until the row is loaded again.
void TEEEFarbe::EditDone()
{
    uint32_t color = 0;
    const bool valid = TextToColor(Edit->text().toStdString(), color);
    MarkInvalid(Edit, valid ? QString()
                            : QStringLiteral("Keine gültige Farbe: eine Zahl oder \"$\" und "
                                             "acht Hexadezimalziffern, z.B. $00C0C0C0"));
    // Invalid text stays in the edit with its mark, while the swatch, ColorDialog and the element
    // keep the last valid colour.
    if (!valid)
        return;
    ShowOnSwatch(color);
    ColorDialog.Color = color;
    if (EditTarget() && Setter)
        Setter(EditTarget(), color);
}

void TEEEFarbe::ChooseColor()
{
    // Cancelling leaves ColorDialog.Color as it was. The lines below run either way, so the same
    // colour is then written again and a colour typed as a decimal number is shown in the form
    // ColorToText gives.
    if (const auto chosen = ExecuteColorDialog(ColorDialog.Color, this))
        ColorDialog.Color = *chosen;
    const uint32_t color = ColorDialog.Color;
    ShowOnSwatch(color);
    Edit->setText(QString::fromStdString(ColorToText(color)));
    if (EditTarget() && Setter)
        Setter(EditTarget(), color);
}

// ---------------------------------------------------------------------------------------------
// Font

TEEEFont::TEEEFont()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QString());
    NameEdit = MakeEdit(this, 140, 7, 90, 20);
    SizeEdit = MakeEdit(this, 235, 7, 35, 20);
    Swatch = new TEEEShape(this, UnloadedSwatch, SwatchOutline);
    Swatch->setGeometry(275, 8, 52, 26);
    ArrowButton = MakeArrowButton(this, 332, 7);
    // Both edits share EditDone, so finishing either one writes name, size and colour together as
    // one font.
    QObject::connect(NameEdit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
    QObject::connect(SizeEdit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
    QObject::connect(ArrowButton, &QToolButton::clicked, this, [this] { ChooseFont(); });
    Swatch->OnClick = [this] { ChooseFontColor(); };
}

void TEEEFont::SetCaption(const QString& caption)
{
    Caption = caption.left(MaxCaption);
    CaptionLabel->setText(Caption);
}

void TEEEFont::ShowFont(const TFontValue& font)
{
    NameEdit->setText(QString::fromStdString(font.Name));
    SizeEdit->setText(RowIntToText(font.Size));
    Swatch->SetBrushColor(ColorToQColor(font.Color));
}

void TEEEFont::LoadFromElement(TIxElementBase* element)
{
    if (!Getter)
        return;
    const TFontValue font = Getter(element);
    ShowFont(font);
    // The whole font is kept, because a later change of only the name or the size writes back the
    // colour loaded here too.
    FontDialog.Font = font;
}

// The name is taken as typed, even empty; an invalid size is replaced by the font's size.
void TEEEFont::EditDone()
{
    FontDialog.Font.Name = NameEdit->text().toStdString();
    if (const auto size = RowTextToInt(SizeEdit->text()))
        FontDialog.Font.Size = *size;
    else
        SizeEdit->setText(RowIntToText(FontDialog.Font.Size));
    if (EditTarget() && Setter)
        Setter(EditTarget(), FontDialog.Font);
}

void TEEEFont::ChooseFont()
{
    if (const auto chosen = ExecuteFontDialog(FontDialog.Font, this))
        FontDialog.Font = *chosen;
    // An empty name, which EditDone lets through, becomes "default" here, even when the dialog was
    // cancelled.
    if (FontDialog.Font.Name.empty())
        FontDialog.Font.Name = "default";
    ShowFont(FontDialog.Font);
    if (EditTarget() && Setter)
        Setter(EditTarget(), FontDialog.Font);
}

// The colour dialog opens with the font's colour, so that cancelling it keeps that colour.
void TEEEFont::ChooseFontColor()
{
    const uint32_t current = FontDialog.Font.Color;
    // The dialog opens with 0 in place of clDefault. Font.Color changes only when a colour is
    // chosen, so cancelling leaves clDefault in the font and not that 0.
    ColorDialog.Color = current == clDefault ? 0 : current;
    if (const auto chosen = ExecuteColorDialog(ColorDialog.Color, this)) {
        ColorDialog.Color = *chosen;
        FontDialog.Font.Color = *chosen;
    }
    Swatch->SetBrushColor(ColorToQColor(FontDialog.Font.Color));
    if (EditTarget() && Setter)
        Setter(EditTarget(), FontDialog.Font);
}

// ---------------------------------------------------------------------------------------------
// File name

TEEEDateiauswahl::TEEEDateiauswahl()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QString());
    Edit = MakeEdit(this, 140, 7, 187, 20);
    ArrowButton = MakeArrowButton(this, 332, 7);
    FileDialog.Title = QStringLiteral("Dateiname");
    FileDialog.InitialDir = QDir::currentPath();
    QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
    QObject::connect(ArrowButton, &QToolButton::clicked, this, [this] { ChooseFile(); });
}

void TEEEDateiauswahl::SetCaption(const QString& caption)
{
    Caption = caption.left(MaxCaption);
    CaptionLabel->setText(Caption);
}

void TEEEDateiauswahl::LoadFromElement(TIxElementBase* element)
{
    if (!Getter)
        return;
    RowFileName = Getter(element);
    Edit->setText(QString::fromStdString(RowFileName));
}

void TEEEDateiauswahl::EditDone()
{
    RowFileName = Edit->text().toStdString();
    if (EditTarget() && Setter)
        Setter(EditTarget(), RowFileName);
}

void TEEEDateiauswahl::ChooseFile()
{
    const std::string projectFolder = ProjectFolder;
    // Without a project folder the dialog opens in the folder set last: the working directory
    // taken in the constructor, or an earlier project folder.
    if (!projectFolder.empty())
        FileDialog.InitialDir = QString::fromStdString(projectFolder);
    const auto chosen = ExecuteFileDialog(FileDialog.Title, FileDialog.InitialDir, this);
    // Unlike in the colour and font rows, cancelling ends here and nothing is written to the
    // element.
    if (!chosen)
        return;
    RowFileName = chosen->toStdString();
    const std::string folder = ExtractFolder(RowFileName);
    // Only a file directly in the project folder loses its folder part; one elsewhere, even in a
    // subfolder, keeps its full path. The comparison is by exact text, so it depends on
    // ProjectFolder being spelled the way ExtractFolder returns it.
    if (folder == projectFolder)
        RowFileName.erase(0, folder.size());
    Edit->setText(QString::fromStdString(RowFileName));
    if (EditTarget() && Setter)
        Setter(EditTarget(), RowFileName);
}
