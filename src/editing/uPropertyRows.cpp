/*
 * Builds the title, separator, help text, text and check box rows and moves values between their
 * controls and an element. The constructors create the controls as children at fixed positions.
 * Loading pulls values through the getters; a finished edit or a click goes through a setter to
 * EditTarget(), and the text rows then read the value back to show and check what was kept. The
 * formula and output rows adjust captions and flags after the base constructor has built the
 * controls.
 */
#include "editing/uPropertyRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "common/uConvert.h"
#include "editing/uFormulaCheck.h"
#include "editing/uRowControls.h"
#include "instruments/uIxElementBase.h"

// ---------------------------------------------------------------------------------------------
// Shape

TEEEShape::TEEEShape(QWidget* parent, const QColor& brushColor, const QColor& penColor)
    : QWidget(parent), BrushColor(brushColor), PenColor(penColor)
{
}

void TEEEShape::SetBrushColor(const QColor& color)
{
    BrushColor = color;
    update();
}

void TEEEShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BrushColor);
    painter.setPen(QPen(PenColor, 1));
    painter.setBrush(Qt::NoBrush);
    // A 350 x 1 separator has no room for an outline, so it is filled with the pen colour.
    // Otherwise a one-pixel pen covers one pixel more than the rectangle's size, so a 20 x 10
    // shape is drawn as 19 x 9 to keep its right and bottom edges visible.
    if (height() <= 1 || width() <= 1)
        painter.fillRect(rect(), PenColor);
    else
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEEEShape::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must lie inside the shape, so dragging off before letting go cancels the click.
    // OnClick is tested because calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------
// Passive rows

TEEETitel::TEEETitel()
{
    CaptionLabel = MakeLabel(this, 10, 10, 200, 20, QString());
    QFont bold = CaptionLabel->font();
    bold.setBold(true);
    CaptionLabel->setFont(bold);
}

void TEEETitel::SetCaption(const QString& caption)
{
    Caption = caption.left(MaxCaption);
    CaptionLabel->setText(Caption);
}

TEEETitel* TEEETitel::Add(const QString& caption)
{
    // The row is handed over as a plain pointer and nothing here deletes it, so the caller must
    // take it over.
    auto* row = new TEEETitel;
    row->SetCaption(caption);
    return row;
}

TEEELinie::TEEELinie() : TEEEintrag(1)
{
    const QColor silver(192, 192, 192);
    LineShape = new TEEEShape(this, silver, silver);
    LineShape->setGeometry(10, 0, 350, 1);
}

TEEELinie* TEEELinie::Add()
{
    return new TEEELinie;
}

TEEEBeschreibung::TEEEBeschreibung(int height) : TEEEintrag(height)
{
    TextField = new QPlainTextEdit(this);
    TextField->setGeometry(6, 10, 360, height);
    TextField->setFrameShape(QFrame::NoFrame);
    TextField->setReadOnly(true);
    TextField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row's colour behind the text, and the text readable although the row is disabled.
    QPalette palette = TextField->palette();
    // The loop reads Window and Text from the Active group but writes Base and Text, so the Active
    // pass changes nothing the later passes depend on.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, palette.color(QPalette::Active, QPalette::Window));
        palette.setColor(group, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    }
    TextField->setPalette(palette);
    setEnabled(false);
}

TEEEBeschreibung* TEEEBeschreibung::Add(int height, const QString& text)
{
    auto* row = new TEEEBeschreibung(height);
    QString lines = text;
    // Pairs must go first, or each would turn into two line breaks in the next step.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n')); // a lone carriage return breaks too
    row->TextField->clear();
    row->TextField->setPlainText(lines);
    return row;
}

void TEEEBeschreibung::FitTexts()
{
    // Measured on the field's own size: the viewport is laid out only once the row shows.
    const QFontMetrics metrics(TextField->font());
    const int margin = int(TextField->document()->documentMargin());
    const int frame = 2 * TextField->frameWidth();
    // Without a frame and with a document margin of 4, a field 360 wide leaves 352 for the text.
    // The lower limit keeps the width positive in a very narrow field.
    const int textWidth = std::max(1, TextField->width() - frame - 2 * margin);
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap,
                                            TextField->toPlainText());
    // For example, a text 60 high with a descent of 4, no frame and a margin of 4 needs 60 + 8 + 4
    // = 72; with the field at y 10 the row becomes 82 high.
    const int needed = text.height() + frame + 2 * margin + metrics.descent();
    // The field starts below the row's top and the row cuts it at its own bottom.
    const int rowHeight = TextField->y() + needed;
    // A row that is already tall enough stays as it is, so repeated calls do not make it grow
    // further.
    if (rowHeight <= height())
        return;
    TextField->resize(TextField->width(), rowHeight);
    resize(width(), rowHeight);
}

// ---------------------------------------------------------------------------------------------
// Text rows

