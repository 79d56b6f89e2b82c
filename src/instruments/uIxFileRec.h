#pragma once
// The file recorder: writes every number its formula produces to a text file, one line per
// value, optionally numbered and time-stamped, plain or in spreadsheet layout. It records while
// the interfaces are connected; on the run sheet it is hidden.
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <vector>

#include "instruments/uIxFramed.h"

class QLabel;
class TFLSet;

class TIxFileRec : public TIxFramed {
    Q_OBJECT
public:
    explicit TIxFileRec(QWidget* owner);
    ~TIxFileRec() override;

    static constexpr int KindCode = 10;
    // A new recorder on InstrumentSheet, shown. GUI thread.
    static TIxFileRec* CreateOnSheet() { return NewOnSheet<TIxFileRec>(); }
    // The property rows and the entries of the project-file section, built once at start-up
    // (uIxFileRecListing, uIxFileRecFileSet); the section itself is declared by the kind list.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    // One recorded value: milliseconds of recording time (without the disconnected periods)
    // and the value.
    struct TSample {
        int64_t Time;
        double Value;
    };

    // Its frame is a one-pixel silver line on silver; red while it does not record.
    QLabel* CaptionLabel = nullptr;
    QLabel* FileLabel = nullptr;
    std::string RecFileName = "record.dat";
    bool AppendNext = false;
    int64_t LineNumber = 0;
    int64_t PausedTime = 0;
    int64_t StartTick = 0;
    bool CsvFormat = false;
    bool Numbering = true;
    bool TimeStamp = false;

    // Decoding thread, under the decoder lock: stores the value and queues a sample while the
    // file is open; with no open file the value has no destination and is not queued.
    void SetValue(double value) override;
    // Copy step, GUI thread under the decoder lock: the buffer switch, which takes every
    // queued sample over for writing (the decoder lock keeps it apart from SetValue).
    void TakeSnapshot() override;
    // Show step, GUI thread: posts the writing of what was taken over, so the lines are written
    // just after the tick and a large batch never lengthens it. StreamStop writes at once.
    void ShowSnapshot() override;
    void ResetValue() override;
    void StreamStart() override;
    void StreamStop() override;
    void UpdateCaption() override;
    void SourceChanged() override;

    // The file the next recording writes: a name with a folder part is used as it is, a plain
    // name (or "record.dat" for an empty one) lies in the project folder.
    std::string RecordingPath() const;
    bool IsRecording() const { return OutFd >= 0; }
    // Why the recorder does not record (its file could not be opened) or cannot write (a full
    // disk), empty while all goes well. Shown on its frame and in the program's failure list.
    // GUI thread.
    const std::string& GetFailureReason() const { return FailureReason; }

    // The millisecond counter recording time is measured with (CurrentTick); tests set their
    // own. Set while nothing records; read on the decoding thread and the GUI thread.
    static inline int64_t (*Clock)() = nullptr;
    // The system's write(2), through which every line reaches the file; tests set their own to
    // make the disk full. Set while nothing records; GUI thread.
    static inline ssize_t (*WriteFile)(int fd, const void* data, size_t size) = nullptr;
    // The system's close(2), which ends every recording; tests set their own to make it fail as
    // a network file system can. Set while nothing records; GUI thread.
    static inline int (*CloseFile)(int fd) = nullptr;

    // Lines that are not in the file yet: a write found no room (a full disk). GUI thread.
    int64_t WaitingLines() const;
    // Every recorder writes what it holds at once; the result is the number of lines, of all
    // recorders together, that still wait for room. GUI thread.
    static int64_t WriteAllHeld();
    // For the end of the program, once the streams have stopped: the lines still waiting are
    // tried again, every pauseMs, until budgetMs have passed (someone may free the disk
    // meanwhile); what is left then is given up. One text per recorder that lost lines or
    // values, saying which and how many. GUI thread.
    static std::vector<std::string> WriteWaitingBeforeEnd(int64_t budgetMs, int64_t pauseMs = 50);

    // Lines that could not be written are kept for the next try up to this many bytes (about a
    // million values); values beyond it are lost and counted. Tests set less; GUI thread.
    static inline size_t MaxUnwritten = 16u << 20;

    // Accessors of the property rows and file entries. GUI thread.
    std::string GetRecFileName() const { return RecFileName; }
    void SetRecFileName(const std::string& name);
    bool GetCsvFormat() const { return CsvFormat; }
    void SetCsvFormat(bool csv) { CsvFormat = csv; }
    bool GetNumbering() const { return Numbering; }
    void SetNumbering(bool numbering) { Numbering = numbering; }
    bool GetTimeStamp() const { return TimeStamp; }
    void SetTimeStamp(bool timeStamp) { TimeStamp = timeStamp; }

protected:
    void LayoutContents() override { FitLabels(); }

private:
    // The reader thread fills Filling; the copy step swaps it with the drained Pending under
    // BufferLock, and Pending is written afterwards, outside both locks. Both grow as needed,
    // so no value that reaches an open file is lost, and in steady state neither allocates.
    std::mutex BufferLock;
    std::vector<TSample> Filling; // under BufferLock
    bool Recording = false;       // under BufferLock: a file is open and takes samples
    std::vector<TSample> Pending; // GUI thread: taken over, not yet written
    bool WriteQueued = false;     // GUI thread: a write of Pending is posted

    int OutFd = -1;               // GUI thread: the open recording file
    std::string OutPath;          // GUI thread: its path, for the failure reasons
    std::string LineText;         // GUI thread: reused line buffer
    // GUI thread: whole lines, in order, not yet in the file (a full disk, or just formatted).
    std::string Unwritten;
    int64_t LostValues = 0;       // GUI thread: values dropped since the start, Unwritten being full
    int CloseError = 0;           // GUI thread: errno of a failed close since the start, or 0
    std::string WriteError;       // GUI thread: why the last write or reopening failed, or empty

    // Clock, or CurrentTick when none is set. Any thread.
    static int64_t Now();
    // GUI thread.
    void TakeFilled();
    void WritePending();
    void WriteLine(const std::string& line);
    void WriteSample(const TSample& sample);
    // Writes Unwritten to the file. What the file did not take is kept; a line cut by a failed
    // or short write is taken out of the file again, so it holds whole lines only.
    void FlushUnwritten();
    // Closes OutFd; a failed close is kept as the recorder's failure.
    void CloseOutFile();
    // One more try for the waiting lines at the program's end (the file is opened again when the
    // recording has stopped); true when none waits any longer.
    bool TryWriteWaiting();
    // What the end gives up: "Rekorder "NAME": PATH: cause, N Zeilen verloren"; empty when
    // nothing was lost.
    std::string EndLoss() const;
    // The other recorder that has the file at path open for recording, or null.
    const TIxFileRec* RecorderOfFile(const std::string& path) const;
    // The reason the user reads while lines wait or values were lost; empty when neither.
    std::string WriteFailure(int error) const;
    void FitLabels();
    // Keeps the reason, marks the frame (red outline and file line, the reason in the tooltip)
    // and reports it to the failure list; an empty reason clears all of that.
    void SetFailureReason(std::string reason);

    std::string FailureReason; // GUI thread
};

// The system's millisecond counter (monotonic).
int64_t CurrentTick();
