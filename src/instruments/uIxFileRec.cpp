#include "instruments/uIxFileRec.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/uConvert.h"
#include "common/uFailures.h"
#include "instruments/uIxNumericDisp.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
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
    : TIxElement(owner)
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

    Frame = new TShape(this);
    Frame->setGeometry(rect());
    Frame->BrushColor = Silver;
    Frame->PenColor = Silver;
    CaptionLabel = NewLine(this, 0);
    FileLabel = NewLine(this, LabelHeight);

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

void TIxFileRec::resizeEvent(QResizeEvent* event)
{
    TIxElement::resizeEvent(event);
    if (Frame)
        Frame->setGeometry(rect());
    if (FileLabel)
        FitLabels();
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
    if (!TFileHandling::ExtractFolder(RecFileName).empty())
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
    SetFailureReason(WriteFailure(error));
}

const TIxFileRec* TIxFileRec::RecorderOfFile(const std::string& path) const
{
    struct stat wanted {};
    // A file that does not exist is open nowhere; a device (/dev/null) takes any number.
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
        reason = OutPath + ": " + std::strerror(error) + ", " +
                 (waiting == 1 ? std::string("1 Zeile wartet")
                               : std::to_string(waiting) + " Zeilen warten");
    }
    if (LostValues > 0) {
        reason += (reason.empty() ? OutPath + ": " : std::string("; ")) +
                  (LostValues == 1 ? std::string("1 Wert verloren")
                                   : std::to_string(LostValues) + " Werte verloren");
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
    OutFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC),
                   0666);
    if (OutFd < 0) {
        // Nothing recorded until the next successful start; the frame and the main window say why.
        SetFailureReason(path + ": " + std::strerror(errno));
        return;
    }
    OutPath = path;
    if (append) {
        StartTick = Now() - PausedTime;
    } else {
        // Lines still waiting from the last recording belong to the file being overwritten.
        Unwritten.clear();
        LostValues = 0;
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
    ::close(OutFd); // an error while closing is ignored
    OutFd = -1;
}
