#include "shell/uMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "common/uConvert.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uAnim.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxKinds.h"
#include "instruments/uIxRecorder.h"
#include "instruments/uStretchPicture.h"
#include "interfaces/uInterfaceKinds.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "projects/uFileHandling.h"
#include "protocol/uTerminal.h"
#include "shell/IconButton.h"
#include "shell/uAbout.h"
#include "shell/uAddButtons.h"
#include "shell/uFailureView.h"
#include "shell/uFileDrop.h"
#include "shell/uFill.h"
#include "shell/uPlayerBar.h"
#include "shell/uSignals.h"
#include "shell/uTabBar.h"
#include "views/uConsoleSheet.h"
#include "views/uTermSend.h"
#include "views/uTermSheet.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

TMainForm* MainForm = nullptr;

namespace {
constexpr int TopBarHeight = 30;
constexpr int ToolAreaHeight = 90;
constexpr int SheetTop = TopBarHeight + ToolAreaHeight;
constexpr int PropertiesWidth = 400;
// The tab bar starts after the project buttons and ends before the status box and About.
constexpr int TabBarLeft = 120;
constexpr int TabBarRightMargin = 135;
// The least sheet area a window made small keeps below the tool area.
constexpr int MinimumSheetHeight = 100;
// How long the recorders go on trying to write waiting lines when a close signal ends the program.
constexpr int64_t CloseSignalWriteMs = 2000;
constexpr int GroupLabelTop = 74;
// The help texts of the pages: their full width, and the least they keep in a narrow window.
constexpr int HelpWidth = 480;
constexpr int HelpLeastWidth = 200;
// Room a button's frame takes around its caption.
constexpr int ButtonTextPadding = 10;
// The add buttons start right of the "Bearbeiten" group; their columns are at least this wide.
constexpr int AddButtonsLeft = 104;
constexpr int InstrumentColumnWidth = 154;
constexpr int InterfaceColumnWidth = 96;
constexpr QSize LetteredPicture(44, 12);

constexpr uint32_t clSilver = 0xC0C0C0;
constexpr uint32_t WaitingColor = 0x0080FF; // orange: not connected, but trying again
// The status box at the top right, and the room its text has inside the frame.
constexpr int StatusBoxWidth = 100;
constexpr int StatusTextRoom = StatusBoxWidth - 6;
const QColor Silver = ColorToQColor(clSilver);

// A shape with the given fill and outline colours; the same colour for both draws no outline.
TShape* NewShape(QWidget* parent, uint32_t brush, uint32_t pen)
{
    auto* shape = new TShape(parent);
    shape->SetBrushColor(brush);
    shape->SetPenColor(pen);
    return shape;
}

QFont SegoeUi(int pixelHeight)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixelHeight);
    return font;
}

// Places a group's caption under the group, centred over the group's width.
void PlaceGroupLabel(QLabel* label, int left, int width)
{
    label->setGeometry(left, GroupLabelTop, width, std::max(12, label->fontMetrics().height()));
}

