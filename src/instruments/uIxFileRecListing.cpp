// The property rows of the file recorder, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxRows.h"

namespace {
// Holds umlauts, so it has to go through QString::fromUtf8 before it is shown.
const char* const Description =
    "Schreibt eingehende numerische Werte in Datei. Optional können die Werte durchnummeriert "
    "werden und/oder mit einem Zeitstempel (in Sekunden) versehen werden. Nach dem Öffnen des "
    "Projekts und nach \"Werte zurücksetzen\" wird die Datei überschrieben. Ansonsten werden bei "
    "mehrmaligem Verbinden die Werte jeweils angehängt.\r"
    "Die Option \"csv-kompatibel\" ermöglicht eine Spaltentrennung beim Öffnen der Datei mit "
    "Tabellenkalkulationen.";
} // namespace

void TIxFileRec::BuildEditorListing()
{
    using T = TIxFileRec;
    // The row calls name no listing, so they have to stand between BeginListing and EndListing, in
    // the order wanted on the panel.
    BeginListing(KindCode, "Dateirekorder");
    AddNameRow();
    AddInputRow();
    AddGeometryRows();
    // Uses the same accessor pair as the "file" entry of BuildFileSet, so an edit and a loaded
    // project take the same path.
    TEEEDateiauswahl::Add<T>("Dateiname", &T::GetRecFileName, &T::SetRecFileName);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add<T>("Nummerierung", "Aufzeichnen", &T::GetNumbering, &T::SetNumbering);
    TEEEAuswahlFeld::Add<T>("Zeitstempel", "Aufzeichnen", &T::GetTimeStamp, &T::SetTimeStamp);
    TEEELinie::Add();
    // WriteSample looks at this flag for each line, but the "sep=;" line depends on its state when
    // a file is started afresh.
    TEEEAuswahlFeld::Add<T>("Dateiformat", "csv-kompatibel", &T::GetCsvFormat, &T::SetCsvFormat);
    EndListing(220, QString::fromUtf8(Description));
}
