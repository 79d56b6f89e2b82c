#include "instruments/uChartExport.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "common/uConvert.h"

namespace {
constexpr int RowsPerChunk = 50000;

void AppendField(std::string& out, double value)
{
    if (std::isfinite(value))
        out += RealToText(value);
}

// One export on its way: a chunk of lines per turn of the event loop.
class TCsvExport : public QObject {
public:
    TCsvExport(QWidget* parent, std::vector<TCurveData> curves, const QString& path)
        : QObject(parent)
        , Curves(std::move(curves))
        , File(path)
        , Total(Curves.empty() ? 0 : Curves.front()->size())
    {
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
        const std::string header = CsvHeader(Curves.size());
        File.write(header.data(), static_cast<qint64>(header.size()));
        QTimer::singleShot(0, this, &TCsvExport::WriteChunk);
    }

private:
    void WriteChunk()
    {
        if (Progress->wasCanceled()) {
            Finish(false, false);
            return;
        }
        // "Werte löschen" during the export leaves less than there was: nothing to finish.
        for (const TCurveData& curve : Curves)
            if (curve->size() < Total) {
                Finish(false);
                return;
            }
        const int to = std::min(Total, Next + RowsPerChunk);
        Chunk.clear();
        AppendCsvRows(Chunk, Curves, Next, to);
        if (File.write(Chunk.data(), static_cast<qint64>(Chunk.size())) !=
            static_cast<qint64>(Chunk.size())) {
            Finish(false);
            return;
        }
        Next = to;
        Progress->setValue(Next);
        if (Next >= Total)
            Finish(true);
        else
            QTimer::singleShot(0, this, &TCsvExport::WriteChunk);
    }

    void Finish(bool written, bool tell = true)
    {
        const bool ok = written && File.flush();
        File.close();
        if (!ok)
            File.remove();
        if (Progress)
            Progress->close();
        if (!ok && tell)
            ShowExportFailure(qobject_cast<QWidget*>(parent()), File.fileName());
        deleteLater();
    }

    std::vector<TCurveData> Curves;
    QFile File;
    int Total = 0;
    int Next = 0;
    std::string Chunk;
    QPointer<QProgressDialog> Progress;
};
} // namespace

char CsvFieldSeparator()
{
    return DecimalSeparator == ',' ? ';' : ',';
}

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
        AppendField(out, curves.front()->at(row)->key);
        for (const TCurveData& curve : curves) {
            out += sep;
            AppendField(out, curve->at(row)->value);
        }
        out += "\r\n";
    }
}

bool ExportCsv(const std::vector<TCurveData>& curves, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string text = CsvHeader(curves.size());
    const int total = curves.empty() ? 0 : curves.front()->size();
    for (int curve = 1; curve < static_cast<int>(curves.size()); ++curve)
        if (curves[static_cast<size_t>(curve)]->size() < total)
            return false;
    AppendCsvRows(text, curves, 0, total);
    return file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size()) &&
           file.flush();
}

void StartCsvExport(QWidget* parent, std::vector<TCurveData> curves, const QString& path)
{
    auto* exporter = new TCsvExport(parent, std::move(curves), path);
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
    box->open();
}
