#include "views/uTermSheet.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstring>

#include "interfaces/uPorts.h"
#include "protocol/uTerminal.h"
#include "views/uConsoleSheet.h"
#include "views/uViewLook.h"
#include "widgets/uAnchorArea.h"
#include "widgets/uWidgetLook.h"

TTerm* Term = nullptr;
TTerminalSheet* TerminalSheet = nullptr;

TTerminalSheet::TTerminalSheet(QWidget* parent) : QWidget(parent)
{
    SetBackground(this, 0x00E9DCD1);
    auto* area = new TAnchorArea(QSize(490, 181));
    SetBackground(area, 0x00E9DCD1);
    ScrollBox1 = TAnchorArea::MakeScrollBox(this, area);

    Memo1 = new QPlainTextEdit(area);
    Memo1->setGeometry(16, 16, 458, 149);
    area->Anchor(Memo1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(FixedViewFont());
}

TTerm::TTerm(TTerminalSheet* sheet) : Sheet(sheet), Updates(std::make_unique<QObject>())
{
    for (auto& line : Lines)
        line.fill(' ');
}

void TTerm::AddChar(char c)
{
    std::lock_guard<std::mutex> lock(BufferLock);
    int col = Column + 1;
    int line = LineIndex;
    if (col > Columns) {
        col = 1;
        line = (LineIndex + 1) % LineCount;
    }
    Lines[line][col - 1] = c;
    Column = col;
    LineIndex = line;
    Changed = true;
    if (!UpdateDue.load(std::memory_order_relaxed) && !UpdateDue.exchange(true))
        QMetaObject::invokeMethod(Updates.get(), [this] { PlanUpdate(); }, Qt::QueuedConnection);
}

void TTerm::PlanUpdate()
{
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(steady_clock::now() - LastUpdate).count();
    const int wait = since >= UpdateIntervalMs ? 0 : UpdateIntervalMs - static_cast<int>(since);
    QTimer::singleShot(wait, Updates.get(), [this] { RunPlannedUpdate(); });
}

void TTerm::RunPlannedUpdate()
{
    // Cleared before the copy: a character written after it asks again.
    UpdateDue = false;
    LastUpdate = std::chrono::steady_clock::now();
    if (Active)
        UpdateView();
}

void TTerm::UpdateView()
{
    int lastLine;
    int lastColumn;
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        if (!Changed)
            return;
        Changed = false;
        lastLine = LineIndex;
        lastColumn = Column;
        std::memcpy(Snapshot.data(), Lines.data(), sizeof(Lines[0]) * (lastLine + 1));
    }
    // Lines before the current one are full: the reader moves on only after 80 characters.
    QString text;
    text.reserve(lastLine * (Columns + 1) + lastColumn);
    for (int i = 0; i < lastLine; ++i) {
        text += QString::fromLatin1(Snapshot[i].data(), Columns);
        text += QLatin1Char('\n');
    }
    text += QString::fromLatin1(Snapshot[lastLine].data(), lastColumn);
    Sheet->Memo1->setPlainText(text);
    Sheet->Memo1->verticalScrollBar()->setValue(Sheet->Memo1->verticalScrollBar()->maximum());
}

void TTerm::Clear()
{
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        LineIndex = 0;
        Column = 0;
        for (auto& line : Lines)
            line.fill(' ');
    }
    // An empty document is one empty line.
    Sheet->Memo1->clear();
}

uint32_t TTerm::StatusColor() const
{
    return ViewStatusColor(Active.load());
}

void TTerm::UpdateStatusFrame()
{
    if (ShowStatusColor)
        ShowStatusColor(StatusColor());
}

int TTerm::LineIndexNow()
{
    std::lock_guard<std::mutex> lock(BufferLock);
    return LineIndex;
}

int TTerm::ColumnNow()
{
    std::lock_guard<std::mutex> lock(BufferLock);
    return Column;
}

bool TTerm::ChangedNow()
{
    std::lock_guard<std::mutex> lock(BufferLock);
    return Changed;
}

void ConnectTerminalInput(TTerm& term)
{
    TIxPort::TerminalAddChar = [&term](char c) { term.AddChar(c); };
}
