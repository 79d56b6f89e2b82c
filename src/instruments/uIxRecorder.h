#pragma once
// TIxRecorder: what the recording instruments (the file recorder, the table recorder) share. A
// silver box with two lines, the caption and the file; the file named by "Dateiname" (a plain
// name lies in the project folder); recording while connected, appending after a reconnect
// with the recording time going on without the disconnected periods, and starting the file
// anew on the first connect and after "Werte löschen"; one file, one recorder; the hand-over of
// the values from the reader threads to the GUI thread, which writes them in batches after the
// alive tick; and the failures shown on the instrument and in the program's failure list.
// The kinds decide what a value is queued as and how the lines read.
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uIxFramed.h"
#include "instruments/uRecordFile.h"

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

    // Copy step, GUI thread under the decoder lock: takes every queued value over for writing.
    void TakeSnapshot() override;
    // Show step, GUI thread: posts the writing of what was taken over, so the lines are written
    // just after the tick and a large batch never lengthens it. StreamStop writes at once.
    void ShowSnapshot() override;
    // "Werte löschen": the next recording starts the file anew.
    void ResetValue() override;
    // Opens the file (new or appended to) and lets the readers queue values.
    void StreamStart() override;
    // Writes what is left and closes the file.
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

    // Lines that are not in the file yet: a write found no room (a full disk). GUI thread.
    int64_t WaitingLines() const { return File.WaitingLines(); }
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

    // The kind's parts. StreamStart has opened the file (appending, or started anew with the
    // recording time at 0): the lines a recording starts with go to File.Lines(). GUI thread.
    virtual void WriteStart(bool append) = 0;
    // Under the decoder lock, GUI thread: every value the readers queued goes to the kind's
    // list of taken values, behind what is there already; never a part of a command's values.
    virtual void TakeQueued() = 0;
    // GUI thread, the file open: the lines of the taken values go to File.Lines() while
    // File.HasRoom() (values without room are counted with File.CountLost); the list is emptied.
    virtual void WriteTaken() = 0;
    // GUI thread: the taken values are forgotten (no file is open to take them).
    virtual void DropTaken() = 0;

    void LayoutContents() override { FitLabels(); }

private:
    void WritePending();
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

    bool WriteQueued = false; // GUI thread: a write of the taken values is posted
    std::string FailureReason; // GUI thread
};

// Every recorder of ElementList, in list order. GUI thread.
std::vector<TIxRecorder*> Recorders();

// The system's millisecond counter (monotonic).
int64_t CurrentTick();
