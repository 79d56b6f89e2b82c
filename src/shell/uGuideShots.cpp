#include "shell/uGuideShots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/uFailures.h"
#include "common/uFontValue.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxled.h"
#include "interfaces/uConnection.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "projects/uFileHandling.h"
#include "shell/IconButton.h"
#include "shell/uFailureView.h"
#include "shell/uMain.h"
#include "widgets/uShape.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
// Lets the window settle (idle handler, paint events, threads reporting back) until done or
// the deadline; true if done.
bool SettleUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!(done && done()) && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done && done();
}

void Settle(int milliseconds)
{
    SettleUntil(nullptr, milliseconds);
}

void Show(int tab)
{
    TabBar->SelectTab(tab);
    Settle(80);
}

// Decodes the command as the run page's "Eingang" field does.
void Receive(const QString& command)
{
    MainForm->EditSimulateRecv->setText(command);
    MainForm->ManualReceive();
}

bool Write(const QImage& picture, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const bool ok = picture.save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write",
                 qPrintable(path));
    return ok;
}

QImage Window()
{
    return MainForm->grab().toImage();
}

template <class T>
T* Place(const QRect& bounds, const char* formula, const char* name)
{
    T* instrument = T::CreateOnSheet();
    instrument->SetLeft(bounds.left());
    instrument->SetTop(bounds.top());
    if (bounds.width() > 0) {
        instrument->SetWidth(bounds.width());
        instrument->SetHeight(bounds.height());
    }
    instrument->SetElemName(name);
    instrument->SetShowName(true);
    instrument->SetSource(formula);
    return instrument;
}

// The panel the guide makes: a numeric display and a gauge on channels 5 and 6, an LED on
// channel 20, a push button on 13 and a string send on 9.
struct TGuidePanel {
    TIxNumericDisp* Temperature = nullptr;
    TIxButton* Pump = nullptr;
};

TGuidePanel MakePanel()
{
    FileHandling->NewProject(); // nobody is asked in the screenshot run; shows "Bearbeiten"
    TGuidePanel panel;
    panel.Temperature = Place<TIxNumericDisp>(QRect(20, 20, 0, 0), "#5", "Temperatur");
    panel.Temperature->SetUnitText("°C");
    panel.Temperature->SetShowUnit(true);
    auto* pressure = Place<TIxAnalogDisp>(QRect(240, 20, 260, 80), "#6", "Druck");
    pressure->SetUnitText("bar");
    pressure->SetShowUnit(true);
    pressure->SetMaxValue(10);
    pressure->SetShowScaleLabels(true);
    auto* lamp = Place<TIxled>(QRect(460, 130, 85, 50), "#20", "Heizung");
    TFontValue font = lamp->GetFont(); // black on the lit lamp, where grey is hard to read
    font.Color = 0x000000;
    lamp->SetFont(font);
    panel.Pump = Place<TIxButton>(QRect(20, 130, 110, 50), "#13", "Pumpe");
    Place<TIxStringSend>(QRect(240, 130, 200, 60), "#9", "Meldung");
    // The interface a "Serielle" click adds, on the port it proposes; not connected here.
    if (QToolButton* serial = MainForm->PortAddButtonOf("IXCOMPORT"))
        serial->click();
    return panel;
}

void ShowValues()
{
    for (const char* command : {"#20F1;", "#6F3,2;", "#5F21,4;"})
        Receive(QString::fromUtf8(command));
    // The LED's lamp update runs from the event loop; the field's receive strip has run out.
    Settle(800);
}

QRect InWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(MainForm, QPoint(0, 0)), widget->size());
}

// Opens the property panel of one instrument as a click on it in edit mode does.
void ShowProperties(TIxElement* instrument)
{
    Show(TSheetSelect::TabEdit);
    UnmarkAll();
    Mark(instrument->EditComp);
    RefitMarks();
    TPropertyEditor::ShowElement(instrument);
    Settle(100);
}

// The window down to the last row of the property panel that shows whole, so that no row is
// cut at the picture's bottom edge.
QImage WindowWithWholeRows()
{
    const QImage picture = Window();
    const auto listing = Listings.find(CurrentKind);
    if (listing == Listings.end() || !listing->second || !listing->second->ScrollBox)
        return picture;
    const int visibleBottom = InWindow(listing->second->ScrollBox->viewport()).bottom();
    int lastBottom = 0;
    for (const QWidget* row : listing->second->Rows) {
        const QRect bounds = InWindow(row);
        if (row->isVisible() && bounds.bottom() <= visibleBottom)
            lastBottom = std::max(lastBottom, bounds.bottom());
    }
    if (lastBottom == 0)
        return picture;
    return picture.copy(0, 0, picture.width(), std::min(picture.height(), lastBottom + 6));
}

