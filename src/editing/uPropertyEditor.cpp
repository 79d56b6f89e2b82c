#include "editing/uPropertyEditor.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <algorithm>

#include "editing/uRowControls.h"
#include "editing/uRowFit.h"
#include "instruments/uIxElementBase.h"

QWidget* PanelProperties = nullptr;
QWidget* PropertyForm = nullptr;
std::map<int, TEEListing*> Listings;
TEEListing* CurrentListing = nullptr;
QScrollArea* CurrentScrollBox = nullptr;
int CurrentKind = 0;
TIxElementBase* CurrentElement = nullptr;
int NextRowTop = 0;

namespace {
constexpr int RowWidth = 380;

void ShowMessageBox(const QString& text)
{
    QMessageBox::information(PanelProperties, QString(), text);
}

// Keeps a listing's scroll box filling PropertyForm whenever the form changes its size.
class TFillForm : public QObject {
public:
    explicit TFillForm(QScrollArea* box) : QObject(box), Box(box)
    {
        if (QWidget* form = box->parentWidget()) {
            form->installEventFilter(this);
            Box->setGeometry(form->rect());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == Box->parentWidget())
            Box->setGeometry(Box->parentWidget()->rect());
        return false;
    }

private:
    QScrollArea* Box;
};

std::map<int, void (*)()> ListingBuilders;

// The listing of the kind if it was built, without building it.
TEEListing* BuiltListing(int kind)
{
    auto it = Listings.find(kind);
    return it == Listings.end() ? nullptr : it->second;
}

// The row control holding the keyboard focus finishes its editing and writes to
// CurrentElement when the focus moves to the scroll box of its listing. A focus elsewhere stays
// where it is: the scroll box is hidden right after, and a hidden control hands the focus on to
// the next control of the window, a button of the tool page that a Space would then press.
void TakeFocusFromRows()
{
    TEEListing* listing = BuiltListing(CurrentKind);
    if (!listing || listing->ScrollBox->isHidden())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && listing->ScrollBox->isAncestorOf(focus))
        listing->ScrollBox->setFocus(Qt::OtherFocusReason);
}
} // namespace

std::function<void(const QString&)> EditorMessage = ShowMessageBox;

TEEListing::TEEListing()
{
    ScrollBox = new QScrollArea(PropertyForm);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    ScrollBox->setWidgetResizable(false);
    auto* content = new QWidget;
    content->resize(RowWidth, 0);
    ScrollBox->setWidget(content);
    new TFillForm(ScrollBox);
    ScrollBox->hide();
    CurrentListing = this;
    NextRowTop = 0;
}

void RegisterListing(TEEListing* listing, int kind)
{
    Listings[kind] = listing;
    CurrentScrollBox = listing->ScrollBox;
    CurrentKind = kind;
}

void RegisterListingBuilder(int kind, void (*build)())
{
    ListingBuilders[kind] = build;
}

TEEListing* ListingOf(int kind)
{
    if (TEEListing* listing = BuiltListing(kind))
        return listing;
    const auto builder = ListingBuilders.find(kind);
    if (builder == ListingBuilders.end() || !builder->second || !PropertyForm)
        return nullptr;
    // The building state (the listing, its scroll box, the next row's place) is the unit's;
    // what it says about the shown listing is put back.
    const int shownKind = CurrentKind;
    builder->second();
    CurrentKind = shownKind;
    return BuiltListing(kind);
}

TIxElementBase* EditTarget()
{
    if (!CurrentElement)
        return nullptr;
    const bool exists =
        std::find(ElementList.begin(), ElementList.end(), CurrentElement) != ElementList.end();
    return exists ? CurrentElement : nullptr;
}

void FreeListings()
{
    for (auto& [kind, listing] : Listings) {
        delete listing->ScrollBox;
        delete listing;
    }
    Listings.clear();
    ListingBuilders.clear();
    CurrentListing = nullptr;
    CurrentScrollBox = nullptr;
    CurrentKind = 0;
    CurrentElement = nullptr;
    NextRowTop = 0;
}

bool TPropertyEditor::IsOpen()
{
    return PanelProperties && !PanelProperties->isHidden();
}

TEEEintrag::TEEEintrag(int height)
    : QWidget(CurrentScrollBox ? CurrentScrollBox->widget() : nullptr)
{
    setGeometry(0, NextRowTop, RowWidth, height);
    NextRowTop += height;
    if (CurrentListing)
        CurrentListing->Rows.push_back(this);
    if (CurrentScrollBox) {
        CurrentScrollBox->widget()->resize(RowWidth, NextRowTop);
        show();
    }
}

void TEEEintrag::FitTexts()
{
    FitRowTexts(this);
}

void TEEEintrag::SetRowColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TPropertyEditor::ShowElement(TIxElementBase* element)
{
    // A row still being edited belongs to the element shown so far: let it write there.
    if (IsOpen())
        TakeFocusFromRows();
    if (PanelProperties)
        PanelProperties->show();
    CurrentElement = element;
    if (TEEListing* previous = BuiltListing(CurrentKind))
        previous->ScrollBox->hide();
    CurrentKind = element->Kind;
    TEEListing* listing = ListingOf(CurrentKind);
    if (!listing) {
        EditorMessage(QStringLiteral("EEInit in Unit uInit nicht aufgerufen!"));
        return;
    }
    for (TEEEintrag* row : listing->Rows) {
        for (QLineEdit* edit : row->findChildren<QLineEdit*>())
            MarkInvalid(edit, QString()); // the fields show the element's values now
        row->LoadFromElement(element);
    }
    FitListingTexts(*listing);
    listing->ScrollBox->show();
}

void TPropertyEditor::FinishEditing()
{
    if (IsOpen())
        TakeFocusFromRows();
}

void TPropertyEditor::CloseEditor()
{
    if (!IsOpen())
        return;
    TakeFocusFromRows();
    PanelProperties->hide();
}
