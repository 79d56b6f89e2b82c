#include "instruments/uIxTableRec.h"

#include <cmath>

#include "common/uConvert.h"
#include "common/uNumberFormat.h"
#include "protocol/uTerminal.h"

// A column's formula: a sub-element registered on the channels it reads, which hands every
// value to its recorder.
class TIxTableRec::TColumn : public TIxElement {
public:
    TColumn(TIxTableRec* recorder, int column)
        : TIxElement(recorder)
        , Recorder(recorder)
        , Column(column)
    {
    }
    // Decoding thread, under the decoder lock.
    void SetValue(double value) override
    {
        TIxElementBase::SetValue(value);
        Recorder->ColumnValue(Column, value);
    }

private:
    TIxTableRec* Recorder;
    int Column;
};

namespace {
constexpr const char* LineEnd = "\r\n";

// The channel of a formula that is one channel alone ("#5", blanks around it allowed), or -1.
int PlainChannel(std::string_view formula)
{
    const std::string_view text = TrimRight(formula);
    const size_t hash = text.find_first_not_of(" \t");
    if (hash == std::string_view::npos || text[hash] != '#')
        return -1;
    const std::string_view digits = text.substr(hash + 1);
    int32_t channel = -1;
    if (digits.empty() || digits.size() > 3 || !TextToInt(digits, channel))
        return -1;
    return channel;
}

// A CSV field (RFC 4180): quoted, with its quotes doubled, where it holds the separator, a
// quote or a line break; as it is otherwise.
void AppendField(std::string& line, std::string_view text, char separator)
{
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}
} // namespace

TIxTableRec::TIxTableRec(QWidget* owner)
    : TIxRecorder(owner)
{
    Kind = KindCode;
    TypeName = "IxTableRec";
    InputKind = 0; // the columns carry the formulas
    ShowSource = false;
    FileSet = ClassFileSet;
    ElemName = "Tabelle";
    for (int column = 0; column < ColumnCount; ++column) {
        Columns[column] = new TColumn(this, column);
        AdoptSubElement(Columns[column], column == 0 ? "#1" : "");
    }
    CellOf.fill(-1);
    UpdateCaption();
}

TIxTableRec::~TIxTableRec()
{
    EndWriting();
    // The columns hand their values to this recorder: no reader may reach them once it goes.
    for (TColumn* column : Columns)
        column->Detach();
}

std::string TIxTableRec::GetColumnSource(int column) const
{
    return Columns.at(static_cast<size_t>(column))->Source;
}

void TIxTableRec::SetColumnSource(int column, const std::string& source)
{
    Columns.at(static_cast<size_t>(column))->SetSource(source);
    UpdateEditFrame();
}

std::string TIxTableRec::GetColumnName(int column) const
{
    return ColumnNames.at(static_cast<size_t>(column));
}

void TIxTableRec::SetColumnName(int column, const std::string& name)
{
    ColumnNames.at(static_cast<size_t>(column)) = CutText(name, 32);
}

std::string TIxTableRec::GetSeparatorName() const
{
    return CommaSeparated ? "comma" : "semicolon";
}

void TIxTableRec::SetSeparatorName(const std::string& name)
{
    if (name == "comma" || name == "semicolon")
        CommaSeparated = name == "comma";
}

bool TIxTableRec::HasFormula(int column) const
{
    return !TrimRight(Columns[static_cast<size_t>(column)]->Source).empty();
}

char TIxTableRec::DecimalMark() const
{
    return CommaSeparated ? '.' : DecimalSeparator;
}

std::string TIxTableRec::HeaderLine() const
{
    const char separator = FieldSeparator();
    std::string line = "Zeit [s]";
    for (int column = 0; column < ColumnCount; ++column) {
        if (!HasFormula(column))
            continue;
        const std::string_view source = TrimRight(Columns[column]->Source);
        const std::string& name = ColumnNames[column];
        std::string title(name.empty() ? source.substr(source.find_first_not_of(" \t")) : name);
        if (const int channel = PlainChannel(source); !name.empty() && channel >= 0)
            title += " (#" + std::to_string(channel) + ")";
        line += separator;
        AppendField(line, title, separator);
    }
    return line;
}

void TIxTableRec::StreamStart()
{
    if (HeaderLine() != StartedHeader)
        AppendNext = false;
    TIxRecorder::StreamStart();
}

void TIxTableRec::ChooseColumns()
{
    Separator = FieldSeparator();
    Decimal = DecimalMark();
    Cells.clear();
    CellOf.fill(-1);
    for (int column = 0; column < ColumnCount; ++column) {
        if (!HasFormula(column))
            continue;
        CellOf[column] = static_cast<int>(Cells.size());
        Cells.emplace_back();
    }
}

void TIxTableRec::WriteStart(bool append)
{
    // Every recording starts with no value in any column: a line is a snapshot of this one.
    ChooseColumns();
    if (append) {
        // The reconnect: a line with the time alone, where the recording goes on.
        WriteLine(PausedTime, 0);
        return;
    }
    StartedHeader = HeaderLine();
    File.Lines() += StartedHeader;
    File.Lines() += LineEnd;
}

void TIxTableRec::ColumnValue(int column, double value)
{
    if (!Recording)
        return;
    // The first value of a command takes its time; the others of the command share it.
    const uint64_t command = Terminal->NumberCommands;
    if (command != LastCommand) {
        LastCommand = command;
        LastTime = Now() - StartTick;
    }
    if (AdmitValue())
        ValueQueued(Queue.Push({command, LastTime, column, value}));
}

int64_t TIxTableRec::TakeQueued()
{
    const size_t before = Pending.size();
    Queue.TakeInto(Pending);
    return static_cast<int64_t>(Pending.size() - before);
}

void TIxTableRec::WriteTaken()
{
    // Taken under the decoder lock, the list holds whole commands: the values of one command
    // stand together.
    size_t next = 0;
    while (next < Pending.size()) {
        const TChange& first = Pending[next];
        uint32_t changed = 0;
        int64_t values = 0;
        for (; next < Pending.size() && Pending[next].Command == first.Command; ++next, ++values) {
            const TChange& change = Pending[next];
            const int cell = CellOf[static_cast<size_t>(change.Column)];
            if (cell < 0)
                continue;
            std::string& text = Cells[static_cast<size_t>(cell)];
            text.clear();
            // A value that is not a finite number is an empty cell, as in the charts' export.
            if (std::isfinite(change.Value))
                AppendReal(text, change.Value, Decimal);
            changed |= 1u << cell;
        }
        if (File.HasRoom())
            WriteLine(first.Time, changed);
        else
            File.CountLost(values);
    }
    ReleaseBurst(Pending);
}

void TIxTableRec::WriteLine(int64_t time, uint32_t changed)
{
    std::string& lines = File.Lines();
    AppendFixed(lines, static_cast<double>(time) / 1000.0, 3, Decimal);
    for (size_t cell = 0; cell < Cells.size(); ++cell) {
        lines += Separator;
        if (!Sparse || (changed & (1u << cell)))
            lines += Cells[cell];
    }
    lines += LineEnd;
}
