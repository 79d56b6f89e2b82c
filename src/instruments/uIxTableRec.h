#pragma once
// The table recorder: all its columns in one CSV file (RFC 4180) that spreadsheets and data
// tools read as it is. A header line "Zeit [s]" and the columns' names, then one line per
// decoded command that gave any column a value: the recording time in seconds and every
// column's latest value (or, sparse, only the cells that changed). It records while the
// interfaces are connected, with every guarantee of the file recorder (TIxRecorder); on the run
// sheet it is hidden.
//
// Each column's formula is a sub-element that hands its value to the recorder. The channel
// table counts the number commands (NumberCommands), so the values one command gives to
// several columns are told apart from the next command's and make one line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "instruments/uIxRecorder.h"
#include "instruments/uSampleQueue.h"

class TFLSet;

class TIxTableRec : public TIxRecorder {
    Q_OBJECT
public:
    explicit TIxTableRec(QWidget* owner);
    ~TIxTableRec() override;

    static constexpr int KindCode = 11;
    static constexpr int ColumnCount = 16;
    // A new recorder on InstrumentSheet, shown. GUI thread.
    static TIxTableRec* CreateOnSheet() { return NewOnSheet<TIxTableRec>(); }
    // The property rows and the entries of the project-file section, built once at start-up
    // (uIxTableRecListing, uIxTableRecFileSet); the section itself is declared by the kind list.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    // One value a column's formula gave, as the reader queues it: the command it came with
    // (Terminal's NumberCommands), the recording time of that command in milliseconds, the
    // column (0 to 15) and the value.
    struct TChange {
        uint64_t Command;
        int64_t Time;
        int Column;
        double Value;
    };

    // Decoding thread, under the decoder lock: the column's formula gave value. Queued while
    // the file is open.
    void ColumnValue(int column, double value);

    // The header line for the columns and the separator as they are now, without line end.
    std::string HeaderLine() const;

    // Accessors of the property rows and file entries (column 0 to 15). GUI thread.
    std::string GetColumnSource(int column) const;
    void SetColumnSource(int column, const std::string& source);
    std::string GetColumnName(int column) const;
    void SetColumnName(int column, const std::string& name);
    // "Trennzeichen": false writes ";" with the program's decimal separator, true "," with ".".
    bool GetCommaSeparated() const { return CommaSeparated; }
    void SetCommaSeparated(bool comma) { CommaSeparated = comma; }
    // The same as the file entry's text: "semicolon" or "comma"; other texts are ignored.
    std::string GetSeparatorName() const;
    void SetSeparatorName(const std::string& name);
    // "Nur geänderte Spalten".
    bool GetSparse() const { return Sparse; }
    void SetSparse(bool sparse) { Sparse = sparse; }

    // A header changed since the file was started (other columns, another separator) starts
    // the file anew: a table has one header.
    void StreamStart() override;

protected:
    void WriteStart(bool append) override;
    int64_t TakeQueued() override;
    void WriteTaken() override;
    void DropTaken() override { Pending.clear(); }

private:
    class TColumn;

    char FieldSeparator() const { return CommaSeparated ? ',' : ';'; }
    char DecimalMark() const;
    // False for an empty formula (or blanks alone): the column is left out of the file.
    bool HasFormula(int column) const;
    // The columns with a formula, in order, as the file records them from now on.
    void ChooseColumns();
    // A line of the time and the cells: every recorded column's latest value, or with Sparse
    // only the cells whose bit in changed is set.
    void WriteLine(int64_t time, uint32_t changed);

    std::array<TColumn*, ColumnCount> Columns{}; // sub-elements, owned through SubElements
    std::array<std::string, ColumnCount> ColumnNames;
    bool CommaSeparated = false;
    bool Sparse = false;

    // Decoding thread, under the decoder lock: the command the last value came with, and its time.
    uint64_t LastCommand = 0;
    int64_t LastTime = 0;

    TSampleQueue<TChange> Queue;  // filled by the reader thread
    std::vector<TChange> Pending; // writer thread: taken over, not yet written

    // GUI thread, fixed for one recording: the file's separators and its cells' latest texts
    // (empty while a column has no value yet).
    char Separator = ';';
    char Decimal = ',';
    std::array<int, ColumnCount> CellOf{}; // the cell of a column, or -1 when not recorded
    std::vector<std::string> Cells;
    std::string StartedHeader; // the header the file was started with
};
