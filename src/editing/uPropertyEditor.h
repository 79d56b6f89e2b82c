#pragma once
// The property editor: one listing of rows per instrument class, built once at start-up and
// shown for the single marked instrument in edit mode. Every row writes to CurrentElement.
// GUI thread only.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QScrollArea;
class TIxElementBase;

// A row of a listing: a panel 380 pixels wide placed at NextRowTop of the listing being built,
// which it then advances by its height. LoadFromElement shows the element's values; edits
// write to CurrentElement.
class TEEEintrag : public QWidget {
public:
    explicit TEEEintrag(int height = 40);
    virtual void LoadFromElement(TIxElementBase* /*element*/) {}
    // Gives the row's texts the room they need in the row's font (see uRowFit).
    virtual void FitTexts();
    // A background of its own instead of the parent's colour.
    void SetRowColor(const QColor& color);
};

// The background of the rows that edit a formula or an output channel.
inline const QColor InputRowColor(220, 237, 254);

class TPropertyEditor {
public:
    // Shows the listing of the element's kind in PanelProperties and loads every row from it.
    // A row still being edited first finishes and writes to the element shown before.
    static void ShowElement(TIxElementBase* element);
    // Moves the focus to the shown listing (so an edited row writes first), then hides the panel.
    static void CloseEditor();
    // A row control still being edited finishes and writes to CurrentElement; the panel stays.
    static void FinishEditing();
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

// How the listing of a kind is built (the class's BuildEditorListing). The start-up routine
// enters every kind here; a listing is built the first time it is asked for (ListingOf), so
// that the start shows its first frame without building rows nobody has opened yet.
void RegisterListingBuilder(int kind, void (*build)());
// The listing of the kind, built now if it has a builder and was not built yet; null for a
// kind with neither.
TEEListing* ListingOf(int kind);

// CurrentElement while it still exists (it is in ElementList), otherwise null: rows write here,
// so that no edit reaches an instrument deleted after it was shown.
TIxElementBase* EditTarget();

// Listings live until the program ends; this frees them all, forgets the builders and resets
// the unit state, so that tests can build listings afresh.
void FreeListings();

// Shows a message of the editor; the default is a modal message box. Tests replace it.
extern std::function<void(const QString&)> EditorMessage;

// Unit state. PanelProperties and PropertyForm are set by the start-up routine.
extern QWidget* PanelProperties;
extern QWidget* PropertyForm;
extern std::map<int, TEEListing*> Listings;
extern TEEListing* CurrentListing;
extern QScrollArea* CurrentScrollBox;
extern int CurrentKind;
extern TIxElementBase* CurrentElement;
extern int NextRowTop;
