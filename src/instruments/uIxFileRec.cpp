#include "instruments/uIxFileRec.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/uConvert.h"
#include "common/uErrorText.h"
#include "common/uFailures.h"
#include "projects/uFileLoader.h"
#include "widgets/uTextMeasure.h"
#include "widgets/uWidgetLook.h"

namespace {
constexpr uint32_t Silver = 0xC0C0C0;
constexpr uint32_t FailureRed = 0x0000B0; // 0x00BBGGRR
constexpr int LabelHeight = 20;

QLabel* NewLine(QWidget* parent, int top)
{
    auto* label = new QLabel(parent);
    label->setGeometry(3, top, parent->width() - 3, LabelHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// "12,34" style seconds with two decimals and the system's separator.
std::string SecondsText(int64_t milliseconds)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(milliseconds) / 1000.0);
    for (char* c = buffer; *c; ++c)
        if (*c == '.')
            *c = DecimalSeparator;
    return buffer;
}

constexpr const char* NotARecording = "Datei ist keine Aufzeichnung";

// Why a file of this kind is not recorded into: a folder says so as the system would.
std::string NotRegular(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? SystemErrorText(EISDIR) : "keine reguläre Datei";
}

// True when the file's first line is one a recording starts with: "sep=;" or a session line
// "--- date time ---". Read at the start, without moving the file position.
bool StartsLikeARecording(int fd)
{
    char head[256];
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
    return line == "sep=;" ||
           (line.size() >= 9 && line.substr(0, 4) == "--- " && line.substr(line.size() - 4) == " ---");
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
} // namespace

int64_t CurrentTick()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t TIxFileRec::Now()
{
    return Clock ? Clock() : CurrentTick();
}

TIxFileRec::TIxFileRec(QWidget* owner)
    : TIxFramed(owner)
{
    Kind = KindCode;
    TypeName = "IxFileRec";
    InputKind = 1;
    Refreshed = true;
    Streams = true;
    HideInRunMode = true;
    FileSet = ClassFileSet;
    resize(100, 40);
    ElemName = "Rekorder";
    ShowName = true;
    ShowSource = true;

    BuildFrame(Silver, 1);
    CaptionLabel = NewLine(this, 0);
    FileLabel = NewLine(this, LabelHeight);
    PartsBuilt();

    CreateEditFrame();
    SetRecFileName(RecFileName);
    UpdateCaption();
}

TIxFileRec::~TIxFileRec()
{
    TFailureList::Withdraw(this);
    if (OutFd >= 0)
        ::close(OutFd);
}

void TIxFileRec::FitLabels()
{
    CaptionLabel->resize(std::max(0, width() - 3), LabelHeight);
    FileLabel->resize(std::max(0, width() - 3), LabelHeight);
}

void TIxFileRec::UpdateCaption()
{
    std::string caption;
    const bool showSource = ShowSource && !Source.empty();
    if (ShowName && !ElemName.empty())
        caption = showSource ? ElemName + "=" + Source : ElemName;
    else if (showSource)
        caption = "=" + Source;
    CaptionLabel->setText(QString::fromStdString(caption));
}

void TIxFileRec::SourceChanged()
{
    UpdateCaption();
}

void TIxFileRec::SetRecFileName(const std::string& name)
{
    RecFileName = name;
    const QString text = QString::fromStdString(name);
    FileLabel->setText(text);
    const bool tooWide = MeasureTextWidth(text, FileLabel->font()) > width() - 3;
    FileLabel->setAlignment((tooWide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    UpdateEditFrame();
}

std::string TIxFileRec::RecordingPath() const
{
    if (RecFileName.empty())
        return ProjectFolder + "record.dat";
    if (!ExtractFolder(RecFileName).empty())
        return RecFileName;
    return ProjectFolder + RecFileName;
}

void TIxFileRec::SetValue(double value)
{
    TIxElementBase::SetValue(value);
    std::lock_guard guard(BufferLock);
    if (!Recording)
        return;
    Filling.push_back({Now() - StartTick, value});
}

void TIxFileRec::TakeSnapshot()
{
    TakeFilled();
}

void TIxFileRec::ShowSnapshot()
{
    if (WriteQueued || (Pending.empty() && Unwritten.empty()))
        return;
    WriteQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            WriteQueued = false;
            WritePending();
        },
        Qt::QueuedConnection);
}

void TIxFileRec::TakeFilled()
{
    std::lock_guard guard(BufferLock);
    if (Pending.empty()) {
        std::swap(Pending, Filling); // Filling goes on in the drained buffer's storage
    } else {
        Pending.insert(Pending.end(), Filling.begin(), Filling.end());
        Filling.clear();
    }
}

void TIxFileRec::WritePending()
{
    if (OutFd >= 0) {
        for (const TSample& sample : Pending) {
            if (Unwritten.size() < MaxUnwritten)
                WriteSample(sample);
            else
                ++LostValues;
        }
        FlushUnwritten();
    }
    Pending.clear();
}

void TIxFileRec::FlushUnwritten()
{
    if (Unwritten.empty())
        return;
    const off_t start = ::lseek(OutFd, 0, SEEK_END);
    const auto write = WriteFile ? WriteFile : ::write;
    size_t done = 0;
    int error = 0;
    while (done < Unwritten.size()) {
        const ssize_t n = write(OutFd, Unwritten.data() + done, Unwritten.size() - done);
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
        if (whole < done && start >= 0 && ::ftruncate(OutFd, start + static_cast<off_t>(whole)) != 0) {
            // The cut line cannot be taken out (no regular file): the rest of it follows, so
            // the file still reads as whole lines.
            whole = done;
        }
    }
    Unwritten.erase(0, whole);
    WriteError = error != 0 ? SystemErrorText(error) : std::string();
    SetFailureReason(WriteFailure(error));
}

void TIxFileRec::CloseOutFile()
{
    const auto close = CloseFile ? CloseFile : ::close;
    // On a network file system a write that failed may show only here: the lines written
    // before may be missing from the file.
    if (close(OutFd) != 0) {
        CloseError = errno;
        SetFailureReason(WriteFailure(0));
    }
    OutFd = -1;
}

int64_t TIxFileRec::WaitingLines() const
{
    return std::count(Unwritten.begin(), Unwritten.end(), '\n');
}

int64_t TIxFileRec::WriteAllHeld()
{
    int64_t waiting = 0;
    for (TIxElementBase* element : ElementList) {
        if (auto* recorder = dynamic_cast<TIxFileRec*>(element)) {
            recorder->TakeFilled();
            recorder->WritePending();
            waiting += recorder->WaitingLines();
        }
    }
    return waiting;
}

bool TIxFileRec::TryWriteWaiting()
{
    if (Unwritten.empty())
        return true;
    if (OutFd >= 0) {
        FlushUnwritten();
        return Unwritten.empty();
    }
    // The recording has stopped: its file is opened again for appending, as the next connect
    // would.
    OutFd = OpenRecordingFile(OutPath, true, WriteError);
    if (OutFd < 0)
        return false;
    FlushUnwritten();
    CloseOutFile();
    return Unwritten.empty();
}

std::string TIxFileRec::EndLoss() const
{
    const int64_t waiting = WaitingLines();
    std::string parts;
    const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
    if (waiting > 0) {
        add((WriteError.empty() ? std::string() : WriteError + ", ") +
            (waiting == 1 ? std::string("1 Zeile verloren") : std::to_string(waiting) + " Zeilen verloren"));
    }
    if (LostValues > 0)
        add(LostValues == 1 ? std::string("1 Wert verloren") : std::to_string(LostValues) + " Werte verloren");
    if (CloseError != 0)
        add(std::string("Fehler beim Schließen: ") + SystemErrorText(CloseError));
    if (parts.empty())
        return {};
    return "Rekorder \"" + ElemName + "\": " + OutPath + ": " + parts;
}

std::vector<std::string> TIxFileRec::WriteWaitingBeforeEnd(int64_t budgetMs, int64_t pauseMs)
{
    std::vector<TIxFileRec*> recorders;
    for (TIxElementBase* element : ElementList)
        if (auto* recorder = dynamic_cast<TIxFileRec*>(element))
            recorders.push_back(recorder);
    const int64_t deadline = CurrentTick() + budgetMs;
    for (;;) {
        bool written = true;
        for (TIxFileRec* recorder : recorders)
            written = recorder->TryWriteWaiting() && written;
        const int64_t left = deadline - CurrentTick();
        if (written || left <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pauseMs, left)));
    }
    std::vector<std::string> losses;
    for (TIxFileRec* recorder : recorders) {
        if (std::string loss = recorder->EndLoss(); !loss.empty())
            losses.push_back(std::move(loss));
        // Given up: told once, never written later.
        recorder->Unwritten.clear();
        recorder->LostValues = 0;
        recorder->CloseError = 0;
    }
    return losses;
}

