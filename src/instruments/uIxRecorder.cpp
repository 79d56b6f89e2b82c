/*
 * Records a stream of values into a file without making the decoder or the window wait for the
 * disk. Admitted values go into the kind's queue; the writer's round takes them under the decoder
 * lock, writes them outside it and posts a changed failure to the GUI thread. StreamStart opens
 * the file, then starts the writer, then sets Recording; StreamStop goes the opposite way. While
 * the writer runs, the GUI thread reads the waiting count and the failure from copies made for it.
 */
#include "instruments/uIxRecorder.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "common/uFailures.h"
#include "common/uConvert.h"
#include "widgets/uTextMeasure.h"
#include "projects/uFileLoader.h"
#include "protocol/uValueBacklog.h"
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
} // namespace

int64_t CurrentTick()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<TIxRecorder*> Recorders()
{
    std::vector<TIxRecorder*> recorders;
    for (TIxElementBase* element : ElementList)
        if (auto* recorder = dynamic_cast<TIxRecorder*>(element))
            recorders.push_back(recorder);
    return recorders;
}

int64_t TIxRecorder::Now()
{
    return Clock ? Clock() : CurrentTick();
}

TIxRecorder::TIxRecorder(QWidget* owner)
    : TIxFramed(owner)
{
    Refreshed = true;
    Streams = true;
    HideInRunMode = true;
    resize(100, 40);
    ShowName = true;
    ShowSource = true;

    BuildFrame(Silver, 1);
    CaptionLabel = NewLine(this, 0);
    FileLabel = NewLine(this, LabelHeight);
    // FitLabels uses both labels without a null test, so they exist before the parts are declared
    // built.
    PartsBuilt();

    CreateEditFrame();
    // Setting the default name again puts it on the label and chooses the alignment.
    SetRecFileName(RecFileName);
}

TIxRecorder::~TIxRecorder()
{
    // The failure list knows the recorder by its address, so the entry goes before the object
    // does. The writer must have ended earlier, in the kind's destructor: its round calls virtual
    // methods that the kind implements.
    TFailureList::Withdraw(this);
}

void TIxRecorder::FitLabels()
{
    CaptionLabel->resize(std::max(0, width() - 3), LabelHeight);
    FileLabel->resize(std::max(0, width() - 3), LabelHeight);
}

void TIxRecorder::UpdateCaption()
{
    std::string caption;
    // With name "R" and formula "#5" the caption reads "R=#5", with the name alone "R", with the
    // formula alone "=#5", and otherwise it is empty.
    const bool showSource = ShowSource && !Source.empty();
    if (ShowName && !ElemName.empty())
        caption = showSource ? ElemName + "=" + Source : ElemName;
    else if (showSource)
        caption = "=" + Source;
    CaptionLabel->setText(QString::fromStdString(caption));
}

void TIxRecorder::SourceChanged()
{
    UpdateCaption();
}

void TIxRecorder::SetRecFileName(const std::string& name)
{
    RecFileName = name;
    const QString text = QString::fromStdString(name);
    FileLabel->setText(text);
    // A name wider than the label is aligned right, so that its end, the file's own name, stays
    // visible instead of the leading folders.
    const bool tooWide = MeasureTextWidth(text, FileLabel->font()) > width() - 3;
    FileLabel->setAlignment((tooWide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    UpdateEditFrame();
}

std::string TIxRecorder::RecordingPath() const
{
    // ProjectFolder is joined without a separator, so it has to end in one.
    if (RecFileName.empty())
        return ProjectFolder + "record.dat";
    if (!ExtractFolder(RecFileName).empty())
        return RecFileName;
    return ProjectFolder + RecFileName;
}

void TIxRecorder::ShowSnapshot()
{
    if (Writer)
        Writer->Wake();
}

// Admission raises the shared backlog by one, and TakeAndWrite lowers it by the number of values
// taken. Each admitted value must therefore be queued exactly once, or the count drifts.
bool TIxRecorder::AdmitValue()
{
    if (!TValueBacklog::Full()) {
        TValueBacklog::Add(1);
        return true;
    }
    RefusedValues.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void TIxRecorder::ValueQueued(bool first)
{
    // Later values need no wake-up of their own, since the round started for the first one takes
    // them along.
    if (first && Writer)
        Writer->Wake();
}

bool TIxRecorder::WriteRound()
{
    TakeAndWrite();
    const std::string failure = File.Failure(WriteError);
    // Only a change is posted, so a disk that stays full does not send the GUI thread the same
    // message after each round.
    if (failure != RoundFailure) {
        RoundFailure = failure;
        {
            std::lock_guard<std::mutex> guard(PostedLock);
            PostedFailure = failure;
        }
        // Frame, label and tooltip belong to the GUI thread, hence the queued call; Qt drops it if
        // the recorder is destroyed first.
        QMetaObject::invokeMethod(this, [this] { ShowWriterFailure(); }, Qt::QueuedConnection);
    }
    const int64_t waiting = File.WaitingLines();
    WaitingAtRound = waiting;
    return waiting > 0;
}

void TIxRecorder::TakeAndWrite()
{
    // The lock covers the taking alone. Formatting and writing follow outside it, so a slow disk
    // does not block the decoder.
    UnderDecoderLock([this] { Held += TakeQueued(); });
    // The exchange reads and clears in one step; a value refused meanwhile is counted in the next
    // round.
    File.CountLost(RefusedValues.exchange(0));
    if (File.IsOpen()) {
        WriteTaken();
        if (!File.Lines().empty())
            WriteError = File.Flush();
    } else {
        DropTaken();
    }
    // The backlog shrinks only after the write, which is how a slow disk comes to hold the streams
    // back.
    TValueBacklog::Remove(Held);
    Held = 0;
}

void TIxRecorder::ShowWriterFailure()
{
    // Once the writer has ended, StreamStop has shown the file's last state itself.
    if (!Writer)
        return;
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(PostedLock);
        failure = PostedFailure;
    }
    SetFailureReason(std::move(failure));
}

void TIxRecorder::EndWriting()
{
    Writer.reset();
}

int64_t TIxRecorder::WaitingLines() const
{
    // The file belongs to the writer's thread while that runs, so the count comes from the atomic
    // copy of its last round.
    return Writer ? WaitingAtRound.load() : File.WaitingLines();
}

void TIxRecorder::ShowFileState(int writeError)
{
    SetFailureReason(File.Failure(writeError));
}

void TIxRecorder::CloseOutFile()
{
    // A close that succeeds leaves the state shown before it in place.
    if (!File.Close())
        ShowFileState(0);
}

// A running writer does the work itself and is waited for; without one, the GUI thread does the
// round. The writer needs the decoder lock for its round, so a caller holding that lock here would
// wait forever.
int64_t TIxRecorder::WriteAllHeld()
{
    int64_t waiting = 0;
    for (TIxRecorder* recorder : Recorders()) {
        if (recorder->Writer) {
            recorder->Writer->WaitRound();
        } else {
            recorder->TakeAndWrite();
            if (recorder->File.IsOpen())
                recorder->ShowFileState(recorder->WriteError);
        }
        waiting += recorder->WaitingLines();
    }
    return waiting;
}

std::string TIxRecorder::EndLoss() const
{
    const std::string loss = File.EndLoss();
    return loss.empty() ? loss : "Rekorder \"" + ElemName + "\": " + loss;
}

// The first attempt is made even with a budget of 0. With a budget of 120 ms, a pause of 50 ms and
// writes that take no time, attempts fall at 0, 50, 100 and 120 ms, the last pause being cut to
// the 20 ms left.
std::vector<std::string> TIxRecorder::WriteWaitingBeforeEnd(int64_t budgetMs, int64_t pauseMs)
{
    const std::vector<TIxRecorder*> recorders = Recorders();
    const int64_t deadline = CurrentTick() + budgetMs;
    for (;;) {
        bool written = true;
        // The write stands before the "&&", so a recorder that fails does not keep the following
        // ones from being tried.
        for (TIxRecorder* recorder : recorders)
            written = recorder->File.TryWriteWaiting() && written;
        const int64_t left = deadline - CurrentTick();
        if (written || left <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pauseMs, left)));
    }
    std::vector<std::string> losses;
    for (TIxRecorder* recorder : recorders) {
        // The loss is read before Forget discards the lines it counts.
        if (std::string loss = recorder->EndLoss(); !loss.empty())
            losses.push_back(std::move(loss));
        // Given up: told once, never written later.
        recorder->File.Forget();
    }
    return losses;
}

