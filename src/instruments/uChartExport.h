#pragma once
// The time charts' data export: every recorded point as a CSV line (time, then one column per
// curve) with the program's decimal separator, ";" between fields when that separator is ","
// (else ","). A value that is not a finite number is an empty field. Millions of points are
// written in chunks from the event loop behind a progress dialog that can cancel, so the
// window stays responsive. GUI thread.
#include <QSharedPointer>
#include <QString>
#include <string>
#include <vector>

class QWidget;
class QCPGraphData;
template <class T>
class QCPDataContainer;
using TCurveData = QSharedPointer<QCPDataContainer<QCPGraphData>>;

// The field separator for the current DecimalSeparator.
char CsvFieldSeparator();
// The header line and the lines of points [from, to) of the curves, each ending in "\r\n".
std::string CsvHeader(size_t curveCount);
void AppendCsvRows(std::string& out, const std::vector<TCurveData>& curves, int from, int to);
// Writes every point to path at once; false when the file cannot be written.
bool ExportCsv(const std::vector<TCurveData>& curves, const QString& path);
// Starts the export of every point recorded so far to path in chunks behind a progress
// dialog; returns at once. A cancelled or failed export removes its file; a failure is told.
void StartCsvExport(QWidget* parent, std::vector<TCurveData> curves, const QString& path);
// "Fehler beim Speichern: Datei kann nicht geöffnet werden." for path, modal.
void ShowExportFailure(QWidget* parent, const QString& path);
