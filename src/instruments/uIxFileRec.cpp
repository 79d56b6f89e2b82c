#include "instruments/uIxFileRec.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <cerrno>
#include <chrono>
#include <cstring>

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
    if (OutFile)
        std::fclose(OutFile);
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
    if (WriteQueued || Pending.empty())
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
    if (OutFile) {
        for (const TSample& sample : Pending)
            WriteSample(sample);
        std::fflush(OutFile);
    }
    Pending.clear();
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
    std::fwrite(line.data(), 1, line.size(), OutFile);
    std::fputc('\n', OutFile);
}

void TIxFileRec::ResetValue()
{
    AppendNext = false;
}

void TIxFileRec::StreamStart()
{
    if (OutFile)
        StreamStop();
    const std::string path = RecordingPath();
    const bool append = AppendNext;
    OutFile = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!OutFile) {
        // Nothing recorded until the next successful start; the frame and the main window say why.
        SetFailureReason(path + ": " + std::strerror(errno));
        return;
    }
    SetFailureReason(std::string());
    std::lock_guard guard(BufferLock);
    if (append) {
        StartTick = Now() - PausedTime;
    } else {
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
    std::fflush(OutFile);
    Filling.clear();
    Pending.clear();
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
    if (!OutFile)
        return;
    PausedTime = Now() - StartTick;
    std::fclose(OutFile); // an error while closing is ignored
    OutFile = nullptr;
}