const TIxRecorder* TIxRecorder::RecorderOfFile(const std::string& path) const
{
    // The comparison uses the file's status rather than the path's text, so two spellings of a
    // path can still be recognised as one file.
    struct stat wanted {};
    // A file that does not exist is open nowhere; no other kind of file is recorded.
    if (::stat(path.c_str(), &wanted) != 0 || !S_ISREG(wanted.st_mode))
        return nullptr;
    for (const TIxRecorder* other : Recorders())
        if (other != this && other->File.Holds(wanted))
            return other;
    return nullptr;
}

void TIxRecorder::ResetValue()
{
    AppendNext = false;
}

void TIxRecorder::StreamStart()
{
    // A start without a stop in between closes the old recording first, which also brings
    // PausedTime up to date.
    if (File.IsOpen())
        StreamStop();
    const std::string path = RecordingPath();
    const bool append = AppendNext;
    // Two recorders on one file would overwrite each other's lines: the first one keeps it.
    if (const TIxRecorder* other = RecorderOfFile(path)) {
        SetFailureReason(path + ": wird schon von Rekorder \"" + other->ElemName +
                         "\" aufgezeichnet");
        return;
    }
    // Appending: every write goes to the end, also after a cut line was taken out again.
    std::string why;
    if (!File.Open(path, append, why)) {
        // Nothing recorded until the next successful start; the frame and the main window say why.
        SetFailureReason(path + ": " + why);
        return;
    }
    // Moving the start back by the time already recorded continues the old time: with PausedTime
    // 5000 and Now() 20000 the tick is 15000, so the next value is stamped from 5000 on.
    int64_t startTick = Now() - PausedTime;
    if (!append) {
        // Lines still waiting from the last recording belong to the file being overwritten.
        File.Forget();
        AppendNext = true;
        PausedTime = 0;
        startTick = Now();
    }
    // The opening lines are written on the GUI thread, which still has the file to itself because
    // no writer exists yet.
    WriteStart(append);
    WriteError = File.Flush();
    ShowFileState(WriteError);
    // The writer starts from the failure already shown, so its first round posts only a
    // difference.
    RoundFailure = FailureReason;
    Writer = std::make_unique<TRecordWriter>([this] { return WriteRound(); });
    // The start time reaches the readers with the switch, under the lock they deliver under.
    UnderDecoderLock([&] {
        StartTick = startTick;
        Recording = true;
    });
}

void TIxRecorder::StreamStop()
{
    // Once this lock is released, no reader sees Recording as true, so none queues a value or
    // wakes the writer that is destroyed next.
    UnderDecoderLock([this] { Recording = false; });
    if (!Writer)
        return;
    Writer.reset(); // its last round writes what the readers queued
    ShowFileState(WriteError);
    // With StartTick 15000 and a stop at 27000, 12000 ms are kept for the next appending start.
    PausedTime = Now() - StartTick;
    CloseOutFile();
}

void TIxRecorder::SetFailureReason(std::string reason)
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