QLineEdit* PropertyField(const QString& text)
{
    for (QLineEdit* edit : PanelProperties->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->text() == text)
            return edit;
    return nullptr;
}

void SelectFirstInterface()
{
    Show(TSheetSelect::TabInterface);
    if (!PortList.empty() && PortList.front()->PortBox)
        uInterfaceSheet::PortBoxClick(PortList.front()->PortBox);
    Settle(80);
}

// ---------------------------------------------------------------------------------------------
// The pages at a glance: the run page with numbered notes on what every page has, then the
// other four pages at half size, each under its tab's caption.

const QColor NoteColor(0xD0, 0x40, 0x00);
constexpr int Margin = 16;
constexpr int TopRoom = 52;   // above the window: the notes on the top bar
constexpr int RightRoom = 64; // right of the window: the notes on the page and the sheet
constexpr int BadgeRadius = 13;
constexpr int LineHeight = 26;

QFont NoteFont(bool bold)
{
    QFont font = MainForm->font();
    font.setPixelSize(15);
    font.setBold(bold);
    return font;
}

void DrawBadge(QPainter& painter, QPoint center, int number)
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(NoteColor);
    painter.drawEllipse(center, BadgeRadius, BadgeRadius);
    painter.setFont(NoteFont(true));
    painter.drawText(QRect(center.x() - BadgeRadius, center.y() - BadgeRadius, 2 * BadgeRadius,
                           2 * BadgeRadius),
                     Qt::AlignCenter, QString::number(number));
}

// A line with an arrow head from the badge's edge to the target point.
void DrawArrow(QPainter& painter, QPointF from, QPointF to)
{
    const QLineF line(from, to);
    QLineF head = line;
    head.setLength(9);
    painter.setPen(QPen(NoteColor, 2));
    painter.drawLine(line);
    const QLineF back(to, from);
    QPainterPath tip;
    tip.moveTo(to);
    QLineF side = back;
    side.setLength(10);
    side.setAngle(back.angle() + 25);
    tip.lineTo(side.p2());
    side.setAngle(back.angle() - 25);
    tip.lineTo(side.p2());
    tip.closeSubpath();
    painter.setBrush(NoteColor);
    painter.drawPath(tip);
}

// A box around a target of the window (window coordinates moved by offset), and its badge with
// an arrow to the box from above (on the top bar) or from the right (below it).
void DrawNote(QPainter& painter, QPoint offset, QRect target, int number, bool fromAbove,
              int windowRight)
{
    // Round a control of the top bar; inside a page's area, so that neighbouring areas' boxes
    // stay apart.
    const int grow = fromAbove ? 2 : -3;
    const QRect box = target.translated(offset).adjusted(-grow, -grow, grow, grow);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(NoteColor, 2, Qt::DashLine));
    painter.drawRect(box);
    QPoint badge;
    QPointF tip;
    if (fromAbove) {
        badge = QPoint(box.center().x(), Margin + BadgeRadius);
        tip = QPointF(box.center().x(), box.top());
        DrawArrow(painter, QPointF(badge.x(), badge.y() + BadgeRadius), tip);
    } else {
        badge = QPoint(offset.x() + windowRight + RightRoom / 2, box.center().y());
        tip = QPointF(box.right(), box.center().y());
        DrawArrow(painter, QPointF(badge.x() - BadgeRadius, badge.y()), tip);
    }
    DrawBadge(painter, badge, number);
}

struct TPagePictures {
    QImage Run, Edit, Console, Terminal, Interface;
};

