#pragma once
// The content of a sheet's scroll box: laid out at a design size, it keeps its children's
// distances to the anchored edges when the sheet grows, and scrolls when the sheet is
// smaller than the design size.
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class QScrollArea;

class TAnchorArea : public QWidget {
public:
    TAnchorArea(QSize designSize, QWidget* parent = nullptr);

    // Keeps child's distances to the given edges of the area; left and top are always kept.
    // Call once the child has its design geometry.
    void Anchor(QWidget* child, Qt::Edges edges);

    // A scroll area without frame that fills its parent's layout and carries area.
    static QScrollArea* MakeScrollBox(QWidget* parent, TAnchorArea* area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TAnchored {
        QWidget* Child;
        QRect Design;
        Qt::Edges Edges;
    };
    QSize DesignSize;
    std::vector<TAnchored> Anchored;
};