namespace {
// After a text was written: the field shows what the element kept (a unit keeps 10
// characters), and a formula that does not compile is marked with the reason.
void ShowKeptText(QLineEdit* edit, const std::string& kept, TIxElementBase* formulaOf)
{
    const QString text = QString::fromStdString(kept);
    // An unchanged text is not set again, because setText moves the cursor and clears the undo
    // history.
    if (edit->text() != text)
        edit->setText(text);
    // A null formulaOf means plain text: nothing is compiled and an empty reason is passed.
    MarkInvalid(edit, formulaOf ? FormulaProblem(kept, formulaOf->InputKind) : QString());
}
} // namespace

TEEEZeichenfeld::TEEEZeichenfeld()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QStringLiteral("Zeichenfeld"));
    Edit = MakeEdit(this, 140, 7, 220, 20);
    QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
}

void TEEEZeichenfeld::SetCaption(const QString& caption)
{
    CaptionLabel->setText(caption);
}

void TEEEZeichenfeld::LoadFromElement(TIxElementBase* element)
{
    if (Getter)
        Edit->setText(QString::fromStdString(Getter(element)));
}

void TEEEZeichenfeld::EditDone()
{
    if (!EditTarget() || !Setter)
        return;
    Setter(EditTarget(), Edit->text().toStdString());
    // Reading back has to follow the setter, or the field would show the old value. Without a
    // getter the typed text counts as kept.
    ShowKeptText(Edit, Getter ? Getter(EditTarget()) : Edit->text().toStdString(),
                 ChecksFormula ? EditTarget() : nullptr);
}

TEEEEingang::TEEEEingang()
{
    // EditDone reads this flag when an edit finishes, so setting it after the base constructor is
    // early enough.
    ChecksFormula = true;
    CaptionLabel->setText(QStringLiteral("Signaleingang"));
    EqualLabel = MakeLabel(this, 128, 10, 8, 20, QStringLiteral("="));
}

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QStringLiteral("Zeichenfeld"));
    Edit = MakeEdit(this, 140, 7, 150, 20);
    CheckBox = MakeCheckBox(this, 300, 9, 60, 20, QStringLiteral("Aktiv"));
    QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { EditDone(); });
    // clicked comes from user action, not from setChecked, so loading the box does not write to
    // the element. Text and box have separate handlers, each writing its own value.
    QObject::connect(CheckBox, &QCheckBox::clicked, this, [this] { CheckDone(); });
}

void TEEEZeichenUAuswahl::SetCaptions(const QString& caption, const QString& checkCaption)
{
    CaptionLabel->setText(caption);
    CheckBox->setText(checkCaption);
}

void TEEEZeichenUAuswahl::LoadFromElement(TIxElementBase* element)
{
    if (TextGetter)
        Edit->setText(QString::fromStdString(TextGetter(element)));
    if (BoolGetter)
        CheckBox->setChecked(BoolGetter(element));
}

void TEEEZeichenUAuswahl::EditDone()
{
    if (!EditTarget() || !TextSetter)
        return;
    TextSetter(EditTarget(), Edit->text().toStdString());
    ShowKeptText(Edit, TextGetter ? TextGetter(EditTarget()) : Edit->text().toStdString(),
                 ChecksFormula ? EditTarget() : nullptr);
}

void TEEEZeichenUAuswahl::CheckDone()
{
    if (EditTarget() && BoolSetter)
        BoolSetter(EditTarget(), CheckBox->isChecked());
}

TEEEEingangUAuswahl::TEEEEingangUAuswahl()
{
    ChecksFormula = true;
    EqualLabel = MakeLabel(this, 128, 10, 8, 20, QStringLiteral("="));
    SetCaptions(QStringLiteral("Eingang"), QStringLiteral("Zeigen"));
    SetRowColor(InputRowColor);
}

TEEEAusgangUAuswahl::TEEEAusgangUAuswahl()
{
    // ChecksFormula stays false in this row, so EditDone stores the output text without compiling
    // it as a formula.
    ArrowLabel = MakeLabel(this, 118, 10, 12, 20, QStringLiteral("=>"));
    SetCaptions(QStringLiteral("Signalausgang"), QStringLiteral("Zeigen"));
    SetRowColor(InputRowColor);
}

// ---------------------------------------------------------------------------------------------
// Check box row

TEEEAuswahlFeld::TEEEAuswahlFeld()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QStringLiteral("Zeichenfeld"));
    CheckBox = MakeCheckBox(this, 145, 9, 60, 20, QStringLiteral("Aktiv"));
    QObject::connect(CheckBox, &QCheckBox::clicked, this, [this] { StoreToElement(); });
}

void TEEEAuswahlFeld::SetCaptions(const QString& caption, const QString& checkCaption)
{
    CaptionLabel->setText(caption);
    CheckBox->setText(checkCaption);
}

void TEEEAuswahlFeld::LoadFromElement(TIxElementBase* element)
{
    if (Getter)
        CheckBox->setChecked(Getter(element));
}

void TEEEAuswahlFeld::StoreToElement()
{
    // Qt has already toggled the box when clicked arrives, so isChecked gives the new state.
    if (EditTarget() && Setter)
        Setter(EditTarget(), CheckBox->isChecked());
}
