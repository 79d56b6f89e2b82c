#pragma once
// The terminal: the raw characters received on the first interface, commands and everything
// between them, in a fixed-width view of 80 columns. The reader thread writes into the ring
// of TTerm and lets the GUI thread know; the GUI thread copies the ring into the sheet's view,
// at most 25 times a second however fast characters arrive.
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QPlainTextEdit;
class QScrollArea;

// The terminal sheet: one read-only fixed-width view following the sheet's size.
class TTerminalSheet : public QWidget {
public:
    explicit TTerminalSheet(QWidget* parent = nullptr);

    QScrollArea* ScrollBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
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

    // Reader thread: writes one received character into the ring, starting the next line
    // after 80 characters, and asks the GUI thread for a view update unless one is due. Never
    // allocates and holds the buffer lock only for the write.
    void AddChar(char c);

    // GUI thread: when characters arrived, shows the lines from the first to the current one.
    void UpdateView();
    // Any thread: an update asked for by AddChar has not run yet.
    bool UpdatePending() const { return UpdateDue.load(); }
    static constexpr int UpdateIntervalMs = 40; // at most 25 view updates a second
    // GUI thread: empties ring and view.
    void Clear();
    // GUI thread.
    void UpdateStatusFrame();
    uint32_t StatusColor() const;

    // The ring's state; any thread.
    int LineIndexNow();
    int ColumnNow();
    bool ChangedNow();

private:
    // GUI thread: runs the asked-for update once UpdateIntervalMs have passed since the last.
    void PlanUpdate();
    void RunPlannedUpdate();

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
    bool Changed = false;

    // GUI thread only: the copy the view is built from, outside the lock.
    std::array<std::array<char, Columns>, LineCount> Snapshot{};
};

// Lets the interfaces' readers feed Term. GUI thread, before connecting.
void ConnectTerminalInput(TTerm& term);

// The program's terminal and its sheet, created by the start-up routine.
extern TTerm* Term;
extern TTerminalSheet* TerminalSheet;
