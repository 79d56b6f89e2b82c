/*
 * Picks a target file for a chart export and writes curve data to it as CSV. ChooseExportTarget
 * runs the dialog, settles the extension and only then asks about overwriting. CurveTable wraps
 * the curves in callbacks, so the writers need only a header, a line count and a way to append
 * lines. ExportCsv drives such a table in one go, while StartCsvExport hands it to a TCsvExport,
 * which writes one chunk per timer call and ends in Finish.
 */
#include "instruments/uChartExport.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "common/uConvert.h"
#include "common/uNumberFormat.h"

namespace {
// Cancelling and a shrunken table are noticed only between chunks, so a larger value delays both.
constexpr int RowsPerChunk = 50000;

struct TFormatInfo {
    TExportFormat Format;
    const char* Filter;
    std::vector<const char*> Extensions; // the first is the one a bare name gets
};
// Filter and Extensions state the same endings twice and must change together.
// PlatformExportDialog finds the format by comparing filter texts, so each text must be unique.
const TFormatInfo Formats[] = {
    {TExportFormat::Png, "PNG-Bild (*.png)", {"png"}},
    {TExportFormat::Jpg, "JPG-Bild (*.jpg *.jpeg)", {"jpg", "jpeg"}},
    {TExportFormat::Pdf, "PDF-Dokument (*.pdf)", {"pdf"}},
    {TExportFormat::Csv, "CSV-Datei (*.csv)", {"csv"}},
};

// A format without an entry falls back to the first one, PNG.
const TFormatInfo& InfoOf(TExportFormat format)
{
    for (const TFormatInfo& info : Formats)
        if (info.Format == format)
            return info;
    return Formats[0];
}

std::optional<TExportChoice> PlatformExportDialog(const QString& title,
                                                  const std::vector<TExportFormat>& offered,
                                                  QWidget* parent)
{
    QStringList filters;
    for (TExportFormat format : offered)
        filters << ExportFilter(format);
    QString selected = filters.value(0);
    // The overwrite question comes after the name has its extension.
    const QString name = QFileDialog::getSaveFileName(parent, title, QString(),
                                                      filters.join(QStringLiteral(";;")),
                                                      &selected, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    // Starts with the first offered format, which stays in effect if the returned filter text
    // matches none of them.
    TExportChoice choice{name, offered.empty() ? TExportFormat::Png : offered.front()};
    for (TExportFormat format : offered)
        if (ExportFilter(format) == selected)
            choice.Format = format;
    return choice;
}

bool PlatformOverwriteQuestion(const QString& path, QWidget* parent)
{
    const QString text = QStringLiteral("Die Datei \"%1\" existiert bereits.\n"
                                        "Soll sie überschrieben werden?")
                             .arg(QFileInfo(path).fileName());
    // No is the default button, so a hasty Enter keeps the existing file.
    return QMessageBox::question(parent, QStringLiteral("Orvento"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// One export on its way: a chunk of lines per turn of the event loop.
class TCsvExport : public QObject {
public:
    TCsvExport(QWidget* parent, TCsvTable table, const QString& path)
        : QObject(parent)
        , Table(std::move(table))
        , File(path)
        , Total(Table.RowCount())
    {
        // An empty table has Total 0, and a range of 0 to 0 would show a busy indicator, hence at
        // least 1.
        Progress = new QProgressDialog(QStringLiteral("Daten werden exportiert …"),
                                       QStringLiteral("Abbrechen"), 0, std::max(Total, 1), parent);
        Progress->setWindowTitle(QStringLiteral("Daten exportieren"));
        // Not modal: a modal progress dialog would handle events inside setValue, in the
        // middle of a chunk. The window stays usable; "Werte löschen" ends the export.
        Progress->setWindowModality(Qt::NonModal);
        Progress->setMinimumDuration(500);
        Progress->setAttribute(Qt::WA_DeleteOnClose);
    }

    void Start()
    {
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Finish(false);
            return;
        }
        // The header goes out with the first chunk, through the same checked write.
        Chunk = Table.Header + "\r\n";
        // The zero timer lets the event loop run before each chunk. With this as its context, a
        // pending call is dropped if the parent deletes the exporter first.
        QTimer::singleShot(0, this, &TCsvExport::WriteChunk);
    }

private:
    void WriteChunk()
    {
        if (Progress->wasCanceled()) {
            // The second false suppresses the failure message, since the user ended the export.
            Finish(false, false);
            return;
        }
        // "Werte löschen" during the export leaves less than there was: nothing to finish.
        if (Table.RowCount() < Total) {
            Finish(false);
            return;
        }
        // With 120000 lines the chunks end at 50000, 100000 and 120000. An empty table gives 0,
        // writes just the header and finishes in the same call.
        const int to = std::min(Total, Next + RowsPerChunk);
        Table.AppendRows(Chunk, Next, to);
        // Catches both a short write and the -1 that QFile returns on an error.
        if (File.write(Chunk.data(), static_cast<qint64>(Chunk.size())) !=
            static_cast<qint64>(Chunk.size())) {
            Finish(false);
            return;
        }
        // Without this the next chunk would write the same lines again.
        Chunk.clear();
        Next = to;
        Progress->setValue(Next);
        if (Next >= Total)
            Finish(true);
        else
            QTimer::singleShot(0, this, &TCsvExport::WriteChunk);
    }

    // Every outcome ends here, once, and callers return straight afterwards.
    void Finish(bool written, bool tell = true)
    {
        // Flushing pushes out what QFile still buffers, so a late write error also counts as a
        // failure.
        const bool ok = written && File.flush();
        File.close();
        if (!ok)
            File.remove();
        if (Progress)
            Progress->close();
        if (!ok && tell)
            ShowExportFailure(qobject_cast<QWidget*>(parent()), File.fileName());
        // Finish runs inside other methods of this object, so deletion has to wait for the event
        // loop.
        deleteLater();
    }

    // Must stay declared before Total, whose initialiser calls Table.RowCount().
    TCsvTable Table;
    QFile File;
    // Fixed at the start: lines added to the chart during the export are left out.
    int Total = 0;
    int Next = 0;
    std::string Chunk;
    QPointer<QProgressDialog> Progress;
};
} // namespace

// ChooseExportTarget calls both dialogs through these variables, so assigning another function
// replaces them.
TExportDialogFunc ExecuteExportDialog = PlatformExportDialog;
TOverwriteQuestionFunc AskOverwrite = PlatformOverwriteQuestion;

void UsePlatformExportDialogs()
{
    ExecuteExportDialog = PlatformExportDialog;
    AskOverwrite = PlatformOverwriteQuestion;
}

QString ExportFilter(TExportFormat format)
{
    return QString::fromUtf8(InfoOf(format).Filter);
}

TExportTarget ResolveExportTarget(const QString& name, const std::vector<TExportFormat>& offered,
                                  TExportFormat chosen)
{
    // Just the part after the last dot counts, in lower case: "A.JPEG" is a JPG, while "run.v2"
    // has no known extension and becomes "run.v2.csv" when CSV is chosen.
    const QString suffix = QFileInfo(name).suffix().toLower();
    for (TExportFormat format : offered)
        for (const char* extension : InfoOf(format).Extensions)
            if (suffix == QLatin1String(extension))
                return {name, format};
    QString path = name;
    // Turns "run." into "run.csv" instead of "run..csv".
    if (path.endsWith(QLatin1Char('.')))
        path.chop(1);
    return {path + QLatin1Char('.') + QLatin1String(InfoOf(chosen).Extensions.front()), chosen};
}

std::optional<TExportTarget> ChooseExportTarget(const QString& title,
                                                const std::vector<TExportFormat>& offered,
                                                QWidget* parent)
{
    const std::optional<TExportChoice> choice = ExecuteExportDialog(title, offered, parent);
    if (!choice || choice->Name.isEmpty())
        return std::nullopt;
    const TExportTarget target = ResolveExportTarget(choice->Name, offered, choice->Format);
    // Tests the resolved path: typing "run" with the CSV filter asks about "run.csv".
    if (QFileInfo::exists(target.Path) && !AskOverwrite(target.Path, parent))
        return std::nullopt;
    return target;
}

char CsvFieldSeparator()
{
    // With "," in both roles, the value 1,5 would read as two fields.
    return DecimalSeparator == ',' ? ';' : ',';
}

void AppendCsvField(std::string& out, double value)
{
    if (std::isfinite(value))
        AppendReal(out, value, DecimalSeparator);
}

// Two curves and a decimal comma give "Zeit/s;Kurve 1;Kurve 2" and the line end.
std::string CsvHeader(size_t curveCount)
{
    const char sep = CsvFieldSeparator();
    std::string header = "Zeit/s";
    for (size_t i = 1; i <= curveCount; ++i)
        header += sep + std::string("Kurve ") + std::to_string(i);
    return header + "\r\n";
}

void AppendCsvRows(std::string& out, const std::vector<TCurveData>& curves, int from, int to)
{
    if (curves.empty())
        return;
    const char sep = CsvFieldSeparator();
    for (int row = from; row < to; ++row) {
        // The first curve supplies the time for the whole line, so the curves must share their
        // time points, and to must not exceed the shortest curve's size.
        AppendCsvField(out, curves.front()->at(row)->key);
        for (const TCurveData& curve : curves) {
            out += sep;
            AppendCsvField(out, curve->at(row)->value);
        }
        out += "\r\n";
    }
}

TCsvTable CurveTable(std::vector<TCurveData> curves)
{
    std::string header = CsvHeader(curves.size());
    // Both writers add the line end themselves.
    header.resize(header.size() - 2); // without its line end
    // The curves of a time chart grow together: the shortest holds every complete line.
    auto rows = [curves] {
        int count = curves.empty() ? 0 : curves.front()->size();
        for (const TCurveData& curve : curves)
            count = std::min(count, curve->size());
        return count;
    };
    auto append = [curves](std::string& out, int from, int to) {
        AppendCsvRows(out, curves, from, to);
    };
    return {std::move(header), rows, append};
}

bool ExportCsv(const TCsvTable& table, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string text = table.Header + "\r\n";
    table.AppendRows(text, 0, table.RowCount());
    return file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size()) &&
           file.flush();
}

// Refuses curves shorter than the first before the file is touched: sizes 100 and 90 return false,
// while 100 and 120 write 100 lines.
bool ExportCsv(const std::vector<TCurveData>& curves, const QString& path)
{
    const int total = curves.empty() ? 0 : curves.front()->size();
    for (const TCurveData& curve : curves)
        if (curve->size() < total)
            return false;
    return ExportCsv(CurveTable(curves), path);
}

void StartCsvExport(QWidget* parent, TCsvTable table, const QString& path)
{
    // The parent owns the exporter until Finish schedules its deletion, so nobody else frees it.
    auto* exporter = new TCsvExport(parent, std::move(table), path);
    exporter->Start();
}

void ShowExportFailure(QWidget* parent, const QString& path)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Orvento"),
                                QStringLiteral("Fehler beim Speichern: Datei kann nicht geöffnet "
                                               "werden.\n%1")
                                    .arg(path),
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec, open returns at once, so the box lives on the heap and deletes itself when
    // closed.
    box->open();
}
