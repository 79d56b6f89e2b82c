/*
 * Carries texts from the decoder's thread into a read-only text view. AddText filters a text,
 * copies it into the Pending queue and posts at most one queued call; ShowPending then runs on the
 * GUI thread, takes the whole queue and lets ShowText split the payloads into calls of
 * AppendToLastLine and NewLine. PendingLock covers the queue and its two counters of state, not
 * the document, which belongs to the GUI thread.
 */
#include "views/uConsoleSheet.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <string>
#include <utility>

#include "protocol/uTerminal.h"
#include "views/uViewLook.h"
#include "widgets/uAnchorArea.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

TCons* Cons = nullptr;
TConsoleSheet* ConsoleSheet = nullptr;

TConsoleSheet::TConsoleSheet(QWidget* parent) : QWidget(parent)
{
    SetBackground(this, 0x00E9DCD1);
    auto* area = new TAnchorArea(QSize(320, 240));
    SetBackground(area, 0x00E9DCD1);
    ScrollBox1 = TAnchorArea::MakeScrollBox(this, area);

    Shape1 = new TShape(area);
    Shape1->SetBrushColor(0x006C6C6C);
    Shape1->SetPenColor(0x006C6C6C);
    Shape1->setGeometry(16, 16, 288, 208);
    area->Anchor(Shape1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    Memo1 = new QPlainTextEdit(area);
    Memo1->setGeometry(24, 24, 280, 192);
    area->Anchor(Memo1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setFont(FixedViewFont());
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, ColorToQColor(0x00474747));
    palette.setColor(QPalette::Text, ColorToQColor(0x00ECFFFF));
    Memo1->setPalette(palette);
    Memo1->setPlainText(QStringLiteral("Konsole"));
}

TCons::TCons(TConsoleSheet* sheet) : Sheet(sheet), Receiver(new QObject(sheet->Memo1)) {}

TCons::~TCons()
{
    // The queued calls capture this, so deleting their receiver removes those still pending. If
    // the view went first, it took the receiver along, and the null pointer makes this a no-op.
    delete Receiver.data();
}

void TCons::AddText(std::string_view text)
{
    if (!Active.load())
        return;
    if (text.empty())
        return;
    const char kind = text.front();
    if (kind != 'F' && kind != 'S' && kind != 'f' && kind != 's')
        return;
    // The decoder pays a copy; the GUI thread's event queue holds one wake-up at most.
    bool wake = false;
    {
        std::lock_guard guard(PendingLock);
        if (Pending.size() >= MaxPending) {
            Pending.pop_front();
            ++LeftOut;
        }
        Pending.emplace_back(text);
        // Only a text that finds no wake-up on its way posts one. ShowPending resets the flag in
        // the same locked step that empties the queue, so a later text posts anew and is not left
        // waiting.
        wake = !WakePosted;
        WakePosted = true;
    }
    if (wake)
        QMetaObject::invokeMethod(Receiver, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void TCons::ShowPending()
{
    std::deque<std::string> texts;
    size_t leftOut = 0;
    {
        std::lock_guard guard(PendingLock);
        texts.swap(Pending);
        leftOut = std::exchange(LeftOut, 0);
        WakePosted = false;
    }
    if (leftOut > 0) {
        if (!Sheet->Memo1->document()->lastBlock().text().isEmpty())
            NewLine();
        AppendToLastLine(QStringLiteral("[%1 Texte ausgelassen]").arg(leftOut));
        NewLine();
    }
    for (const std::string& text : texts)
        ShowText(text);
}

void TCons::ShowText(std::string_view text)
{
    // end can lie before first: in CR LF CR the second CR looks back at an LF already consumed,
    // and nothing is written. Cuts fall on ASCII bytes, so no UTF-8 character is split.
    const auto part = [&](size_t first, size_t end) {
        if (end > first)
            AppendToLastLine(QString::fromUtf8(text.data() + first, qsizetype(end - first)));
    };
    const size_t n = text.size();
    size_t b = 1; // the payload starts after the type letter
    while (b < n) {
        // The backslash-n pair is looked for in the whole rest first, so a CR or LF standing
        // before one is no break: it goes into the part and shows as a blank. "SEins\nZwei" writes
        // Eins, starts a line and writes Zwei.
        const size_t s = text.find("\\n", b);
        if (s != std::string_view::npos) {
            part(b, s);
            NewLine();
            b = s + 2;
            continue;
        }
        const size_t p = text.find('\r', b);
        if (p != std::string_view::npos) {
            // LF CR and CR LF count as one line break each, like a lone CR.
            if (p > 0 && text[p - 1] == '\n') {
                part(b, p - 1);
                b = p + 1;
            } else if (p + 1 < n && text[p + 1] == '\n') {
                part(b, p);
                b = p + 2;
            } else {
                part(b, p);
                b = p + 1;
            }
            NewLine();
            continue;
        }
        const size_t f = text.find('\n', b);
        if (f != std::string_view::npos) {
            part(b, f);
            NewLine();
            b = f + 1;
            continue;
        }
        part(b, n);
        break;
    }
}

void TCons::AppendToLastLine(const QString& text)
{
    if (text.isEmpty())
        return;
    // A line of the view cannot hold a line break: control characters show as blanks.
    QString line = text;
    for (QChar& c : line)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    QTextCursor cursor(Sheet->Memo1->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line);
    cursor.endEditBlock();
    Sheet->Memo1->verticalScrollBar()->setValue(Sheet->Memo1->verticalScrollBar()->maximum());
}

void TCons::NewLine()
{
    QTextDocument* document = Sheet->Memo1->document();
    // Counted before the insert: at 201 lines the new one makes 202, and removing the first brings
    // it back to 201.
    const int before = document->blockCount();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    if (before >= MaxLines) {
        cursor.movePosition(QTextCursor::Start);
        // The selection reaches to the start of the second line, so the first line's break goes
        // too; otherwise an empty line would stay.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    Sheet->Memo1->verticalScrollBar()->setValue(Sheet->Memo1->verticalScrollBar()->maximum());
}

void TCons::Clear()
{
    // An empty document is one empty line, which AppendToLastLine extends.
    Sheet->Memo1->clear();
}

uint32_t TCons::StatusColor() const
{
    return ViewStatusColor(Active.load());
}

void TCons::UpdateStatusFrame()
{
    if (ShowStatusColor)
        ShowStatusColor(StatusColor());
}

void ConnectConsoleInput(TTerminal& terminal, TCons& console)
{
    // The lambda keeps a reference, so the console must outlive its use by the terminal.
    terminal.ConsoleInput = [&console](std::string_view text) { console.AddText(text); };
}
