#include "projects/uSafeFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool (*TWholeFileWriter::TemporaryRefused)() = nullptr;

namespace {

// How much the reader takes from the file at a time.
constexpr size_t ReadBlock = 64 * 1024;

bool IsRegularFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether something other than a regular file stands at path (a link is followed). A missing
// file is not.
bool IsSomethingElse(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool WriteAll(int fd, std::string_view bytes, TPWrite write)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Truncate(int fd, off_t length)
{
    int result = 0;
    do {
        result = ::ftruncate(fd, length);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Makes sure the blocks for the first length bytes exist, so that writing them cannot run out
// of space. A failure leaves the file's content and length as they were.
bool Reserve(int fd, off_t oldLength, off_t length)
{
    if (length == 0)
        return true;
    int error = 0;
    do {
        error = ::posix_fallocate(fd, 0, length);
    } while (error == EINTR);
    if (error == 0)
        return true;
    // A reservation cut short may have lengthened the file.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size != oldLength)
        Truncate(fd, oldLength);
    return false;
}

bool Sync(int fd)
{
    int result = 0;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

TFileWrite WriteInPlace(int fd, std::string_view bytes, TPWrite write)
{
    if (!write)
        write = ::pwrite;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return TFileWrite::NotOpened;
    const off_t oldLength = info.st_size;
    const off_t newLength = static_cast<off_t>(bytes.size());
    // Only the bytes the new content covers are overwritten; the rest stays until the file is
    // cut to its new length, the last step.
    std::string old(static_cast<size_t>(std::min(oldLength, newLength)), '\0');
    if (!ReadAll(fd, old) || !Reserve(fd, oldLength, newLength))
        return TFileWrite::Unchanged;
    // The old bytes behind the new end go only with the last step, once the new content is
    // on the disk; until then the old content can be put back whole.
    if (WriteAll(fd, bytes, write) && Sync(fd) && Truncate(fd, newLength))
        return Sync(fd) ? TFileWrite::Written : TFileWrite::Damaged;
    const bool restored = WriteAll(fd, old, write) && Truncate(fd, oldLength) && Sync(fd);
    return restored ? TFileWrite::Unchanged : TFileWrite::Damaged;
}

// ---------------------------------------------------------------------------------------------
// Writer

TWholeFileWriter::TWholeFileWriter() = default;

TWholeFileWriter::~TWholeFileWriter()
{
    if (Temporary) {
        Temporary->cancelWriting();
        Temporary->commit(); // removes the temporary
    }
    if (Fd >= 0)
        ::close(Fd);
}

bool TWholeFileWriter::Open(const std::string& path)
{
    if (path.empty() || IsSomethingElse(path))
        return false;
    if (!TemporaryRefused || !TemporaryRefused()) {
        Temporary = std::make_unique<QSaveFile>(QFile::decodeName(path.c_str()));
        // The writer rewrites the file in place itself, safely; QSaveFile's own way of doing it
        // cuts the file before the new content is known to fit.
        Temporary->setDirectWriteFallback(false);
        if (Temporary->open(QIODevice::WriteOnly))
            return true;
        Temporary.reset();
    }
    // No new file can be made here, so the file must exist: it is not created.
    Fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd >= 0 && !IsRegularFile(Fd)) {
        ::close(Fd);
        Fd = -1;
    }
    return Fd >= 0;
}

TFileWrite TWholeFileWriter::Commit(std::string_view bytes)
{
    TFileWrite result = TFileWrite::NotOpened;
    if (Temporary) {
        // The explicit flush matters: a write cut short while the buffer is emptied on commit
        // would not be noticed there.
        const auto size = static_cast<qint64>(bytes.size());
        const bool written = Temporary->write(bytes.data(), size) == size && Temporary->flush()
                          && Temporary->error() == QFileDevice::NoError;
        if (!written)
            Temporary->cancelWriting();
        // Renames the finished temporary over the file, or removes it.
        result = Temporary->commit() && written ? TFileWrite::Written : TFileWrite::Unchanged;
        Temporary.reset();
    } else if (Fd >= 0) {
        result = WriteInPlace(Fd, bytes);
        ::close(Fd);
        Fd = -1;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Reader

TBoundedReader::~TBoundedReader()
{
    Close();
}

TFileRead TBoundedReader::Open(const std::string& path, int64_t maxSize)
{
    Close();
    // A device is not even opened: opening one may do something (a modem line, a tape).
    if (IsSomethingElse(path))
        return TFileRead::NotAFile;
    // Without O_NONBLOCK, opening a pipe waits for a writer; the check after the opening
    // covers a file that was swapped meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return TFileRead::NotOpened;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return TFileRead::NotOpened;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return TFileRead::NotAFile;
    }
    if (info.st_size > maxSize) {
        ::close(fd);
        return TFileRead::TooLarge;
    }
    Fd = fd;
    Left = maxSize; // a file that grows while it is read ends there
    Buffer.clear();
    Begin = 0;
    return TFileRead::Opened;
}

void TBoundedReader::Close()
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    Buffer.clear();
    Begin = 0;
}

bool TBoundedReader::Fill()
{
    if (Fd < 0 || Left <= 0)
        return false;
    Buffer.resize(static_cast<size_t>(std::min<int64_t>(Left, ReadBlock)));
    ssize_t n = 0;
    do {
        n = ::read(Fd, Buffer.data(), Buffer.size());
    } while (n < 0 && errno == EINTR);
    Buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    Begin = 0;
    Left -= static_cast<int64_t>(Buffer.size());
    return !Buffer.empty();
}

bool TBoundedReader::ReadLine(std::string& line, size_t maxLength)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (Begin == Buffer.size() && !Fill())
            return any;
        any = true;
        const char* start = Buffer.data() + Begin;
        const size_t available = Buffer.size() - Begin;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
        const size_t length = end ? static_cast<size_t>(end - start) : available;
        if (line.size() < maxLength)
            line.append(start, std::min(length, maxLength - line.size()));
        Begin += length;
        if (end) {
            ++Begin;
            return true;
        }
    }
}

void TBoundedReader::SkipPrefix(std::string_view prefix)
{
    if (Begin == Buffer.size())
        Fill();
    if (std::string_view(Buffer).substr(Begin, prefix.size()) == prefix)
        Begin += prefix.size();
}
