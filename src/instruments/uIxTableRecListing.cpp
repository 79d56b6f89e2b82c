// The property rows of the table recorder, in the order the property panel shows them.
#include <QLineEdit>

#include "common/uConvert.h"
#include "editing/uFormulaCheck.h"
#include "editing/uPropertyRows.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxTableRec.h"
#include "widgets/uInputMark.h"

namespace {
// The quoted words name rows built in BuildEditorListing; a changed caption there has to be
// changed here too.
const char* const Description =
    "Schreibt alle Spalten in eine CSV-Tabelle. Jeder Befehl, der eine Spalte ändert, ergibt "
    "eine Zeile: die Zeit in Sekunden, dann der letzte Wert jeder Spalte. \"Nur geänderte "
    "Spalten\" lässt die übrigen Zellen leer.\r"
    "Trennzeichen: \";\" mit dem Dezimaltrennzeichen des Systems, oder \",\" mit Punkt.\r"
    "Beim Verbinden wird angehängt; nach dem Öffnen und nach \"Werte löschen\" beginnt die "
    "Datei neu.";

using T = TIxTableRec;

// "Spalte N": the column's formula, marked when it does not compile. An empty formula is no
// mistake: it leaves the column out.
class TColumnFormulaRow : public TEEEEingang {
public:
    // The lambdas capture column by value because they outlive the loop in BuildEditorListing that
    // supplies it. Indexes count from 0 and captions from 1, so column 0 is shown as "Spalte 1".
    explicit TColumnFormulaRow(int column)
    {
        // Check does the marking for this row, because an empty text is allowed here.
        ChecksFormula = false;
        SetCaption(QStringLiteral("Spalte %1").arg(column + 1));
        SetRowColor(InputRowColor);
        Bind<T>([column](T& table) { return table.GetColumnSource(column); },
                [column](T& table, const std::string& source) { table.SetColumnSource(column, source); });
        // After the row has written the formula.
        QObject::connect(Edit, &QLineEdit::editingFinished, this, [this] { Check(); });
    }

private:
    void Check()
    {
        const std::string formula = Edit->text().toStdString();
        // Blanks alone count as empty, as in the recorder's own HasFormula: "  " trims to nothing
        // and passes an empty problem text, while any other text is compiled for the message.
        MarkInvalid(Edit, TrimRight(formula).empty() ? QString() : FormulaProblem(formula, 1));
    }
};

void AddColumnRows(int column)
{
    // The formula row comes first, so each name row, which carries no number, stands directly
    // below the column it belongs to.
    new TColumnFormulaRow(column);
    auto* name = new TEEEZeichenfeld;
    name->SetCaption(QStringLiteral("Name"));
    name->Bind<T>([column](T& table) { return table.GetColumnName(column); },
                  [column](T& table, const std::string& text) { table.SetColumnName(column, text); });
}
} // namespace

// Rows are created between BeginListing and EndListing, and their order of creation is the order
// in the panel.
void TIxTableRec::BuildEditorListing()
{
    BeginListing(KindCode, QStringLiteral("Tabellenrekorder"));
    AddNameRow();
    AddGeometryRows();
    TEEEDateiauswahl::Add<T>(QStringLiteral("Dateiname"), &T::GetRecFileName, &T::SetRecFileName);
    TEEELinie::Add();
    // Columns 0 to 15 give "Spalte 1" to "Spalte 16", each with its name: 32 rows.
    for (int column = 0; column < ColumnCount; ++column)
        AddColumnRows(column);
    TEEELinie::Add();
    // Off means ";" with the program's decimal separator, on means "," with a point.
    TEEEAuswahlFeld::Add<T>(QStringLiteral("Trennzeichen"), QStringLiteral("Komma und Dezimalpunkt"),
                            &T::GetCommaSeparated, &T::SetCommaSeparated);
    TEEEAuswahlFeld::Add<T>(QStringLiteral("Zeilen"), QStringLiteral("Nur geänderte Spalten"),
                            &T::GetSparse, &T::SetSparse);
    EndListing(260, QString::fromUtf8(Description));
}
