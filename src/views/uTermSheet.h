#pragma once
// The terminal: the raw bytes received on the first interface, commands and everything
// between them, either as text in a fixed-width view of 80 columns (control characters shown
// as blanks) or as hex rows of 16 bytes. The reader thread writes into the rings of TTerm and
// lets the GUI thread know; the GUI thread copies the shown ring into its view, at most 25
// times a second however fast bytes arrive.
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "common/uHexText.h"

class QPlainTextEdit;
class QScrollArea;

// The terminal sheet: two read-only fixed-width views in the same place following the sheet's
// size, the text view Memo1 and the hex view HexView; one of them is shown.
class TTerminalSheet : public QWidget {
public:
    explicit TTerminalSheet(QWidget* parent = nullptr);

    QScrollArea* ScrollBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // Rows are never wrapped: a view too narrow for a whole row scrolls sideways.
    QPlainTextEdit* HexView = nullptr;
};

class TTerm {
public:
    static constexpr int LineCount = 100;
    static constexpr int Columns = 80;

    // The terminal writes into the sheet's Memo1. GUI thread.
    explicit TTerm(TTerminalSheet* sheet);

    // "Terminal aktiv"; read on any thread.
    std::atomic<bool> Active{false};

    // Paints the terminal page's status frame in the given 0x00BBGGRR colour; set by the main
    // window, which owns the frame. GUI thread.
    std::function<void(uint32_t)> ShowStatusColor;

    // Reader thread: writes a block of received bytes into both rings and asks the GUI thread
    // for a view update unless one is due. The text ring takes each byte below 32 as a blank
    // and starts the next line after 80 characters; the hex ring keeps the bytes as they are.
    // Never allocates and holds the buffer lock only for the writes.
    void AddBytes(std::string_view bytes);
    void AddChar(char c) { AddBytes(std::string_view(&c, 1)); }

    // GUI thread: when bytes arrived since the shown view was last built, builds it anew: the
    // text view shows the lines from the first to the current one, the hex view the last
    // HexRowCount rows.
    void UpdateView();
    // GUI thread: shows the hex view (true) or the text view, built from what has arrived.
    void SetHex(bool on);
    bool Hex() const { return HexShown; }
    static constexpr int HexRowCount = 100;
    // Any thread: an update asked for by AddChar has not run yet.
    bool UpdatePending() const { return UpdateDue.load(); }
    static constexpr int UpdateIntervalMs = 40; // at most 25 view updates a second
    // GUI thread: empties ring and view.
    void Clear();
    // GUI thread.
    void UpdateStatusFrame();
    uint32_t StatusColor() const;

    // The rings' state; any thread.
    int LineIndexNow();
    int ColumnNow();
    bool ChangedNow();
    uint64_t ReceivedNow(); // bytes since the last Clear

private:
    // GUI thread: runs the asked-for update once UpdateIntervalMs have passed since the last.
    void PlanUpdate();
    void RunPlannedUpdate();
    void UpdateTextView();
    void UpdateHexView();

    TTerminalSheet* Sheet;
    // The target of the readers' queued calls; deleting it with the terminal drops those
    // still pending.
    std::unique_ptr<QObject> Updates;
    std::atomic<bool> UpdateDue{false};
    std::chrono::steady_clock::time_point LastUpdate; // GUI thread

    // The ring, shared between the reader and the GUI thread under BufferLock.
    std::mutex BufferLock;
    std::array<std::array<char, Columns>, LineCount> Lines{};
    int LineIndex = 0; // the line being written, 0..99
    int Column = 0;    // characters in the line being written, 0..80
    bool Changed = false; // for the text view
    // The last HexRowCount rows of bytes: the byte at offset n (counted from Clear) stands at
    // n % HexRing while it is kept, so every row lies whole and in order in the ring.
    static constexpr size_t HexRing = HexRowCount * uHexText::RowBytes;
    std::array<char, HexRing> HexBytes{};
    uint64_t Received = 0;
    bool HexChanged = false;

    // GUI thread only: the copies the views are built from, outside the lock.
    std::array<std::array<char, Columns>, LineCount> Snapshot{};
    std::array<char, HexRing> HexSnapshot{};
    bool HexShown = false;
};

// Lets the interfaces' readers feed Term. GUI thread, before connecting.
void ConnectTerminalInput(TTerm& term);

// The program's terminal and its sheet, created by the start-up routine.
extern TTerm* Term;
extern TTerminalSheet* TerminalSheet;
