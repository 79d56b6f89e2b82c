#pragma once
// TIxRecorder: what the recording instruments (the file recorder, the table recorder) share. A
// silver box with two lines, the caption and the file; the file named by "Dateiname" (a plain
// name lies in the project folder); recording while connected, appending after a reconnect
// with the recording time going on without the disconnected periods, and starting the file
// anew on the first connect and after "Werte löschen"; one file, one recorder; the hand-over of
// the values from the reader threads to the recorder's own writing thread (TRecordWriter),
// which writes them in batches while the window goes on; and the failures shown on the
// instrument and in the program's failure list. The values waiting for a writer count in
// TValueBacklog, which holds the stream interfaces back when the disk is slower than the
// device. The kinds decide what a value is queued as and how the lines read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instruments/uIxFramed.h"
#include "instruments/uRecordFile.h"
#include "instruments/uRecordWriter.h"

class QLabel;

class TIxRecorder : public TIxFramed {
    Q_OBJECT
public:
    // 100 x 40 pixels, "record.dat", hidden on the run sheet, refreshed and streaming.
    explicit TIxRecorder(QWidget* owner);
    ~TIxRecorder() override;

    // Its frame is a one-pixel silver line on silver; red while it does not record.
    QLabel* CaptionLabel = nullptr;
    QLabel* FileLabel = nullptr;
    std::string RecFileName = "record.dat";
    bool AppendNext = false;
    int64_t PausedTime = 0; // recording time reached when the file was last closed, ms
    int64_t StartTick = 0;  // Now() at which recording time 0 lies; under the decoder lock

    // Copy step: nothing; the writer takes the queued values itself.
    void TakeSnapshot() override {}
    // Show step, GUI thread: wakes the writer (the readers wake it too).
    void ShowSnapshot() override;
    // "Werte löschen": the next recording starts the file anew.
    void ResetValue() override;
    // Opens the file (new or appended to), starts the writer and lets the readers queue values.
    void StreamStart() override;
    // Ends the writer, which writes what is left, and closes the file.
    void StreamStop() override;
    // The name, and "=" with the formula where the kind shows one.
    void UpdateCaption() override;
    void SourceChanged() override;

    // The file the next recording writes: a name with a folder part is used as it is, a plain
    // name (or "record.dat" for an empty one) lies in the project folder.
    std::string RecordingPath() const;
    bool IsRecording() const { return File.IsOpen(); }
    // Why the recorder does not record (its file could not be opened) or cannot write (a full
    // disk), empty while all goes well. Shown on its frame and in the program's failure list.
    // GUI thread.
    const std::string& GetFailureReason() const { return FailureReason; }

    // The millisecond counter recording time is measured with (CurrentTick); tests set their
    // own. Set while nothing records; read on the decoding thread and the GUI thread.
    static inline int64_t (*Clock)() = nullptr;

    // Lines that are not in the file yet: a write found no room (a full disk); while recording,
    // as the writer's last round left them. GUI thread.
    int64_t WaitingLines() const;
    // Every recorder writes what it holds at once; the result is the number of lines, of all
    // recorders together, that still wait for room. GUI thread, not holding the decoder lock.
    static int64_t WriteAllHeld();
    // For the end of the program, once the streams have stopped: the lines still waiting are
    // tried again, every pauseMs, until budgetMs have passed (someone may free the disk
    // meanwhile); what is left then is given up. One text per recorder that lost lines or
    // values, saying which and how many. GUI thread.
    static std::vector<std::string> WriteWaitingBeforeEnd(int64_t budgetMs, int64_t pauseMs = 50);

    // Accessors of the property rows and file entries. GUI thread.
    std::string GetRecFileName() const { return RecFileName; }
    void SetRecFileName(const std::string& name);

protected:
    // Clock, or CurrentTick when none is set. Any thread.
    static int64_t Now();
    // True while a file is open and takes values. Written by the GUI thread and read by the
    // decoding thread, both under the decoder lock.
    bool Recording = false;
    // The file, for the kinds' lines. GUI thread.
    TRecordFile File;

    // Decoding thread, under the decoder lock, while Recording: whether one more value may be
    // queued. A value refused (the backlog is full) is counted as lost.
    bool AdmitValue();
    // Decoding thread, under the decoder lock: a value admitted was queued; first tells that
    // it is the first since the writer last took (TSampleQueue::Push).
    void ValueQueued(bool first);
    // A kind's destructor ends the writer while the kind's parts still exist. GUI thread.
    void EndWriting();

    // The kind's parts. StreamStart has opened the file (appending, or started anew with the
    // recording time at 0): the lines a recording starts with go to File.Lines(). GUI thread.
    virtual void WriteStart(bool append) = 0;
    // Under the decoder lock, on the writer's thread while it runs (else the GUI thread): every
    // value the readers queued goes to the kind's list of taken values, behind what is there
    // already; never a part of a command's values. Returns how many values were taken.
    virtual int64_t TakeQueued() = 0;
    // The file open, same thread: the lines of the taken values go to File.Lines() while
    // File.HasRoom() (values without room are counted with File.CountLost); the list is emptied.
    virtual void WriteTaken() = 0;
    // Same thread: the taken values are forgotten (no file is open to take them).
    virtual void DropTaken() = 0;

    void LayoutContents() override { FitLabels(); }

private:
    // Writer thread: one round of taking and writing; true while lines wait for room.
    bool WriteRound();
    // Takes what the readers queued (under the decoder lock) and writes it, or drops it while no
    // file is open; the values leave the backlog. The writer's thread while it runs, else GUI.
    void TakeAndWrite();
    // GUI thread: shows the failure the writer's last round saw, while the writer runs.
    void ShowWriterFailure();
    void CloseOutFile();
    // What the end gives up: "Rekorder "NAME": PATH: cause, N Zeilen verloren"; empty when
    // nothing was lost.
    std::string EndLoss() const;
    // The other recorder that has the file at path open for recording, or null.
    const TIxRecorder* RecorderOfFile(const std::string& path) const;
    void FitLabels();
    // Keeps the reason, marks the frame (red outline and file line, the reason in the tooltip)
    // and reports it to the failure list; an empty reason clears all of that.
    void SetFailureReason(std::string reason);
    // After a write or close: the file's failure, or none.
    void ShowFileState(int writeError);

    std::string FailureReason; // GUI thread
    // Set on the GUI thread before Recording turns true and reset after it turned false, so the
    // readers may wake it while they deliver.
    std::unique_ptr<TRecordWriter> Writer;
    int64_t Held = 0;   // values taken from the readers and not yet written or dropped
    int WriteError = 0; // the errno of the last write, or 0
    std::atomic<int64_t> RefusedValues{0}; // refused by AdmitValue, not yet counted as lost
    std::atomic<int64_t> WaitingAtRound{0}; // File.WaitingLines() after the writer's last round
    std::string RoundFailure;  // writer thread: the failure its last round saw
    std::mutex PostedLock;
    std::string PostedFailure; // under PostedLock: the failure for ShowWriterFailure
};

// Every recorder of ElementList, in list order. GUI thread.
std::vector<TIxRecorder*> Recorders();

// The system's millisecond counter (monotonic).
int64_t CurrentTick();
