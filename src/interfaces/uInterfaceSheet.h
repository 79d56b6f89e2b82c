#pragma once
// The interface sheet: every interface of PortList as a box in a column on the left; a click
// on a box marks it and opens the settings page of its kind on the right, which writes back
// into the interface when the user finishes editing a field. The boxes and pages of the kinds
// live in the kinds' own units (uInterfaceKinds lists them).
#include <QWidget>
#include <vector>

#include "interfaces/uPortBox.h"

class QScrollArea;
class QStackedWidget;
class TPortPage;
class TShape;

// Box column (GUI thread).
// The unit procedures of the sheet; a namespace of their own, since edit mode has a
// DeleteMarked of its own.
namespace uInterfaceSheet {
int BoxTop(TPortBox* box); // also makes Frame end one pixel below the box
void ArrangeBoxes();
void UpdateAllBoxes();
void UnmarkBox();
void DeleteMarked();
void PortBoxClick(TPortBox* box);
void PortBoxKeyDown(TPortBox* box, int& key);
} // namespace uInterfaceSheet

class TInterfaceSheet : public QWidget {
public:
    explicit TInterfaceSheet(QWidget* parent = nullptr);
    ~TInterfaceSheet() override;
    TInterfaceSheet(const TInterfaceSheet&) = delete;
    TInterfaceSheet& operator=(const TInterfaceSheet&) = delete;

    QScrollArea* Background = nullptr;
    QWidget* BackgroundArea = nullptr; // the scrolled content of Background
    QFrame* PanelPB = nullptr;
    QScrollArea* ScrollBoxPB = nullptr;
    QWidget* BoxColumn = nullptr;      // the scrolled content of ScrollBoxPB: boxes and Frame
    TShape* Frame = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    // The settings page of every interface kind, in the order of the kind list (the page of a
    // box is Pages[BoxKind - 1]), each a page of Notebook1.
    std::vector<TPortPage*> Pages;

    // The page of class P, or null.
    template <class P>
    P* Page() const
    {
        for (TPortPage* page : Pages)
            if (auto* p = dynamic_cast<P*>(page))
                return p;
        return nullptr;
    }

    // Handlers (GUI thread).
    void BackgroundClick();
    // Every page lists what it shows of this computer (the serial ports present).
    void UpdatePorts();
    void ButtonRefreshClick();
    void Init() {}
    // A settings field still being edited finishes and writes to its interface, as when the
    // user leaves it: the focus moves to the settings area. GUI thread.
    void FinishEditing();

    // Frame's height; the box column scrolls over it.
    void SetFrameHeight(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPage(TPortPage* page);

    int FailureWatch = 0; // the boxes follow the failure reasons of their interfaces
};

// The program's interface sheet, created by the start-up routine before any interface.
extern TInterfaceSheet* InterfaceSheet;

// Lets the interfaces get the box of their kind on InterfaceSheet, and FreeAll hide the
// settings and re-arrange the column. GUI thread, once the sheet exists.
void InstallInterfaceSheetHooks();
