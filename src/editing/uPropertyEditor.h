#pragma once
// The property editor: one listing of rows per instrument class, built once at start-up and
// shown for the single marked instrument in edit mode. Every row writes to CurrentElement.
#include <QWidget>
#include <map>
#include <vector>

class QScrollArea;
class TIxElementBase;

// A row of a listing: a panel 380 pixels wide placed at NextRowTop of the listing being built.
// LoadFromElement shows the element's values; edits write to CurrentElement.
class TEEEintrag : public QWidget {
public:
    explicit TEEEintrag(int height = 40);
    virtual void LoadFromElement(TIxElementBase* /*element*/) {}
};

class TPropertyEditor {
public:
    // Shows the listing of the element's kind in PanelProperties and loads every row from it.
    static void ShowElement(TIxElementBase* element);
    // Moves the focus to the shown listing (so an edited row writes first), then hides the panel.
    static void CloseEditor();
    // True while PanelProperties is visible.
    static bool IsOpen();
};

class TEEListing : public TPropertyEditor {
public:
    // Creates the listing with its scroll box on PropertyForm; becomes CurrentListing.
    TEEListing();
    std::vector<TEEEintrag*> Rows;
    QScrollArea* ScrollBox = nullptr;
};

void RegisterListing(TEEListing* listing, int kind);

// Unit state. PanelProperties and PropertyForm are set by the start-up routine.
extern QWidget* PanelProperties;
extern QWidget* PropertyForm;
extern std::map<int, TEEListing*> Listings;
extern TEEListing* CurrentListing;
extern QScrollArea* CurrentScrollBox;
extern int CurrentKind;
extern TIxElementBase* CurrentElement;
extern int NextRowTop;
