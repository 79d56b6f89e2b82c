#pragma once
// The charts' data export: a CSV table with the program's decimal separator, ";" between
// fields when that separator is "," (else ","), a header line, then one line per point (the
// time charts: time, then one column per curve; the XY chart: X and Y; the spectrum: frequency
// and amplitude). A value that is not a finite number is an empty field. Millions of lines are
// written in chunks from the event loop behind a progress dialog that can cancel, so the
// window stays responsive. GUI thread.
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QCPGraphData;
template <class T>
class QCPDataContainer;
using TCurveData = QSharedPointer<QCPDataContainer<QCPGraphData>>;

// The formats the exports write: pictures as PNG, JPG or PDF, the data as CSV.
enum class TExportFormat { Png, Jpg, Pdf, Csv };
// The file dialog's filter of a format, e.g. "PNG-Bild (*.png)".
QString ExportFilter(TExportFormat format);
struct TExportTarget {
    QString Path;
    TExportFormat Format = TExportFormat::Png;
};
// The file and format for a name chosen in the file dialog with the filter of chosen: a name
// whose extension belongs to one of the offered formats keeps it and is written in that
// format; any other name gets the chosen format's extension.
TExportTarget ResolveExportTarget(const QString& name, const std::vector<TExportFormat>& offered,
                                  TExportFormat chosen);

// The file dialog of an export, offering the formats' filters, the first one preselected.
// Returns the typed or chosen name and the format of the filter in effect, nothing when the
// user cancelled. It does not ask about overwriting: the name may still get an extension.
struct TExportChoice {
    QString Name;
    TExportFormat Format = TExportFormat::Png;
};
using TExportDialogFunc = std::function<std::optional<TExportChoice>(
    const QString& title, const std::vector<TExportFormat>& offered, QWidget* parent)>;
// Asks whether the existing file at path may be overwritten.
using TOverwriteQuestionFunc = std::function<bool(const QString& path, QWidget* parent)>;
// Default to the platform's modal dialogs; tests answer them instead.
extern TExportDialogFunc ExecuteExportDialog;
extern TOverwriteQuestionFunc AskOverwrite;
void UsePlatformExportDialogs();
// The dialog, the name resolved to a file and format, and the question when that file exists.
// Nothing when the user cancelled or does not want the file overwritten.
std::optional<TExportTarget> ChooseExportTarget(const QString& title,
                                                const std::vector<TExportFormat>& offered,
                                                QWidget* parent);

// The field separator for the current DecimalSeparator.
char CsvFieldSeparator();
// A finite value in the program's number form; nothing for any other value (an empty field).
void AppendCsvField(std::string& out, double value);

// What an export writes: its header line and its lines, read from the chart while the export
// runs. A table that has fewer lines than when the export started ("Werte löschen") ends it.
struct TCsvTable {
    std::string Header; // without line end
    std::function<int()> RowCount;
    // The lines [from, to), each ending in "\r\n".
    std::function<void(std::string& out, int from, int to)> AppendRows;
};
// The table of time curves: "Zeit/s", then "Kurve 1" ... for each curve.
TCsvTable CurveTable(std::vector<TCurveData> curves);
// The header line and the lines of points [from, to) of the curves, each ending in "\r\n".
std::string CsvHeader(size_t curveCount);
void AppendCsvRows(std::string& out, const std::vector<TCurveData>& curves, int from, int to);
// Writes every line to path at once; false when the file cannot be written.
bool ExportCsv(const TCsvTable& table, const QString& path);
bool ExportCsv(const std::vector<TCurveData>& curves, const QString& path);
// Starts the export of every line there is so far to path in chunks behind a progress
// dialog; returns at once. A cancelled or failed export removes its file; a failure is told.
void StartCsvExport(QWidget* parent, TCsvTable table, const QString& path);
// "Fehler beim Speichern: Datei kann nicht geöffnet werden." for path, modal.
void ShowExportFailure(QWidget* parent, const QString& path);
