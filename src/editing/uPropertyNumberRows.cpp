// The number rows: a pair of numbers, a single number and two captioned numbers.
#include <QLabel>
#include <QLineEdit>

#include "editing/uPropertyRows.h"
#include "editing/uRowControls.h"

// ---------------------------------------------------------------------------------------------
// Pair

TEEEPaarFeld::TEEEPaarFeld()
{
    // The fixed layout spans x 10 to 360 without overlap: caption to 140, first label 145 to 195,
    // its edit to 245, second label 260 to 310, its edit to 360.
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QString());
    Label1 = MakeLabel(this, 145, 10, 50, 20, QString());
    Edit1 = MakeEdit(this, 195, 7, 50, 20);
    Label2 = MakeLabel(this, 260, 10, 50, 20, QString());
    Edit2 = MakeEdit(this, 310, 7, 50, 20);
    // The lambda calls the virtual StoreToElement when the edit finishes, after construction, so
    // the derived row's version runs although the connection is made in the base constructor. The
    // argument tells the two edits apart.
    QObject::connect(Edit1, &QLineEdit::editingFinished, this, [this] { StoreToElement(Edit1); });
    QObject::connect(Edit2, &QLineEdit::editingFinished, this, [this] { StoreToElement(Edit2); });
}

void TEEEPaarFeld::SetCaptions(const QString& caption, const QString& label1,
                               const QString& label2)
{
    Caption = caption.left(MaxCaption);
    Label1Text = label1.left(MaxLabelText);
    Label2Text = label2.left(MaxLabelText);
    CaptionLabel->setText(Caption);
    Label1->setText(Label1Text);
    Label2->setText(Label2Text);
}

void TEEEIntPaar::LoadFromElement(TIxElementBase* element)
{
    // A number without a getter leaves its field as it is. setText does not emit editingFinished,
    // so loading does not write back to the element.
    if (Getter1)
        Edit1->setText(RowIntToText(Getter1(element)));
    if (Getter2)
        Edit2->setText(RowIntToText(Getter2(element)));
}

void TEEEIntPaar::StoreToElement(QLineEdit* sender)
{
    if (!EditTarget())
        return;
    const bool first = sender == Edit1;
    if (!MarkUnlessInt(sender))
        return;
    // MarkUnlessInt has just parsed the same text with RowTextToInt, so the value is present and
    // can be dereferenced below without another check.
    const auto value = RowTextToInt(sender->text());
    const auto& setter = first ? Setter1 : Setter2;
    const auto& getter = first ? Getter1 : Getter2;
    if (!setter)
        return;
    // The check below must follow this write: if 12 is written and the getter then returns 0, the
    // field still shows 12 but is marked. Without a getter there is nothing to compare.
    setter(EditTarget(), *value);
    // The number stays in the field; the element may still refuse it (a negative place).
    if (getter && getter(EditTarget()) != *value)
        MarkInvalid(sender, QStringLiteral("Wert nicht übernommen"));
}

void TEEERealPaar::LoadFromElement(TIxElementBase* element)
{
    if (Getter1)
        Edit1->setText(RowRealToText(Getter1(element)));
    if (Getter2)
        Edit2->setText(RowRealToText(Getter2(element)));
}

void TEEERealPaar::StoreToElement(QLineEdit* sender)
{
    if (!EditTarget())
        return;
    const bool first = sender == Edit1;
    const auto value = RowTextToReal((first ? Edit1 : Edit2)->text());
    const auto& setter = first ? Setter1 : Setter2;
    if (value && setter)
        setter(EditTarget(), *value);
    // This also runs after an unreadable text: with 2.5 in the element, typing abc writes nothing
    // and the field returns to 2.5. Both fields are reloaded, not just the sender's.
    LoadFromElement(EditTarget());
}

// ---------------------------------------------------------------------------------------------
// Single number

TEEEEinfachFeld::TEEEEinfachFeld()
{
    CaptionLabel = MakeLabel(this, 10, 10, 130, 20, QString());
    Edit = MakeEdit(this, 140, 7, 90, 20);
    QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { StoreToElement(); });
}

