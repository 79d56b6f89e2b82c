#include "instruments/uRecordFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "common/uErrorText.h"

namespace {
constexpr const char* NotARecording = "Datei ist keine Aufzeichnung";
constexpr std::string_view TableHeader = "Zeit [s]";

// Why a file of this kind is not recorded into: a folder says so as the system would.
std::string NotRegular(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? SystemErrorText(EISDIR) : "keine reguläre Datei";
}

// The first line of a recording: "sep=;", a session line "--- date time ---", or a table's
// header "Zeit [s]" alone or followed by a separator and its columns.
bool IsRecordingStart(std::string_view line)
{
    if (line == "sep=;")
        return true;
    if (line.size() >= 9 && line.substr(0, 4) == "--- " && line.substr(line.size() - 4) == " ---")
        return true;
    return line.substr(0, TableHeader.size()) == TableHeader &&
           (line.size() == TableHeader.size() || line[TableHeader.size()] == ';' ||
            line[TableHeader.size()] == ',');
}

// True when the file's first line is one a recording starts with. Read at the start, without
// moving the file position.
bool StartsLikeARecording(int fd)
{
    char head[16384]; // a table's header with 16 long formulas fits
    ssize_t n;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    std::string_view line(head, static_cast<size_t>(n));
    const size_t end = line.find('\n');
    if (end == std::string_view::npos && n == static_cast<ssize_t>(sizeof head))
        return false; // longer than any line a recording starts with
    line = line.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // A session line is short; only a table's header holds the names of its columns.
    if (line.size() > 255 && line.substr(0, TableHeader.size()) != TableHeader)
        return false;
    return IsRecordingStart(line);
}

// Opens the file a recording writes, for appending or to start it anew, and never waits: only a
// regular file (a new one, or one that exists) is taken, never a FIFO, a device or a folder.
// A file started anew must be empty or a recording; anything else is left as it is. The
// descriptor, or -1 with the reason in why.
int OpenRecordingFile(const std::string& path, bool append, std::string& why)
{
    // Checked before opening: opening a FIFO or a device can wait, or act on the device.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        why = NotRegular(info);
        return -1;
    }
    // O_NONBLOCK: a FIFO put in the file's place since the check does not make this wait
    // either. Reading too, when starting anew: the first line tells whether it is a recording.
    const int fd = ::open(path.c_str(),
                          (append ? O_WRONLY : O_RDWR) | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        why = SystemErrorText(errno);
        return -1;
    }
    why.clear();
    if (::fstat(fd, &info) != 0)
        why = SystemErrorText(errno);
    else if (!S_ISREG(info.st_mode))
        why = NotRegular(info);
    else if (!append && info.st_size > 0 && !StartsLikeARecording(fd))
        why = NotARecording;
    else if (!append && ::ftruncate(fd, 0) != 0)
        why = SystemErrorText(errno);
    else if (::fcntl(fd, F_SETFL, O_APPEND) != 0) // writes wait for the disk as usual
        why = SystemErrorText(errno);
    if (!why.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string Counted(int64_t count, const char* one, const char* many)
{
    return count == 1 ? std::string("1 ") + one : std::to_string(count) + " " + many;
}
} // namespace

TRecordFile::~TRecordFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

bool TRecordFile::Open(const std::string& path, bool append, std::string& why)
{
    Fd = OpenRecordingFile(path, append, why);
    if (Fd < 0)
        return false;
    OutPath = path;
    return true;
}

bool TRecordFile::Holds(const struct stat& info) const
{
    struct stat open {};
    return Fd >= 0 && ::fstat(Fd, &open) == 0 && open.st_dev == info.st_dev &&
           open.st_ino == info.st_ino;
}

void TRecordFile::Forget()
{
    Unwritten.clear();
    LostValues = 0;
    CloseError = 0;
}

int64_t TRecordFile::WaitingLines() const
{
    return std::count(Unwritten.begin(), Unwritten.end(), '\n');
}

int TRecordFile::Flush()
{
    if (Unwritten.empty())
        return 0;
    const off_t start = ::lseek(Fd, 0, SEEK_END);
    const auto write = WriteFile ? WriteFile : ::write;
    size_t done = 0;
    int error = 0;
    while (done < Unwritten.size()) {
        const ssize_t n = write(Fd, Unwritten.data() + done, Unwritten.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    size_t whole = done;
    if (done < Unwritten.size()) {
        const size_t lastEnd = done == 0 ? std::string::npos : Unwritten.rfind('\n', done - 1);
        whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
        if (whole < done && start >= 0 && ::ftruncate(Fd, start + static_cast<off_t>(whole)) != 0) {
            // The cut line cannot be taken out (no regular file): the rest of it follows, so
            // the file still reads as whole lines.
            whole = done;
        }
    }
    Unwritten.erase(0, whole);
    // A burst's buffer goes back once it is written.
    if (Unwritten.empty() && Unwritten.capacity() > BurstBytes)
        std::string().swap(Unwritten);
    WriteError = error != 0 ? SystemErrorText(error) : std::string();
    return error;
}

bool TRecordFile::Close()
{
    const auto close = CloseFile ? CloseFile : ::close;
    // On a network file system a write that failed may show only here: the lines written
    // before may be missing from the file.
    const bool closed = close(Fd) == 0;
    if (!closed)
        CloseError = errno;
    Fd = -1;
    return closed;
}

bool TRecordFile::TryWriteWaiting()
{
    if (Unwritten.empty())
        return true;
    if (Fd >= 0) {
        Flush();
        return Unwritten.empty();
    }
    // The recording has stopped: its file is opened again for appending, as the next connect
    // would.
    Fd = OpenRecordingFile(OutPath, true, WriteError);
    if (Fd < 0)
        return false;
    Flush();
    Close();
    return Unwritten.empty();
}

std::string TRecordFile::Failure(int error) const
{
    std::string reason;
    if (error != 0)
        reason = OutPath + ": " + SystemErrorText(error) + ", " +
                 Counted(WaitingLines(), "Zeile wartet", "Zeilen warten");
    if (LostValues > 0)
        reason += (reason.empty() ? OutPath + ": " : std::string("; ")) +
                  Counted(LostValues, "Wert verloren", "Werte verloren");
    if (CloseError != 0)
        reason += (reason.empty() ? OutPath + ": " : std::string("; ")) + "Fehler beim Schließen: " +
                  SystemErrorText(CloseError);
    return reason;
}

std::string TRecordFile::EndLoss() const
{
    const int64_t waiting = WaitingLines();
    std::string parts;
    const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
    if (waiting > 0)
        add((WriteError.empty() ? std::string() : WriteError + ", ") +
            Counted(waiting, "Zeile verloren", "Zeilen verloren"));
    if (LostValues > 0)
        add(Counted(LostValues, "Wert verloren", "Werte verloren"));
    if (CloseError != 0)
        add(std::string("Fehler beim Schließen: ") + SystemErrorText(CloseError));
    return parts.empty() ? std::string() : OutPath + ": " + parts;
}
