/*
 * Keeps received bytes in two fixed rings and shows one of them as text or hex. AddBytes fills
 * both under BufferLock and, if no update is due, queues PlanUpdate; a timer then starts
 * RunPlannedUpdate, which lets UpdateView copy the shown ring under the lock and build the text
 * outside it. The views have separate changed flags, so the hidden one still has its new bytes
 * pending when SetHex brings it up. The rings fill even while Active is off, but planned updates
 * then leave the views alone.
 */
#include "views/uTermSheet.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string>

#include "interfaces/uPorts.h"
#include "protocol/uCutters.h"
#include "protocol/uTerminal.h"
#include "views/uConsoleSheet.h"
#include "views/uViewLook.h"
#include "widgets/uAnchorArea.h"
#include "widgets/uWidgetLook.h"

TTerm* Term = nullptr;
TTerminalSheet* TerminalSheet = nullptr;

namespace {
// Shows the text with its last line in sight, as new bytes arrive at the end.
void ShowScrolledToEnd(QPlainTextEdit* view, const QString& text)
{
    view->setPlainText(text);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}
} // namespace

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

    HexView = new QPlainTextEdit(area);
    HexView->setGeometry(Memo1->geometry());
    area->Anchor(HexView, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    HexView->setReadOnly(true);
    HexView->setUndoRedoEnabled(false);
    HexView->setLineWrapMode(QPlainTextEdit::NoWrap);
    HexView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HexView->setFont(FixedViewFont());
    HexView->hide();
}

TTerm::TTerm(TTerminalSheet* sheet) : Sheet(sheet), Updates(std::make_unique<QObject>())
{
    for (auto& line : Lines)
        line.fill(' ');
}

void TTerm::AddBytes(std::string_view bytes)
{
    if (bytes.empty())
        return;
    std::lock_guard<std::mutex> lock(BufferLock);
    for (const char c : bytes) {
        int col = Column + 1;
        int line = LineIndex;
        if (col > Columns) {
            col = 1;
            line = (LineIndex + 1) % LineCount;
        }
        Lines[line][col - 1] = BlankControl(c);
        Column = col;
        LineIndex = line;
    }
    // Only the last HexRing bytes can still be shown.
    const size_t skipped = bytes.size() > HexRing ? bytes.size() - HexRing : 0;
    // Skipped bytes still count, so the kept ones land at their own offsets: with a ring of 1600,
    // a first block of 2000 skips 400 and stores the rest from slot 400 on.
    Received += skipped;
    for (const char c : bytes.substr(skipped))
        HexBytes[Received++ % HexRing] = c;
    Changed = true;
    HexChanged = true;
    // The plain load spares the exchange while an update is due; the exchange lets a single caller
    // win, so a burst queues one call.
    if (!UpdateDue.load(std::memory_order_relaxed) && !UpdateDue.exchange(true))
        QMetaObject::invokeMethod(Updates.get(), [this] { PlanUpdate(); }, Qt::QueuedConnection);
}

void TTerm::PlanUpdate()
{
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(steady_clock::now() - LastUpdate).count();
    // With 15 ms gone since the last update the timer waits 25; after 40 or more it waits 0.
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
    if (HexShown)
        UpdateHexView();
    else
        UpdateTextView();
}

void TTerm::SetHex(bool on)
{
    HexShown = on;
    Sheet->HexView->setVisible(on);
    Sheet->Memo1->setVisible(!on);
    if (Active)
        UpdateView();
}

void TTerm::UpdateTextView()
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
    ShowScrolledToEnd(Sheet->Memo1, text);
}

void TTerm::UpdateHexView()
{
    uint64_t received;
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        if (!HexChanged)
            return;
        HexChanged = false;
        received = Received;
        HexSnapshot = HexBytes;
    }
    constexpr uint64_t rowBytes = uHexText::RowBytes;
    const uint64_t rows = (received + rowBytes - 1) / rowBytes;
    // With 16 bytes a row, 1650 bytes make 104 rows, the last holding 2 bytes. Rows 4 to 103 are
    // shown; row 3 is left out because row 103 has begun to overwrite its slots.
    const uint64_t firstRow = rows > HexRowCount ? rows - HexRowCount : 0;
    std::string text;
    text.reserve(HexRowCount * (uHexText::RowLength + 1));
    for (uint64_t row = firstRow; row < rows; ++row) {
        const uint64_t offset = row * rowBytes;
        const size_t length = static_cast<size_t>(std::min(rowBytes, received - offset));
        if (row > firstRow)
            text += '\n';
        text += uHexText::HexRow(offset, std::string_view(&HexSnapshot[offset % HexRing], length));
    }
    ShowScrolledToEnd(Sheet->HexView, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TTerm::Clear()
{
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        LineIndex = 0;
        Column = 0;
        for (auto& line : Lines)
            line.fill(' ');
        // The bytes in the hex ring may stay, as Received bounds what is read from it.
        Received = 0;
        HexChanged = false;
    }
    // An empty document is one empty line.
    Sheet->Memo1->clear();
    // Bytes arriving once the lock is free stay in the rings; their update cannot run before this
    // call returns, and while Active is set it then shows them.
    Sheet->HexView->clear();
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

uint64_t TTerm::ReceivedNow()
{
    std::lock_guard<std::mutex> lock(BufferLock);
    return Received;
}

void ConnectTerminalInput(TTerm& term)
{
    TIxPort::TerminalAddBytes = [&term](std::string_view bytes) { term.AddBytes(bytes); };
}
