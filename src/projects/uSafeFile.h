#pragma once
// The project file on disk. Writing leaves the file either with the new content or exactly as
// it was, whatever fails on the way (a full disk, a size limit, a failing device); reading takes
// only a regular file of a bounded size, so that a device, a pipe or a huge file never holds up
// the program. GUI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

class QSaveFile;

// How a write ended.
enum class TFileWrite {
    Written,   // the file holds the new content
    NotOpened, // neither a temporary beside the file nor the file itself could be opened
    Unchanged, // the new content could not be written whole; the file is as it was (or absent)
    Damaged,   // written in place, failed, and the old content could not be put back
};

// How opening a file for reading ended.
enum class TFileRead {
    Opened,
    NotOpened, // missing, unreadable
    NotAFile,  // a folder, a device, a pipe, a socket
    TooLarge,  // longer than the limit given
};

// Writes one file whole or not at all. Open chooses the way: a fresh temporary beside the file
// that replaces it once complete (a symbolic link is followed: its target is replaced); or, when
// the folder refuses the temporary but the file itself may be written (a shared project in
// someone else's folder), the file itself, rewritten in place by WriteInPlace. A target that
// exists but is not a regular file is never opened: it would be replaced by one.
class TWholeFileWriter {
public:
    TWholeFileWriter();
    ~TWholeFileWriter(); // without Commit the file stays as it was
    TWholeFileWriter(const TWholeFileWriter&) = delete;
    TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

    bool Open(const std::string& path);
    // The file's content becomes bytes; the writer is closed afterwards.
    TFileWrite Commit(std::string_view bytes);
    bool InPlace() const { return Fd >= 0; }

    // Stands for a folder that refuses the temporary: tests reach the in-place way with it also
    // as root, who may write into any folder. Unset in the program.
    static bool (*TemporaryRefused)();

private:
    std::unique_ptr<QSaveFile> Temporary;
    int Fd = -1;
};

using TPWrite = ssize_t (*)(int fd, const void* data, size_t size, off_t offset);

// Replaces the content of the open regular file fd by bytes, in place. The space for the new
// content is reserved before the first byte changes, so a full disk or a size limit leaves the
// file untouched; a write that fails anyway (a copy-on-write file system, a failing device) puts
// the old bytes back. write is the system's pwrite; tests hand in one that fails.
TFileWrite WriteInPlace(int fd, std::string_view bytes, TPWrite write = nullptr);

// Reads one regular file line by line, at most a limit of bytes in all. Opening never blocks
// (a pipe without a writer is refused as what it is); the file is read in blocks as the lines
// are asked for.
class TBoundedReader {
public:
    ~TBoundedReader();
    TFileRead Open(const std::string& path, int64_t maxSize);
    void Close();
    bool IsOpen() const { return Fd >= 0; }
    // The next line without its "\n", cut to maxLength bytes (the rest of a longer line is
    // dropped); false at the end of the file or of the limit.
    bool ReadLine(std::string& line, size_t maxLength);
    // The next bytes of the file are exactly prefix: they are passed over. Only at the start.
    void SkipPrefix(std::string_view prefix);

private:
    bool Fill(); // more bytes into the buffer; false at the end
    int Fd = -1;
    int64_t Left = 0; // bytes the limit still allows
    std::string Buffer;
    size_t Begin = 0;
};