void TEEEEinfachFeld::SetCaption(const QString& caption)
{
    Caption = caption.left(MaxCaption);
    CaptionLabel->setText(Caption);
}

void TEEEIntFeld::LoadFromElement(TIxElementBase* element)
{
    if (Getter)
        Edit->setText(RowIntToText(Getter(element)));
}

void TEEEIntFeld::StoreToElement()
{
    // The mark comes before the guards, so a bad text is marked even while there is no element to
    // write to.
    MarkUnlessInt(Edit);
    const auto value = RowTextToInt(Edit->text());
    if (!EditTarget() || !value || !Setter)
        return;
    Setter(EditTarget(), *value);
    // If 500 was written and the getter returns 100, the field changes to 100. An invalid text has
    // already returned above, so it is not overwritten here.
    LoadFromElement(EditTarget());
}

void TEEERealFeld::LoadFromElement(TIxElementBase* element)
{
    if (Getter)
        Edit->setText(RowRealToText(Getter(element)));
}

void TEEERealFeld::StoreToElement()
{
    MarkUnlessReal(Edit);
    const auto value = RowTextToReal(Edit->text());
    if (!EditTarget() || !value || !Setter)
        return;
    Setter(EditTarget(), *value);
    LoadFromElement(EditTarget());
}

// ---------------------------------------------------------------------------------------------
// Two captioned numbers

TEEEDoppelFeld::TEEEDoppelFeld()
{
    CaptionLabel1 = MakeLabel(this, 10, 10, 130, 20, QString());
    Edit1 = MakeEdit(this, 140, 7, 50, 20);
    // The second caption is wider than its room; the second edit lies over its end.
    CaptionLabel2 = MakeLabel(this, 200, 10, 310, 20, QString());
    Edit2 = MakeEdit(this, 310, 7, 50, 20);
    QObject::connect(Edit1, &QLineEdit::editingFinished, this, [this] { StoreToElement(); });
    QObject::connect(Edit2, &QLineEdit::editingFinished, this, [this] { StoreToElement(); });
}

void TEEEDoppelFeld::SetCaptions(const QString& caption1, const QString& caption2)
{
    Caption1 = caption1.left(MaxCaption);
    Caption2 = caption2.left(MaxCaption);
    CaptionLabel1->setText(Caption1);
    CaptionLabel2->setText(Caption2);
}

void TEEEIntDoppel::LoadFromElement(TIxElementBase* element)
{
    if (Getter1)
        Edit1->setText(RowIntToText(Getter1(element)));
    if (Getter2)
        Edit2->setText(RowIntToText(Getter2(element)));
}

void TEEEIntDoppel::StoreToElement()
{
    if (!EditTarget())
        return;
    // Both fields are marked first, then each number is written on its own: with abc in the first
    // edit and 7 in the second, the first is marked and 7 is still written.
    MarkUnlessInt(Edit1);
    MarkUnlessInt(Edit2);
    if (const auto value = RowTextToInt(Edit1->text()); value && Setter1)
        Setter1(EditTarget(), *value);
    // The second number comes from the field, not from the element, so it replaces whatever
    // Setter1 may have done to that value.
    if (const auto value = RowTextToInt(Edit2->text()); value && Setter2)
        Setter2(EditTarget(), *value);
}

void TEEERealDoppel::LoadFromElement(TIxElementBase* element)
{
    if (Getter1)
        Edit1->setText(RowRealToText(Getter1(element)));
    if (Getter2)
        Edit2->setText(RowRealToText(Getter2(element)));
}

void TEEERealDoppel::StoreToElement()
{
    if (!EditTarget())
        return;
    MarkUnlessReal(Edit1);
    MarkUnlessReal(Edit2);
    // An unreadable number or an unset setter skips this write alone; the second number is handled
    // independently.
    if (const auto value = RowTextToReal(Edit1->text()); value && Setter1)
        Setter1(EditTarget(), *value);
    if (const auto value = RowTextToReal(Edit2->text()); value && Setter2)
        Setter2(EditTarget(), *value);
}
