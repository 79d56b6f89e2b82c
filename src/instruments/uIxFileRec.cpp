/*
 * Turns delivered values into lines of text in two stages. SetValue stamps and queues a sample on
 * the delivering thread; on the writing side TakeQueued moves the queue into Pending, and
 * WriteTaken formats it into File.Lines(). Only the queue is shared by both sides, so formatting
 * never holds up a delivery.
 */
#include "instruments/uIxFileRec.h"

#include <QDateTime>
#include <QLocale>

#include "common/uConvert.h"
#include "common/uNumberFormat.h"

TIxFileRec::TIxFileRec(QWidget* owner)
    : TIxRecorder(owner)
{
    Kind = KindCode;
    TypeName = "IxFileRec";
    InputKind = 1;
    FileSet = ClassFileSet;
    ElemName = "Rekorder";
    UpdateCaption();
}

void TIxFileRec::SetValue(double value)
{
    TIxElementBase::SetValue(value);
    if (Recording && AdmitValue())
        ValueQueued(Queue.Push({Now() - StartTick, value}));
}

int64_t TIxFileRec::TakeQueued()
{
    // Only the growth is reported: 3 samples held before and 8 after return 5.
    const size_t before = Pending.size();
    Queue.TakeInto(Pending);
    return static_cast<int64_t>(Pending.size() - before);
}

void TIxFileRec::WriteTaken()
{
    for (const TSample& sample : Pending) {
        // Asked again for each sample, since every line written uses up room. A lost sample never
        // reaches WriteSample, so the line numbers show no gap for it.
        if (File.HasRoom())
            WriteSample(sample);
        else
            File.CountLost(1);
    }
    ReleaseBurst(Pending);
}

void TIxFileRec::WriteSample(const TSample& sample)
{
    ++LineNumber;
    const char separator = CsvFormat ? ';' : ' ';
    std::string& lines = File.Lines();
    if (Numbering) {
        AppendInteger(lines, LineNumber);
        lines += separator;
    }
    // Time is in milliseconds: 12340 is written as 12.34.
    if (TimeStamp) {
        // Seconds with two decimals.
        AppendFixed(lines, static_cast<double>(sample.Time) / 1000.0, 2, DecimalSeparator);
        lines += separator;
    }
    AppendReal(lines, sample.Value, DecimalSeparator);
    if (CsvFormat)
        lines += ';';
    lines += '\n';
}

void TIxFileRec::WriteStart(bool append)
{
    std::string& lines = File.Lines();
    // An appended run continues the numbering and gets no second separator line, which
    // spreadsheets honour only at the top of a file.
    if (!append) {
        LineNumber = 0;
        if (CsvFormat)
            lines += "sep=;\n";
    }
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    lines += "--- " + locale.toString(now.date(), QLocale::ShortFormat).toStdString() + " " +
             locale.toString(now.time(), QLocale::ShortFormat).toStdString() + " ---\n";
}
