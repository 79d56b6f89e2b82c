/*
 * Shows one interface as a box on the sheet and hands clicks and keys on it to the sheet. A box
 * enters BoxList when built and leaves it when destroyed, clearing MarkedBox and CurrentBox if
 * they point to it, so these globals do not outlive their box. ShowKind sets the title and
 * picture, while ShowInfo composes the settings line from the given text and from the drop count
 * and failure reason of Port.
 */
#include "interfaces/uPortBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "widgets/uWidgetLook.h"

using namespace uInterfaceSheet;

std::vector<TPortBox*> BoxList;
TPortBox* MarkedBox = nullptr;
TPortBox* CurrentBox = nullptr;

// The program's pictures live in the widget library; a static library registers them only
// when asked to.
static void RegisterPictures()
{
    // Outside any namespace: the macro declares the registration function of the library.
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvento);
        return true;
    }();
    (void)registered;
}

namespace {
const QColor FailureTextColor(0xB0, 0x00, 0x00);

// A picture resource by name, ignoring case; a null pixmap when there is none.
QPixmap PictureResource(const QString& name)
{
    RegisterPictures();
    // Resource paths are case-sensitive, so the root directory is listed and compared by name
    // instead of opening the given name directly.
    const QStringList entries = QDir(QStringLiteral(":/")).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QPixmap(QStringLiteral(":/") + entry);
    return QPixmap();
}
} // namespace

TPortBox::TPortBox(QWidget* owner)
    : QFrame(InterfaceSheet ? InterfaceSheet->BoxColumn : owner)
{
    BoxList.push_back(this);
    setFrameShape(QFrame::NoFrame);
    SetBackground(this, UnmarkedColor);
    setFocusPolicy(Qt::ClickFocus);
    const int width = InterfaceSheet ? InterfaceSheet->PanelPB->width() : 352;
    setGeometry(0, 0, width, Height);
    move(0, BoxTop(this));

    // The pictures and labels let clicks through to the box.
    BoxImage = new QLabel(this);
    BoxImage->setGeometry(5, 20, 44, 12);
    TitleLabel = new QLabel(this);
    TitleLabel->move(55, 5);
    InfoLabel = new QLabel(this);
    InfoLabel->move(55, 30);
    for (QLabel* label : {BoxImage, TitleLabel, InfoLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

TPortBox::~TPortBox()
{
    BoxList.erase(std::remove(BoxList.begin(), BoxList.end(), this), BoxList.end());
    if (MarkedBox == this)
        MarkedBox = nullptr;
    if (CurrentBox == this)
        CurrentBox = nullptr;
}

void TPortBox::ShowKind(int boxKind, const QString& title, const QString& pictureName)
{
    BoxKind = boxKind;
    TitleLabel->setText(title);
    TitleLabel->adjustSize();
    BoxImage->setPixmap(PictureResource(pictureName));
}

// Works without a Port too: then only the settings are shown, with no drop note or failure.
void TPortBox::ShowInfo(const QString& shownSettings)
{
    QString settings = shownSettings;
    if (Port && Port->GetDroppedCommands() > 0)
        settings += " " + QString::fromStdString(Port->DropNote());
    const QString reason = Port ? QString::fromStdString(Port->GetFailureReason()) : QString();
    setToolTip(reason);
    if (reason.isEmpty()) {
        InfoLabel->setPalette(QPalette()); // the box's own colours again
        InfoLabel->setText(settings);
    } else {
        QPalette palette = InfoLabel->palette();
        palette.setColor(QPalette::WindowText, FailureTextColor);
        InfoLabel->setPalette(palette);
        // Width left for the text, with 4 pixels kept free at the right: a box 352 wide with the
        // label at 55 leaves 293. Never below 0 for a very narrow box.
        const int room = std::max(0, width() - InfoLabel->x() - 4);
        const QString text = settings + QStringLiteral(" Fehler: ") + reason;
        InfoLabel->setText(InfoLabel->fontMetrics().elidedText(text, Qt::ElideRight, room));
    }
    // The label is in no layout, so it has to be resized to each new text itself.
    InfoLabel->adjustSize();
}

void TPortBox::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes the box the receiver of the matching release; an ignored press
    // would pass to the parent.
    event->accept();
}

void TPortBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A click counts on release, and only inside the box, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        PortBoxClick(this);
}

void TPortBox::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    PortBoxKeyDown(this, key);
    // A key of 0 after the call counts as used up; any other goes on to the normal handling of
    // QFrame.
    if (key == 0)
        event->accept();
    else
        QFrame::keyPressEvent(event);
}
