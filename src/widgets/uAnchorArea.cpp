/*
 * Resizes child widgets along with their area. Anchor records a child's geometry at the design
 * size, and resizeEvent computes from that record, not from the current geometry, so repeated
 * resizing adds up no error.
 */
#include "widgets/uAnchorArea.h"

#include <QScrollArea>
#include <QVBoxLayout>

TAnchorArea::TAnchorArea(QSize designSize, QWidget* parent)
    : QWidget(parent), DesignSize(designSize)
{
    // The scroll area stretches this widget with its viewport, but not below this minimum, where
    // scrolling takes over.
    setMinimumSize(designSize);
    resize(designSize);
}

void TAnchorArea::Anchor(QWidget* child, Qt::Edges edges)
{
    Anchored.push_back({child, child->geometry(), edges});
}

QScrollArea* TAnchorArea::MakeScrollBox(QWidget* parent, TAnchorArea* area)
{
    auto* scrollBox = new QScrollArea(parent);
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setWidgetResizable(true);
    scrollBox->setWidget(area);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollBox);
    return scrollBox;
}

void TAnchorArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int grownWidth = width() - DesignSize.width();
    const int grownHeight = height() - DesignSize.height();
    for (const TAnchored& a : Anchored) {
        QRect r = a.Design;
        // A child 288 wide in an area designed for 320 becomes 368 wide when the area reaches 400.
        if (a.Edges & Qt::RightEdge)
            r.setWidth(a.Design.width() + grownWidth);
        if (a.Edges & Qt::BottomEdge)
            r.setHeight(a.Design.height() + grownHeight);
        a.Child->setGeometry(r);
    }
}
