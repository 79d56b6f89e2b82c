#include "editing/uPropertyEditor.h"

#include <QMessageBox>
#include <QScrollArea>

#include "instruments/uIxElementBase.h"

QWidget* PanelProperties = nullptr;
QWidget* PropertyForm = nullptr;
std::map<int, TEEListing*> Listings;
TEEListing* CurrentListing = nullptr;
QScrollArea* CurrentScrollBox = nullptr;
int CurrentKind = 0;
TIxElementBase* CurrentElement = nullptr;
int NextRowTop = 0;

TEEListing::TEEListing()
{
    ScrollBox = new QScrollArea(PropertyForm);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    auto* content = new QWidget;
    content->resize(380, 0);
    ScrollBox->setWidget(content);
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

namespace {
TEEListing* ListingOf(int kind)
{
    auto it = Listings.find(kind);
    return it == Listings.end() ? nullptr : it->second;
}
} // namespace

bool TPropertyEditor::IsOpen()
{
    return PanelProperties && !PanelProperties->isHidden();
}

TEEEintrag::TEEEintrag(int height)
    : QWidget(CurrentScrollBox ? CurrentScrollBox->widget() : nullptr)
{
    setGeometry(0, NextRowTop, 380, height);
    NextRowTop += height;
    if (CurrentScrollBox)
        CurrentScrollBox->widget()->resize(380, NextRowTop);
    if (CurrentListing)
        CurrentListing->Rows.push_back(this);
    show();
}

void TPropertyEditor::ShowElement(TIxElementBase* element)
{
    if (PanelProperties)
        PanelProperties->show();
    CurrentElement = element;
    if (TEEListing* previous = ListingOf(CurrentKind))
        previous->ScrollBox->hide();
    CurrentKind = element->Kind;
    TEEListing* listing = ListingOf(CurrentKind);
    if (!listing) {
        QMessageBox::information(PanelProperties, QString(),
                                 QStringLiteral("EEInit in Unit uInit nicht aufgerufen!"));
        return;
    }
    for (TEEEintrag* row : listing->Rows)
        row->LoadFromElement(element);
    listing->ScrollBox->show();
}

void TPropertyEditor::CloseEditor()
{
    if (!IsOpen())
        return;
    if (TEEListing* listing = ListingOf(CurrentKind))
        listing->ScrollBox->setFocus(Qt::OtherFocusReason);
    PanelProperties->hide();
}