const TIxFileRec* TIxFileRec::RecorderOfFile(const std::string& path) const
{
    struct stat wanted {};
    // A file that does not exist is open nowhere; no other kind of file is recorded.
    if (::stat(path.c_str(), &wanted) != 0 || !S_ISREG(wanted.st_mode))
        return nullptr;
    for (const TIxElementBase* element : ElementList) {
        const auto* other = dynamic_cast<const TIxFileRec*>(element);
        struct stat open {};
        if (other && other != this && other->OutFd >= 0 && ::fstat(other->OutFd, &open) == 0 &&
            open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino)
            return other;
    }
    return nullptr;
}

std::string TIxFileRec::WriteFailure(int error) const
{
    std::string reason;
    if (error != 0) {
        const auto waiting = std::count(Unwritten.begin(), Unwritten.end(), '\n');
        reason = OutPath + ": " + SystemErrorText(error) + ", " +
                 (waiting == 1 ? std::string("1 Zeile wartet")
                               : std::to_string(waiting) + " Zeilen warten");
    }
    if (LostValues > 0) {
        reason += (reason.empty() ? OutPath + ": " : std::string("; ")) +
                  (LostValues == 1 ? std::string("1 Wert verloren")
                                   : std::to_string(LostValues) + " Werte verloren");
    }
    if (CloseError != 0) {
        reason += (reason.empty() ? OutPath + ": " : std::string("; ")) + "Fehler beim Schließen: " +
                  SystemErrorText(CloseError);
    }
    return reason;
}