QImage PagesAtAGlance(const TPagePictures& pages)
{
    struct TNote {
        QRect Target;
        bool FromAbove;
        QString Text;
    };
    QRect projectButtons;
    for (const QWidget* button : {static_cast<QWidget*>(MainForm->IconButton1),
                                  static_cast<QWidget*>(MainForm->IconButton4)})
        projectButtons |= InWindow(button);
    QRect tabs;
    for (const QWidget* tab : TabBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (tab->isVisible())
            tabs |= InWindow(tab);
    const QRect status = InWindow(MainForm->ConnectStatus3);
    const QRect tools = InWindow(MainForm->Notebook1);
    const QRect sheet = InWindow(MainForm->Panel1);
    const std::vector<TNote> notes = {
        {projectButtons, true,
         QStringLiteral("Project: \"Neu\", \"Öffnen\", \"Speichern unter\", \"Speichern\"")},
        {tabs, true,
         QStringLiteral("The pages: \"Ausführen\", \"Bearbeiten\", \"Konsole\", \"Terminal\", "
                        "\"Schnittstelle\"")},
        {status, true,
         QStringLiteral("Connection: \"Getrennt\", \"Verbinden...\", \"Verbunden\", "
                        "\"Warte auf Gerät\"")},
        {tools, false,
         QStringLiteral("The tools of the page shown; on \"Ausführen\": \"Verbinden\", "
                        "\"Trennen\", \"Werte löschen\", \"Eingang\", \"Ausgang\"")},
        {sheet, false, QStringLiteral("The sheet with the instruments, live on \"Ausführen\"")},
    };
    const QFontMetrics plain(NoteFont(false));
    const QFontMetrics bold(NoteFont(true));
    int legendWidth = 0;
    for (const TNote& note : notes)
        legendWidth =
            std::max(legendWidth, 2 * BadgeRadius + 10 + plain.horizontalAdvance(note.Text));
    const QSize window = pages.Run.size();
    const QSize thumb = window / 2;
    const int width =
        Margin +
        std::max({window.width() + RightRoom, legendWidth, 2 * thumb.width() + Margin}) + Margin;
    const int windowTop = Margin + TopRoom;
    const int legendTop = windowTop + window.height() + Margin;
    const int thumbsTop = legendTop + int(notes.size()) * LineHeight + Margin;
    const int captionHeight = bold.height() + 6;
    const int rowHeight = captionHeight + thumb.height() + Margin;
    const int height = thumbsTop + 2 * rowHeight;

    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPoint offset(Margin, windowTop);
    painter.drawImage(offset, pages.Run);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(offset, window).adjusted(-1, -1, 0, 0));
    for (size_t i = 0; i < notes.size(); ++i)
        DrawNote(painter, offset, notes[i].Target, int(i) + 1, notes[i].FromAbove, window.width());

    for (size_t i = 0; i < notes.size(); ++i) {
        const int y = legendTop + int(i) * LineHeight;
        DrawBadge(painter, QPoint(Margin + BadgeRadius, y + LineHeight / 2), int(i) + 1);
        painter.setPen(Qt::black);
        painter.setFont(NoteFont(false));
        painter.drawText(QRect(Margin + 2 * BadgeRadius + 10, y, width, LineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, notes[i].Text);
    }

    const struct {
        const QImage* Page;
        const char* Caption;
        const char* Text;
    } others[] = {
        {&pages.Edit, "Bearbeiten", " – place instruments, set their properties"},
        {&pages.Console, "Konsole", " – what the device writes on channel 0"},
        {&pages.Terminal, "Terminal", " – the bytes as they arrive, as text or hex"},
        {&pages.Interface, "Schnittstelle", " – the interfaces and their settings"},
    };
    for (int i = 0; i < 4; ++i) {
        const int x = Margin + (i % 2) * (thumb.width() + Margin);
        const int y = thumbsTop + (i / 2) * rowHeight;
        const QString caption = QString::fromUtf8(others[i].Caption);
        painter.setPen(Qt::black);
        painter.setFont(NoteFont(true));
        painter.drawText(QPoint(x, y + bold.ascent()), caption);
        painter.setFont(NoteFont(false));
        painter.drawText(QPoint(x + bold.horizontalAdvance(caption), y + bold.ascent()),
                         QString::fromUtf8(others[i].Text));
        const QRect frame(QPoint(x, y + captionHeight), thumb);
        painter.drawImage(
            frame, others[i].Page->scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(-1, -1, 0, 0));
    }
    return picture;
}

TPagePictures TakePages(const TGuidePanel& panel)
{
    TPagePictures pages;
    Show(TSheetSelect::TabRun);
    ShowValues();
    pages.Run = Window();
    // Two instruments marked (a click and a Ctrl+click): no property panel covers the sheet.
    Show(TSheetSelect::TabEdit);
    UnmarkAll();
    Mark(panel.Temperature->EditComp);
    Mark(panel.Pump->EditComp);
    RefitMarks();
    Settle(80);
    pages.Edit = Window();
    Show(TSheetSelect::TabConsole);
    MainForm->CheckBoxConsole->setChecked(true);
    for (const char* command :
         {"#0SPumpe startet\\n;", "#0STemperatur: ;", "#0F21,4;", "#0S °C\\n;"})
        Receive(QString::fromUtf8(command));
    Settle(100);
    pages.Console = Window();
    MainForm->EditSimulateRecv->setText(QStringLiteral("#5F21,4;"));
    Show(TSheetSelect::TabTerminal);
    MainForm->CheckBoxTerminal->setChecked(true);
    Settle(50);
    pages.Terminal = Window();
    SelectFirstInterface();
    pages.Interface = Window();
    return pages;
}

// A formula that does not compile, as the property panel marks it; the instrument gets its
// formula back afterwards.
bool SaveWrongFormula(const QString& folder, TIxElement* instrument)
{
    ShowProperties(instrument);
    QLineEdit* formula = PropertyField(QStringLiteral("#5"));
    if (!formula)
        return false;
    formula->setText(QStringLiteral("(#5+#6/2"));
    Q_EMIT formula->editingFinished();
    Settle(80);
    const bool ok = Write(WindowWithWholeRows(), folder, QStringLiteral("formula_wrong.png"));
    formula->setText(QStringLiteral("#5"));
    Q_EMIT formula->editingFinished();
    return ok;
}

bool SaveRecorders(const QString& folder)
{
    auto* file = Place<TIxFileRec>(QRect(20, 220, 200, 50), "#5", "Temperaturlog");
    file->SetRecFileName("temperatur.csv");
    file->SetNumbering(true);
    file->SetTimeStamp(true);
    file->SetCsvFormat(true);
    ShowProperties(file);
    bool ok = Write(WindowWithWholeRows(), folder, QStringLiteral("file_recorder.png"));

    auto* table = Place<TIxTableRec>(QRect(240, 220, 200, 50), "", "Messreihe");
    table->SetRecFileName("messreihe.csv");
    table->SetColumnSource(0, "#5");
    table->SetColumnName(0, "Temperatur");
    table->SetColumnSource(1, "#6");
    table->SetColumnName(1, "Druck");
    ShowProperties(table);
    ok = Write(WindowWithWholeRows(), folder, QStringLiteral("table_recorder.png")) && ok;
    return ok;
}

// "Verbinden" with the serial interface on the port it proposed, which is not there on a machine
// without a USB serial adapter: the status box falls back to "Getrennt" and the red marker names
// the failure; a click on it opens the list. Where the port is there, the picture shows the
// connection instead, and the run goes on.
bool SaveFailedConnect(const QString& folder)
{
    Show(TSheetSelect::TabRun);
    MainForm->ButtonConnect->click();
    SettleUntil([] { return !TFailureList::Current().empty() || Connection->Connected; }, 10000);
    Settle(100);
    if (!TFailureList::Current().empty()) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, MainForm->FailureView->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(MainForm->FailureView, &press);
        Settle(80);
    }
    const bool ok = Write(Window(), folder, QStringLiteral("connect_failed.png"));
    Connection->Disconnect();
    return ok;
}
} // namespace

bool TakeGuideScreenshots(const QString& folder)
{
    const QString guide = QDir(folder).filePath(QString::fromLatin1(GuideShotFolder));
    if (!QDir().mkpath(guide))
        return false;
    const TGuidePanel panel = MakePanel();
    bool ok = Write(PagesAtAGlance(TakePages(panel)), guide, QStringLiteral("pages.png"));

    SelectFirstInterface();
    ok = Write(Window(), guide, QStringLiteral("connect_serial.png")) && ok;

    ShowProperties(panel.Temperature);
    ok = Write(WindowWithWholeRows(), guide, QStringLiteral("edit_properties.png")) && ok;
    ok = SaveWrongFormula(guide, panel.Temperature) && ok;

    panel.Pump->SetDoubleNotify(true);
    ShowProperties(panel.Pump);
    ok = Write(WindowWithWholeRows(), guide, QStringLiteral("push_button.png")) && ok;

    ok = SaveRecorders(guide) && ok;
    ok = SaveFailedConnect(guide) && ok;
    return ok;
}
