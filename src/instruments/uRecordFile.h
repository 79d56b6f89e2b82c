#pragma once
// TRecordFile: the file a recorder writes its lines to, with the guarantees every recording
// keeps. Only a regular file is opened, and never waited for; a file started anew must be
// empty or an earlier recording. Lines are collected in memory and written in one go; a disk
// that takes only part of them (full, or at the size limit) leaves whole lines in the file and
// the rest waiting for the next write, up to MaxUnwritten bytes, beyond which values are
// counted as lost. What went wrong is kept for the recorder to show. The recorder's writer
// thread while it records, the GUI thread otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct stat;

class TRecordFile {
public:
    TRecordFile() = default;
    ~TRecordFile();
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // The system's write(2), through which every line reaches a file; tests set their own to
    // make the disk full. Set while nothing records.
    static inline ssize_t (*WriteFile)(int fd, const void* data, size_t size) = nullptr;
    // The system's close(2), which ends every recording; tests set their own to make it fail as
    // a network file system can. Set while nothing records.
    static inline int (*CloseFile)(int fd) = nullptr;
    // Lines that could not be written are kept for the next try up to this many bytes (about a
    // million values); values beyond it are lost and counted. Tests set less.
    static inline size_t MaxUnwritten = 16u << 20;
    // A buffer of lines grown beyond this for a burst is given back once it is written.
    static constexpr size_t BurstBytes = 1u << 20;

    // Opens the file at path for appending, or to start it anew (emptied). False, with the
    // reason in why, when it is no regular file, cannot be opened, or is to be started anew
    // while it holds something other than a recording.
    bool Open(const std::string& path, bool append, std::string& why);
    bool IsOpen() const { return Fd >= 0; }
    // True while open on the file described by info (the same file under any name).
    bool Holds(const struct stat& info) const;
    // The path of the last opening, for the reasons.
    const std::string& Path() const { return OutPath; }

    // Forgets the lines still waiting and the losses: when the file starts anew (they belonged
    // to the old one), or once they were given up at the end and told.
    void Forget();
    // Room for the lines of one more value; without it the value is lost (CountLost).
    bool HasRoom() const { return Unwritten.size() < MaxUnwritten; }
    void CountLost(int64_t values) { LostValues += values; }
    // The lines not in the file yet, each with its line end: a recorder appends its new lines
    // here, whole, and Flush writes them.
    std::string& Lines() { return Unwritten; }
    int64_t WaitingLines() const;

    // Writes the waiting lines; what the file does not take waits, and a line cut by the write
    // is taken out of the file again. The errno of a failed write, or 0.
    int Flush();
    // Closes the file; false when the close failed, which is kept (lines written before may
    // be missing).
    bool Close();
    // One more try for the waiting lines at the program's end: the file is opened again for
    // appending when the recording has stopped. True when none waits any longer.
    bool TryWriteWaiting();

    // While lines wait or values were lost: "PATH: cause, N Zeilen warten; M Werte verloren;
    // Fehler beim Schließen: cause" with the parts that apply (error: the errno of the last
    // write, or 0); empty while all is well.
    std::string Failure(int error) const;
    // What the end gives up: "PATH: cause, N Zeilen verloren; M Werte verloren; ..."; empty
    // when nothing was lost.
    std::string EndLoss() const;

private:
    int Fd = -1;
    std::string OutPath;
    std::string Unwritten;   // whole lines, in order, not yet in the file
    int64_t LostValues = 0;  // values dropped since the start, Unwritten being full
    int CloseError = 0;      // errno of a failed close since the start, or 0
    std::string WriteError;  // why the last write or reopening failed, or empty
};