void TIxFileRec::WriteSample(const TSample& sample)
{
    ++LineNumber;
    const char separator = CsvFormat ? ';' : ' ';
    LineText.clear();
    if (Numbering) {
        LineText += std::to_string(LineNumber);
        LineText += separator;
    }
    if (TimeStamp) {
        LineText += SecondsText(sample.Time);
        LineText += separator;
    }
    LineText += RealToText(sample.Value);
    if (CsvFormat)
        LineText += ';';
    WriteLine(LineText);
}

void TIxFileRec::WriteLine(const std::string& line)
{
    Unwritten += line;
    Unwritten += '\n';
}

void TIxFileRec::ResetValue()
{
    AppendNext = false;
}

void TIxFileRec::StreamStart()
{
    if (OutFd >= 0)
        StreamStop();
    const std::string path = RecordingPath();
    const bool append = AppendNext;
    // Two recorders on one file would overwrite each other's lines: the first one keeps it.
    if (const TIxFileRec* other = RecorderOfFile(path)) {
        SetFailureReason(path + ": wird schon von Rekorder \"" + other->ElemName +
                         "\" aufgezeichnet");
        return;
    }
    // Appending: every write goes to the end, also after a cut line was taken out again.
    std::string why;
    OutFd = OpenRecordingFile(path, append, why);
    if (OutFd < 0) {
        // Nothing recorded until the next successful start; the frame and the main window say why.
        SetFailureReason(path + ": " + why);
        return;
    }
    OutPath = path;
    if (append) {
        StartTick = Now() - PausedTime;
    } else {
        // Lines still waiting from the last recording belong to the file being overwritten.
        Unwritten.clear();
        LostValues = 0;
        CloseError = 0;
        AppendNext = true;
        LineNumber = 0;
        PausedTime = 0;
        StartTick = Now();
        if (CsvFormat)
            WriteLine("sep=;");
    }
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    WriteLine("--- " + locale.toString(now.date(), QLocale::ShortFormat).toStdString() + " " +
              locale.toString(now.time(), QLocale::ShortFormat).toStdString() + " ---");
    FlushUnwritten();
    Pending.clear();
    // The times above reach the reader with this switch.
    std::lock_guard guard(BufferLock);
    Filling.clear();
    Recording = true;
}

void TIxFileRec::SetFailureReason(std::string reason)
{
    FailureReason = std::move(reason);
    const bool failed = !FailureReason.empty();
    Frame->SetPenColor(failed ? FailureRed : Silver);
    QPalette palette; // the instrument's own colours when nothing failed
    if (failed) {
        palette = FileLabel->palette();
        palette.setColor(QPalette::WindowText, ColorToQColor(FailureRed));
    }
    FileLabel->setPalette(palette);
    setToolTip(failed ? QStringLiteral("Zeichnet nicht auf: ") + QString::fromStdString(FailureReason)
                      : QString());
    TFailureList::Report(this, failed ? "Rekorder \"" + ElemName + "\": " + FailureReason : "");
}

void TIxFileRec::StreamStop()
{
    {
        std::lock_guard guard(BufferLock);
        Recording = false;
    }
    TakeFilled();
    WritePending();
    if (OutFd < 0)
        return;
    PausedTime = Now() - StartTick;
    CloseOutFile();
}
