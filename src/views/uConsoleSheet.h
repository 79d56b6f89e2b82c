#pragma once
// The console: whatever the device sends on channel 0, number or text, is written into a
// text view. Texts extend the last line; the two characters "\n" (backslash, n) start a new
// one. TCons is the model that takes the texts from the decoder; TConsoleSheet is its sheet.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QScrollArea;
class TShape;
class TTerminal;

// The console sheet: a dark text view on a grey frame, both following the sheet's size.
class TConsoleSheet : public QWidget {
public:
    explicit TConsoleSheet(QWidget* parent = nullptr);

    QScrollArea* ScrollBox1 = nullptr;
    TShape* Shape1 = nullptr;          // the frame around the view, $6C6C6C
    QPlainTextEdit* Memo1 = nullptr;   // read-only, at most MaxLines lines
};

class TCons {
public:
    // The console writes into the sheet's Memo1. GUI thread.
    explicit TCons(TConsoleSheet* sheet);
    ~TCons();
    TCons(const TCons&) = delete;
    TCons& operator=(const TCons&) = delete;

    // The console takes texts only while this is set ("Konsole aktiv"); read on any thread.
    std::atomic<bool> Active{false};

    // Paints the console page's status frame in the given 0x00BBGGRR colour; set by the
    // main window, which owns the frame. GUI thread.
    std::function<void(uint32_t)> ShowStatusColor;

    // One command of channel 0 as type letter plus payload ("F12,3", "SEins\n"). Any thread
    // (the decoder's, under the decoder lock, or the GUI thread): checks Active here and hands
    // the text to the GUI thread, which shows the texts in the order they arrived. At most
    // MaxPending texts wait for the GUI thread, with one wake-up posted for all of them; a
    // flood beyond drops the oldest, and the view then says how many were left out.
    void AddText(std::string_view text);

    // GUI thread.
    void AppendToLastLine(const QString& text);
    void NewLine();
    void Clear();
    void UpdateStatusFrame();
    // The status frame colour: green while active and connected, yellow while active,
    // grey while off.
    uint32_t StatusColor() const;

    // The view keeps this many lines at most.
    static constexpr int MaxLines = 201;
    // Texts that wait for the GUI thread at most.
    static constexpr size_t MaxPending = 1000;

private:
    // GUI thread: shows every waiting text, after a line on the texts left out.
    void ShowPending();
    // GUI thread: splits the payload at "\n", CR and LF and writes the parts.
    void ShowText(std::string_view text);

    std::mutex PendingLock;
    std::deque<std::string> Pending; // under PendingLock: texts in the order they arrived
    size_t LeftOut = 0;              // under PendingLock: dropped since the last ShowPending
    bool WakePosted = false;         // under PendingLock: a ShowPending is on its way

    TConsoleSheet* Sheet;
    // Receives the texts on the GUI thread; a child of the view, so that texts still on their
    // way are dropped when either the console or its view goes.
    QPointer<QObject> Receiver;
};

// Lets the channel table hand channel 0 to the console. GUI thread, before connecting.
void ConnectConsoleInput(TTerminal& terminal, TCons& console);

// The program's console and its sheet, created by the start-up routine.
extern TCons* Cons;
extern TConsoleSheet* ConsoleSheet;
