/*
 * Mirrors the global failure list in a marker label and a second label with the full list. The
 * constructor subscribes to the list, and each change runs UpdateView, which reads everything anew
 * instead of tracking differences. Place stores the right edge and the list's top, which
 * PlaceDetails needs again whenever the list's text changes its size.
 */
#include "shell/uFailureView.h"

#include <QMouseEvent>
#include <algorithm>

#include "common/uFailures.h"

namespace {
constexpr int MarkerWidth = 220;
constexpr int MarkerHeight = 22;
const QColor MarkerColor(0xC0, 0x10, 0x10);

QString Listed()
{
    QStringList lines;
    for (const TFailure& failure : TFailureList::Current())
        lines << QString::fromStdString(failure.Text);
    return lines.join(QLatin1Char('\n'));
}

// Needs at least one failure, which UpdateView ensures by returning early on an empty list. The
// number counts all failures, the shown one included: three give "3 Fehler: " and the first text.
QString MarkerText(const std::vector<TFailure>& failures)
{
    const QString first = QString::fromStdString(failures.front().Text);
    if (failures.size() == 1)
        return QStringLiteral("Fehler: ") + first;
    return QStringLiteral("%1 Fehler: ").arg(failures.size()) + first;
}
} // namespace

TFailureView::TFailureView(QWidget* window) : QLabel(window)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, MarkerColor);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setContentsMargins(4, 0, 4, 0);
    setCursor(Qt::PointingHandCursor);
    resize(MarkerWidth, MarkerHeight);

    // A child of the window, not of the marker, because a child is clipped to its parent and the
    // list is larger than the marker. The window owns it.
    Details = new QLabel(window);
    Details->setAutoFillBackground(true);
    QPalette listPalette = Details->palette();
    listPalette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xF4));
    listPalette.setColor(QPalette::WindowText, MarkerColor.darker(120));
    Details->setPalette(listPalette);
    Details->setFrameShape(QFrame::Box);
    Details->setContentsMargins(6, 4, 6, 4);
    // Failure texts are shown literally, even if they contain something that looks like markup.
    Details->setTextFormat(Qt::PlainText);
    Details->hide();

    Watch = TFailureList::Watch([this] { UpdateView(); });
    // Shows failures that were recorded before this view existed; the watch reports only changes.
    UpdateView();
}

TFailureView::~TFailureView()
{
    // The callback holds this, so it must be gone before the object is.
    TFailureList::Unwatch(Watch);
}

void TFailureView::Place(int left, int right, int top, int listTop)
{
    Right = right;
    ListTop = listTop;
    // A room of 140 gives a marker 140 wide, one of 300 gives 220. A room of 60 still gives 90,
    // and the marker then reaches 30 pixels past left.
    const int markerWidth = std::clamp(right - left, LeastWidth, MarkerWidth);
    setGeometry(right - markerWidth, top, markerWidth, MarkerHeight);
    UpdateView(); // the first failure's text, shortened to the new width
}

void TFailureView::PlaceDetails()
{
    // Right-aligned with the marker; a list wider than that space starts at the window's left edge
    // instead of being cut there.
    Details->move(std::max(0, Right - Details->width()), ListTop);
}

void TFailureView::UpdateView()
{
    const auto& failures = TFailureList::Current();
    if (failures.empty()) {
        hide();
        Details->hide();
        setToolTip(QString());
        return;
    }
    const QString all = Listed();
    setText(fontMetrics().elidedText(MarkerText(failures), Qt::ElideRight,
                                     width() - contentsMargins().left() - contentsMargins().right()));
    setToolTip(all);
    Details->setText(all);
    // The new size must be set before PlaceDetails, which computes the left edge from the width.
    // An open list stays open here, a closed one stays closed.
    Details->adjustSize();
    PlaceDetails();
    show();
    raise();
}

void TFailureView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (Details->isVisible()) {
        Details->hide();
        return;
    }
    Details->show();
    Details->raise();
}
