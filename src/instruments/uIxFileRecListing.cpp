// The property rows of the file recorder, in the order the property panel shows them.
#include "editing/uPropertyEditor.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxFileRec.h"

namespace {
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
    RegisterListing(new TEEListing, 10);
    TEEETitel::Add("Dateirekorder");
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add<T>("Name", "Zeigen", &T::GetElemName, &T::SetElemName,
                                &T::GetShowName, &T::SetShowName);
    TEEEEingangUAuswahl::Add<T>(&T::GetSource, &T::SetSource, &T::GetShowSource,
                                &T::SetShowSource);
    TEEELinie::Add();
    TEEEIntPaar::Add<T>("Position", "X =", "Y =", &T::GetLeft, &T::SetLeft, &T::GetTop,
                        &T::SetTop);
    TEEEIntPaar::Add<T>("Abmaße", "Breite", "Höhe", &T::GetWidth, &T::SetWidth, &T::GetHeight,
                        &T::SetHeight);
    TEEELinie::Add();
    TEEEDateiauswahl::Add<T>("Dateiname", &T::GetRecFileName, &T::SetRecFileName);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add<T>("Nummerierung", "Aufzeichnen", &T::GetNumbering, &T::SetNumbering);
    TEEEAuswahlFeld::Add<T>("Zeitstempel", "Aufzeichnen", &T::GetTimeStamp, &T::SetTimeStamp);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add<T>("Dateiformat", "csv-kompatibel", &T::GetCsvFormat, &T::SetCsvFormat);
    TEEELinie::Add();
    TEEEBeschreibung::Add(220, QString::fromUtf8(Description));
    TEEELinie::Add();
}
