#pragma once
// The file recorder: writes every number its formula produces to a text file, one line per
// value, optionally numbered and time-stamped, plain or in spreadsheet layout. It records while
// the interfaces are connected; on the run sheet it is hidden (TIxRecorder).
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uIxRecorder.h"
#include "instruments/uSampleQueue.h"

class TFLSet;

class TIxFileRec : public TIxRecorder {
    Q_OBJECT
public:
    explicit TIxFileRec(QWidget* owner);
    ~TIxFileRec() override { EndWriting(); }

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

    int64_t LineNumber = 0;
    bool CsvFormat = false;
    bool Numbering = true;
    bool TimeStamp = false;

    // Decoding thread, under the decoder lock: stores the value and queues a sample while the
    // file is open; with no open file the value has no destination and is not queued.
    void SetValue(double value) override;

    // Accessors of the property rows and file entries. GUI thread.
    bool GetCsvFormat() const { return CsvFormat; }
    void SetCsvFormat(bool csv) { CsvFormat = csv; }
    bool GetNumbering() const { return Numbering; }
    void SetNumbering(bool numbering) { Numbering = numbering; }
    bool GetTimeStamp() const { return TimeStamp; }
    void SetTimeStamp(bool timeStamp) { TimeStamp = timeStamp; }

protected:
    void WriteStart(bool append) override;
    int64_t TakeQueued() override;
    void WriteTaken() override;
    void DropTaken() override { Pending.clear(); }
    // The line of one value, appended to File.Lines().
    virtual void WriteSample(const TSample& sample);

private:

    TSampleQueue<TSample> Queue;  // filled by the reader thread
    std::vector<TSample> Pending; // writer thread: taken over, not yet written
};