// The small grey caption under a group of controls, centred over the group's width.
QLabel* GroupLabel(QWidget* page, int left, int width, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setFont(SegoeUi(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(6842472));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceGroupLabel(label, left, width);
    return label;
}

// The width a button or check box needs for its caption in its font, at least the given one.
int WidthFor(const QAbstractButton* button, int least)
{
    if (qobject_cast<const QCheckBox*>(button))
        return std::max(least, button->sizeHint().width());
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    return std::max(least, button->fontMetrics().horizontalAdvance(caption) + ButtonTextPadding);
}

TShape* GroupSeparator(QWidget* page, int x)
{
    TShape* line = NewShape(page, clSilver, clSilver);
    line->setGeometry(x, 4, 1, 82);
    return line;
}

QPushButton* Button(QWidget* page, const QString& caption, const QRect& bounds)
{
    auto* button = new QPushButton(caption, page);
    button->setGeometry(bounds);
    return button;
}

// A button with its picture above the caption.
QToolButton* PictureButton(QWidget* page, const QString& caption, const QString& picture,
                           const QRect& bounds)
{
    auto* button = new QToolButton(page);
    button->setText(caption);
    button->setIcon(QIcon(QPixmap(picture)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(bounds);
    return button;
}

QPlainTextEdit* HelpText(QWidget* page, const QStringList& lines, const QRect& bounds)
{
    auto* memo = new QPlainTextEdit(page);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setReadOnly(true);
    memo->setEnabled(false);
    memo->setFont(SegoeUi(12));
    // A window too narrow for a whole line wraps it rather than cutting it off.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = memo->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, ColorToQColor(15000804));
    memo->setPalette(palette);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setGeometry(bounds);
    return memo;
}

// The "Aktion" and "Schnittstelle" groups that the console and terminal pages share: the
// status frame with its check box, "Anzeige Löschen", "Verbinden" and "Trennen".
struct TViewPageControls {
    TShape* Frame;
    QCheckBox* Active;
    QCheckBox* Beside = nullptr;
    QPushButton* Clear;
    QPushButton* Connect;
    QPushButton* Disconnect;
    int End; // right of the "Schnittstelle" group's separator
};

// besideCaption, when given, is a second check box right of the status frame.
TViewPageControls BuildViewPageControls(QWidget* page, const QString& activeCaption,
                                        const QString& besideCaption = QString())
{
    TViewPageControls c;
    c.Frame = NewShape(page, 15000804, 8553090);
    c.Active = new QCheckBox(activeCaption, page);
    c.Clear = Button(page, QStringLiteral("Anzeige Löschen"), QRect(8, 40, 128, 28));
    // The frame holds the check box with 6 pixels on the left and 4 on the right; where a
    // caption needs more room than the usual 128 pixels, the group widens with it.
    const int actionWidth = std::max(WidthFor(c.Active, 118) + 10, WidthFor(c.Clear, 128));
    c.Frame->setGeometry(8, 6, actionWidth, 26);
    c.Active->setGeometry(14, 9, actionWidth - 10, 20);
    c.Clear->resize(actionWidth, c.Clear->height());
    int actionEnd = 8 + actionWidth;
    if (!besideCaption.isEmpty()) {
        c.Beside = new QCheckBox(besideCaption, page);
        const int width = WidthFor(c.Beside, 40);
        c.Beside->setGeometry(actionEnd + 8, 9, width, 20);
        actionEnd += 8 + width;
    }
    const int group = actionEnd + 8;
    GroupLabel(page, 0, group, QStringLiteral("Aktion"));
    GroupSeparator(page, group);
    c.Connect = Button(page, QStringLiteral("Verbinden"), QRect(group + 8, 6, 96, 28));
    c.Disconnect = Button(page, QStringLiteral("Trennen"), QRect(group + 8, 40, 96, 28));
    GroupLabel(page, group + 1, 111, QStringLiteral("Schnittstelle"));
    GroupSeparator(page, group + 112);
    c.End = group + 112;
    return c;
}

bool IsEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TMainForm::TMainForm()
{
    setWindowTitle(QStringLiteral("Orvento"));
    setAcceptDrops(true);
    setFont(SegoeUi(15));
    SetBackground(this, clSilver);
    resize(954, 463);

    BuildTopBar();

    Notebook1 = new QStackedWidget(this);
    SetBackground(Notebook1, 15000804);
    BuildPageRun();
    BuildPageEdit();
    BuildPageConsole();
    BuildPageTerm();
    BuildPageInterface();

    Panel1 = new QWidget(this);
    MakeFillHost(Panel1);
    PanelProperties = new QWidget(this);
    MakeFillHost(PanelProperties);

    ArrangeAddButtons();
    ConnectHandlers();
}

void TMainForm::BuildTopBar()
{
    const struct {
        TIconButton** button;
        const char* picture;
        const char* caption;
    } buttons[] = {{&IconButton1, ":/icons/new", "Neu"},
                   {&IconButton2, ":/icons/open", "Öffnen"},
                   {&IconButton3, ":/icons/saveas", "Speichern unter"},
                   {&IconButton4, ":/icons/save", "Speichern"},
                   {&IconButton5, ":/icons/about", "Über"}};
    int x = 0;
    for (const auto& b : buttons) {
        auto* button = new TIconButton(this);
        button->SetColor(Silver);
        button->SetAlpha(Silver);
        button->SetPicture(QImage(QString::fromLatin1(b.picture)));
        button->Caption = QString::fromUtf8(b.caption);
        button->setToolTip(button->Caption);
        button->setGeometry(x, 0, 29, 29);
        *b.button = button;
        x += 30;
    }
    for (int lineX : {29, 59, 89}) {
        NewShape(this, 11316396, 11316396)->setGeometry(lineX, 0, 1, 29);
    }

    TopLine = NewShape(this, 9408399, 9408399);

    ConnectStatus3 = NewShape(this, clSilver, 5921370);
    StatusLabel = new QLabel(QStringLiteral("Getrennt"), this);
    StatusLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(6447714));
    StatusLabel->setPalette(palette);
    Alive = NewShape(this, 0x000000, 0x000000);
    Alive->hide();
    FailureView = new TFailureView(this);
}

void TMainForm::BuildPageRun()
{
    PageRun = new QWidget;
    SetBackground(PageRun, 15066597);
    Notebook1->addWidget(PageRun);

    ButtonConnect = Button(PageRun, QStringLiteral("Verbinden"), QRect(8, 6, 96, 28));
    ButtonDisconnect = Button(PageRun, QStringLiteral("Trennen"), QRect(8, 40, 96, 28));
    GroupLabel(PageRun, 0, 112, QStringLiteral("Schnittstelle"));
    GroupSeparator(PageRun, 112);

    ButtonValReset = Button(PageRun, QStringLiteral("Werte löschen"), QRect(120, 6, 120, 28));
    GroupLabel(PageRun, 113, 135, QStringLiteral("Instrumente"));
    GroupSeparator(PageRun, 248);

    auto* recvLabel = new QLabel(QStringLiteral("Eingang"), PageRun);
    recvLabel->setGeometry(256, 10, 66, 22);
    PanelRecvSimu = NewShape(PageRun, 15066597, 15066597);
    PanelRecvSimu->setGeometry(324, 4, 125, 4);
    EditSimulateRecv = new QLineEdit(QStringLiteral("#1F10;"), PageRun);
    EditSimulateRecv->setGeometry(324, 9, 125, 24);
    BitBtnRecvSimu = new QToolButton(PageRun);
    BitBtnRecvSimu->setGeometry(453, 7, 28, 28);

    auto* sendLabel = new QLabel(QStringLiteral("Ausgang"), PageRun);
    sendLabel->setGeometry(256, 44, 66, 22);
    PanelSendSimu = NewShape(PageRun, 15066597, 15066597);
    PanelSendSimu->setGeometry(324, 38, 125, 4);
    EditSimulateSend = new QLineEdit(QStringLiteral("#25STest;"), PageRun);
    EditSimulateSend->setGeometry(324, 43, 125, 24);
    BitBtnSendSimu = new QToolButton(PageRun);
    BitBtnSendSimu->setGeometry(453, 41, 28, 28);
    GroupLabel(PageRun, 249, 240, QStringLiteral("Manuelle Befehle"));
    GroupSeparator(PageRun, 489);

    PlayerBar = new TPlayerBar(PageRun, 490);
    PlayerBar->Cancel = [] {
        if (Connection)
            Connection->Disconnect();
    };
}

void TMainForm::BuildPageEdit()
{
    PageEdit = new QWidget;
    Notebook1->addWidget(PageEdit);

    ButtonDelete = PictureButton(PageEdit, QStringLiteral("Entfernen"),
                                 QStringLiteral(":/icons/entfernen"), QRect(8, 4, 80, 66));
    ButtonDelete->setIconSize(QSize(28, 28));
    GroupLabel(PageEdit, 0, 96, QStringLiteral("Bearbeiten"));
    GroupSeparator(PageEdit, 96);

    for (const TIxKind& kind : IxKinds)
        AddButtons.push_back(Button(PageEdit, QString::fromUtf8(kind.AddCaption), QRect()));
    // Placed with the interface page's add buttons (ArrangeAddButtons).
    EditAddLabel = GroupLabel(PageEdit, 97, 0, QStringLiteral("Instrumente Hinzufügen"));
    EditAddLine = GroupSeparator(PageEdit, 0);
}

void TMainForm::BuildPageConsole()
{
    PageConsole = new QWidget;
    Notebook1->addWidget(PageConsole);

    const TViewPageControls c = BuildViewPageControls(PageConsole, QStringLiteral("Konsole aktiv"));
    StatusFrame1 = c.Frame;
    CheckBoxConsole = c.Active;
    ButtonClear1 = c.Clear;
    ButtonConnect2 = c.Connect;
    ButtonDisconnect2 = c.Disconnect;

    MemoConsoleHelp = HelpText(
        PageConsole,
        {QStringLiteral("Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die "),
         QStringLiteral("über Kanal 0 eingehen. Kanal 0 ist reserviert für die Konsole."),
         QStringLiteral("Zeilenumbrüche werden mit \"\\n\" erzeugt."),
         QStringLiteral("Bsp: \"#0F12,3;\" (=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch)")},
        QRect(264, 4, HelpWidth, 68));
    GroupLabel(PageConsole, 257, 490, QStringLiteral("Hilfe"));
}

void TMainForm::BuildPageTerm()
{
    PageTerm = new QWidget;
    Notebook1->addWidget(PageTerm);

    const TViewPageControls c = BuildViewPageControls(PageTerm, QStringLiteral("Terminal aktiv"),
                                                      QStringLiteral("Hex"));
    StatusFrame = c.Frame;
    CheckBoxTerminal = c.Active;
    CheckBoxHex = c.Beside;
    ButtonClear = c.Clear;
    ButtonConnect1 = c.Connect;
    ButtonDisconnect1 = c.Disconnect;

    // Laid out as the run page's "Ausgang": the field, its button right of it.
    const int left = c.End + 8;
    EditHexSend = new QLineEdit(PageTerm);
    EditHexSend->setPlaceholderText(QStringLiteral("23 35 46 31 3B"));
    EditHexSend->setGeometry(left, 9, 200, 24);
    BitBtnHexSend = new QToolButton(PageTerm);
    BitBtnHexSend->setGeometry(left + 204, 7, 28, 28);
    BitBtnHexSend->setToolTip(QStringLiteral("Senden (hex)"));
    const int end = left + 204 + 28 + 8;
    GroupLabel(PageTerm, c.End + 1, end - c.End - 1, QStringLiteral("Senden (hex)"));
    GroupSeparator(PageTerm, end);
    TermPageEnd = end + 1;
}

void TMainForm::BuildPageInterface()
{
    PageInterface = new QWidget;
    Notebook1->addWidget(PageInterface);

    BitBtnEntf = PictureButton(PageInterface, QStringLiteral("Entfernen"),
                               QStringLiteral(":/icons/entfernen"), QRect(8, 4, 80, 66));
    BitBtnEntf->setIconSize(QSize(28, 28));
    GroupLabel(PageInterface, 0, 96, QStringLiteral("Bearbeiten"));
    GroupSeparator(PageInterface, 96);

    // The kind's picture beside its caption, so that three fit in a column.
    for (const TPortKind& kind : PortKinds) {
        QToolButton* button =
            PictureButton(PageInterface, QString::fromUtf8(kind.AddCaption),
                          QStringLiteral(":/") + QString::fromUtf8(kind.Picture), QRect());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(LetteredPicture);
        PortAddButtons.push_back(button);
    }
    // Placed after the add buttons, as is the help (ArrangeAddButtons).
    PortAddLabel = GroupLabel(PageInterface, 97, 0, QStringLiteral("Schnittstelle Hinzufügen"));
    PortAddLine = GroupSeparator(PageInterface, 0);
    MemoInterfaceHelp = HelpText(
        PageInterface,
        {QStringLiteral("Es können mehrere Schnittstellen eingerichtet werden. Diese müssen "),
         QStringLiteral("allerdings auch verfügbar sein, sonst wird keine der Verbindungen "),
         QStringLiteral("aufgebaut.")},
        QRect(0, 4, HelpWidth, 68));
    InterfaceHelpLabel = GroupLabel(PageInterface, 0, 490, QStringLiteral("Hilfe"));
}

void TMainForm::ArrangeAddButtons()
{
    using uAddButtons::ArrangeInColumns;
    const int editEnd = ArrangeInColumns({AddButtons.begin(), AddButtons.end()}, AddButtonsLeft,
                                         InstrumentColumnWidth);
    PlaceGroupLabel(EditAddLabel, 97, editEnd - 97);
    EditAddLine->move(editEnd, EditAddLine->y());

    const int portEnd = ArrangeInColumns({PortAddButtons.begin(), PortAddButtons.end()},
                                         AddButtonsLeft, InterfaceColumnWidth);
    PlaceGroupLabel(PortAddLabel, 97, portEnd - 97);
    PortAddLine->move(portEnd, PortAddLine->y());
    MemoInterfaceHelp->move(portEnd + 8, MemoInterfaceHelp->y());
    PlaceGroupLabel(InterfaceHelpLabel, portEnd + 1, InterfaceHelpLabel->width());

    // The help text may shrink to its least width; the add buttons stay whole.
    LeastToolWidth = std::max({editEnd + 1, MemoInterfaceHelp->x() + HelpLeastWidth + 4, TermPageEnd});
    KeepTabsVisible();
    resizeEvent(nullptr);
}

void TMainForm::ConnectHandlers()
{
    // The project commands, each on its icon button and on its shortcut anywhere in the window.
    const struct {
        TIconButton* button;
        QKeySequence keys;
        void (TFileHandling::*command)();
    } projectCommands[] = {
        {IconButton1, QKeySequence(Qt::CTRL | Qt::Key_N), &TFileHandling::NewProject},
        {IconButton2, QKeySequence(Qt::CTRL | Qt::Key_O), &TFileHandling::OpenProject},
        {IconButton3, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TFileHandling::SaveProjectAs},
        {IconButton4, QKeySequence(Qt::CTRL | Qt::Key_S), &TFileHandling::SaveProject},
    };
    for (const auto& c : projectCommands) {
        const auto run = [command = c.command] { RunProjectCommand(command); };
        connect(c.button, &TIconButton::Clicked, this, run);
        auto* shortcut = new QShortcut(c.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    }
    connect(IconButton5, &TIconButton::Clicked, this, [] {
        if (!FormAbout)
            FormAbout = new TFormAbout;
        FormAbout->show();
        FormAbout->raise();
        FormAbout->activateWindow();
    });
    for (QPushButton* button : {ButtonConnect, ButtonConnect1, ButtonConnect2})
        connect(button, &QPushButton::clicked, this, [] { Connection->Connect(); });
    for (QPushButton* button : {ButtonDisconnect, ButtonDisconnect1, ButtonDisconnect2})
        connect(button, &QPushButton::clicked, this, [] { Connection->Disconnect(); });
    // The button of a kind that is not built yet does nothing.
    for (size_t i = 0; i < IxKinds.size(); ++i)
        if (IxKinds[i].Built())
            connect(AddButtons[i], &QPushButton::clicked, this,
                    [create = IxKinds[i].CreateOnSheet] { create(); });
    connect(ButtonDelete, &QToolButton::clicked, this, [] { DeleteMarked(); });
    connect(ButtonValReset, &QPushButton::clicked, this, &TMainForm::ResetValues);
    connect(BitBtnRecvSimu, &QToolButton::clicked, this, &TMainForm::ManualReceive);
    connect(BitBtnSendSimu, &QToolButton::clicked, this, &TMainForm::ManualSend);
    EditSimulateRecv->installEventFilter(this);
    EditSimulateSend->installEventFilter(this);
    ConnectViewAndInterfaceHandlers();
}

// The console, terminal and interface pages act on Cons, Term and PortList, which the start-up
// routine creates after this window.
void TMainForm::ConnectViewAndInterfaceHandlers()
{
    connect(CheckBoxConsole, &QCheckBox::toggled, this, [](bool on) {
        Cons->Active = on;
        Cons->UpdateStatusFrame();
    });
    connect(ButtonClear1, &QPushButton::clicked, this, [] { Cons->Clear(); });
    // Only the first interface feeds the terminal.
    connect(CheckBoxTerminal, &QCheckBox::toggled, this, [](bool on) {
        Term->Active = on;
        Term->UpdateStatusFrame();
        if (on)
            Term->UpdateView(); // what arrived while it was off
        TIxPort::SelectTerminalPort(on ? 1 : 0);
    });
    connect(ButtonClear, &QPushButton::clicked, this, [] { Term->Clear(); });
    connect(CheckBoxHex, &QCheckBox::toggled, this, [](bool on) { Term->SetHex(on); });
    connect(BitBtnHexSend, &QToolButton::clicked, this, [this] { uTermSend::SendField(EditHexSend); });
    connect(EditHexSend, &QLineEdit::textEdited, this, [this] { uTermSend::RecheckField(EditHexSend); });
    EditHexSend->installEventFilter(this);
    for (size_t i = 0; i < PortKinds.size(); ++i)
        connect(PortAddButtons[i], &QToolButton::clicked, this,
                [create = PortKinds[i].CreateNew] { create(); });
    connect(BitBtnEntf, &QToolButton::clicked, this, [] { uInterfaceSheet::DeleteMarked(); });
}

void TMainForm::RunProjectCommand(const std::function<void(TFileHandling&)>& command)
{
    if (!FileHandling)
        return;
    FinishEditing();
    command(*FileHandling);
}

void TMainForm::FinishEditing()
{
    TPropertyEditor::FinishEditing();
    if (InterfaceSheet)
        InterfaceSheet->FinishEditing();
}

QPushButton* TMainForm::AddButtonOf(int kindCode) const
{
    const TIxKind* kind = FindIxKind(kindCode);
    return kind ? AddButtons[size_t(kind - IxKinds.data())] : nullptr;
}

QToolButton* TMainForm::PortAddButtonOf(const char* section) const
{
    const TPortKind* kind = FindPortKind(section);
    return kind ? PortAddButtons[size_t(PortKindNumber(kind) - 1)] : nullptr;
}

void TMainForm::MakeSimuGlyphs()
{
    const struct {
        QToolButton* button;
        const char* picture;
    } glyphs[] = {{BitBtnRecvSimu, ":/eingang"}, {BitBtnSendSimu, ":/ausgang4"},
                  {BitBtnHexSend, ":/ausgang4"}};
    for (const auto& g : glyphs) {
        const int side = g.button->width() - 4;
        g.button->setIcon(QIcon(StretchGlyph(QImage(QString::fromLatin1(g.picture)), side, 0xDDDDDD)));
        g.button->setIconSize(QSize(side, side));
    }
}

void TMainForm::ManualReceive()
{
    const std::string command = CutText(EditSimulateRecv->text().toStdString(), 255);
    {
        TDecoderLock lock(this);
        Terminal->Decode(command);
    }
    Connection->AliveTick();
    new TAnim(PanelRecvSimu, 6, PanelRecvSimu->width());
}

void TMainForm::ManualSend()
{
    Connection->Send(EditSimulateSend->text().toStdString());
    new TAnim(PanelSendSimu, 6, PanelSendSimu->width());
}

void TMainForm::ResetValues()
{
    const std::vector<TIxElementBase*> elements = ElementList;
    for (TIxElementBase* element : elements)
        element->ResetValue();
}

void TMainForm::ShowConnectionState(TConnectionState state)
{
    switch (state) {
    case TConnectionState::Disconnected:
        SetStatusText(QStringLiteral("Getrennt"));
        ConnectStatus3->SetBrushColor(clSilver);
        Alive->hide();
        break;
    case TConnectionState::Connecting:
        SetStatusText(QStringLiteral("Verbinden..."));
        ConnectStatus3->SetBrushColor(0x00FFFF);
        break;
    case TConnectionState::Connected:
        SetStatusText(QStringLiteral("Verbunden"));
        ConnectStatus3->SetBrushColor(0x00FF00);
        Alive->show();
        break;
    case TConnectionState::Waiting:
        SetStatusText(QStringLiteral("Warte auf Gerät"));
        ConnectStatus3->SetBrushColor(WaitingColor);
        Alive->hide();
        break;
    }
}

void TMainForm::SetStatusText(const QString& text)
{
    // The window's font, a pixel smaller at a time where a longer state would not fit the box.
    QFont font = this->font();
    constexpr int SmallestPixels = 8;
    while (QFontMetrics(font).horizontalAdvance(text) > StatusTextRoom && font.pixelSize() > SmallestPixels)
        font.setPixelSize(font.pixelSize() - 1);
    StatusLabel->setFont(font);
    StatusLabel->setText(text);
}

void TMainForm::ShowAlive(bool on)
{
    const uint32_t color = on ? 0xFFFFFF : 0x000000;
    Alive->SetBrushColor(color);
    Alive->SetPenColor(color);
}

void TMainForm::UpdateStatusFrames()
{
    if (Cons)
        Cons->UpdateStatusFrame();
    if (Term)
        Term->UpdateStatusFrame();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    TopLine->setGeometry(0, TopBarHeight - 1, w, 1);
    ConnectStatus3->setGeometry(w - 133, 4, StatusBoxWidth, 22);
    StatusLabel->setGeometry(w - 133, 5, StatusBoxWidth, 20);
    Alive->setGeometry(w - 133 + 92, 12, 5, 5);
    IconButton5->setGeometry(w - 30, 0, 29, 29);
    Notebook1->setGeometry(0, TopBarHeight, w, ToolAreaHeight);
    for (QPlainTextEdit* help : {MemoConsoleHelp, MemoInterfaceHelp})
        if (help)
            help->resize(std::clamp(w - help->x() - 4, HelpLeastWidth, HelpWidth), help->height());
    Panel1->setGeometry(0, SheetTop, w, h - SheetTop);
    PanelProperties->setGeometry(w - PropertiesWidth, SheetTop, PropertiesWidth, h - SheetTop);
    if (TabBar)
        TabBar->setGeometry(TabBarLeft, 0, w - TabBarLeft - TabBarRightMargin, TopBarHeight);
    // The marker takes the room between the last tab and the status box.
    const int tabsEnd = TabBarLeft + (TabBar ? TabBar->NeededWidth() : 0) + 2;
    FailureView->Place(tabsEnd, w - TabBarRightMargin - 2, 4, TopBarHeight + 2);
    FailureView->raise();
    FailureView->Details->raise();
}

void TMainForm::KeepTabsVisible()
{
    if (TabBar)
        setMinimumSize(std::max(TabBarLeft + TabBar->NeededWidth() + 4 + TFailureView::LeastWidth +
                                    TabBarRightMargin,
                                LeastToolWidth),
                       SheetTop + MinimumSheetHeight);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FinishEditing();
    // A close signal ends the program without a question.
    const bool signalled = CloseRequested();
    if (!signalled && FileHandling && !FileHandling->MayDiscard()) {
        event->ignore();
        return;
    }
    // Asked while still connected: after a No the recorders go on trying at every tick.
    if (!signalled && AskEndWithWaitingLines) {
        const int64_t waiting = TIxRecorder::WriteAllHeld();
        if (waiting > 0 && !AskEndWithWaitingLines(waiting)) {
            event->ignore();
            return;
        }
    }
    if (Connection)
        Connection->Disconnect();
    // Lines still waiting for room: after a close signal nobody could be asked, so they get a
    // few more tries; the user who answered has decided. What is given up is told.
    for (const std::string& loss : TIxRecorder::WriteWaitingBeforeEnd(signalled ? CloseSignalWriteMs : 0)) {
        std::fprintf(stderr, "orvento: %s\n", loss.c_str());
        RecordingsLost = true;
    }
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedProjectFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QString file = DroppedProjectFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over, so the program the file came from is not kept waiting
    // while the project loads or a message box waits for an answer.
    QMetaObject::invokeMethod(
        this,
        [file] { RunProjectCommand([&file](TFileHandling& handling) { handling.OpenFile(file); }); },
        Qt::QueuedConnection);
}

// Enter in a manual-command field or the hex send field acts like its button and never reaches
// the field.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditSimulateRecv && IsEnter(event)) {
        ManualReceive();
        return true;
    }
    if (watched == EditSimulateSend && IsEnter(event)) {
        ManualSend();
        return true;
    }
    if (watched == EditHexSend && IsEnter(event)) {
        uTermSend::SendField(EditHexSend);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
