// The table recorder with real files and the real decoder: the header and its quoting with both
// separators, snapshot and sparse lines, one line per command however many columns it feeds,
// the reconnect line, the file recorder's guarantees, a flood through a real reader thread, and
// its project-file section.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <thread>

#include "common/uConvert.h"
#include "common/uErrorText.h"
#include "common/uFailures.h"
#include "editing/PropertyTestHost.h"
#include "instruments/DecodeHost.h"
#include "instruments/RecorderFixture.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxTableRec.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uConnection.h"
#include "projects/uFileLoader.h"
#include "widgets/uInputMark.h"

namespace {

std::string Raw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a file without their line ends; every line must end in CR LF.
std::vector<std::string> CsvLines(const std::string& path)
{
    const std::string text = Raw(path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The recorder's millisecond counter in the tests that set the time themselves.
std::atomic<int64_t> FakeNow{0};
int64_t FakeClock()
{
    return FakeNow.load();
}

class TableRecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        ProjectFolder = Dir.path().toStdString() + "/";
        Table = TIxTableRec::CreateOnSheet();
        Table->SetRecFileName("tabelle.csv");
        FakeNow = 1000;
        TIxRecorder::Clock = &FakeClock;
    }
    void TearDown() override
    {
        TInstrumentHost::DestroyElements();
        TIxPort::FreeAll();
        ProjectFolder.clear();
        DecimalSeparator = ',';
        TIxRecorder::Clock = nullptr;
        TRecordFile::WriteFile = nullptr;
        TRecordFile::MaxUnwritten = SavedBound;
    }

    // The columns' formulas and names; the other columns are emptied. Then the dependency
    // build, as entering the run sheet does.
    void Columns(const std::vector<std::pair<std::string, std::string>>& columns)
    {
        for (int column = 0; column < TIxTableRec::ColumnCount; ++column) {
            const bool given = column < static_cast<int>(columns.size());
            Table->SetColumnSource(column, given ? columns[column].first : "");
            Table->SetColumnName(column, given ? columns[column].second : "");
        }
        TDecodeHost::Build();
    }

    // Commands as a reader decodes them, each after 10 ms more.
    void Receive(std::initializer_list<const char*> commands)
    {
        for (const char* command : commands) {
            FakeNow += 10;
            TDecodeHost::Decode(command);
        }
    }

    std::vector<std::string> Lines() { return CsvLines(ProjectFolder + "tabelle.csv"); }

    TInstrumentHost Host;
    TDecodeHost Formulas;
    QTemporaryDir Dir;
    TIxTableRec* Table = nullptr;
    const size_t SavedBound = TRecordFile::MaxUnwritten;
};

TEST_F(TableRecTest, AFreshRecorderRecordsChannelOneUnderItsOwnName)
{
    EXPECT_EQ(Table->Kind, TIxTableRec::KindCode);
    EXPECT_EQ(Table->ElemName, "Tabelle");
    EXPECT_TRUE(Table->HideInRunMode);
    EXPECT_TRUE(Table->Streams);
    EXPECT_EQ(Table->GetColumnSource(0), "#1");
    for (int column = 1; column < TIxTableRec::ColumnCount; ++column)
        EXPECT_EQ(Table->GetColumnSource(column), "");
    EXPECT_EQ(Table->CaptionLabel->text(), "Tabelle");
    EXPECT_EQ(Table->HeaderLine(), "Zeit [s];#1");
}

TEST_F(TableRecTest, TheHeaderNamesTheColumnsAndQuotesWhatHoldsTheSeparatorOrQuotes)
{
    Columns({{"#1", "Druck"},
             {"min(#1;#2)", ""},
             {"#2*2,5", ""},
             {" #003 ", ""},
             {"", "leer"},
             {"#4", "a;b,c"},
             {"#5", "Zitat \"x\""}});
    struct Case {
        bool Comma;
        char Decimal;
        const char* Header;
        const char* Line;
    };
    const Case cases[] = {
        {false, ',', "Zeit [s];Druck (#1);\"min(#1;#2)\";#2*2,5;#003;\"a;b,c (#4)\";\"Zitat \"\"x\"\" (#5)\"",
         "0,010;1,5;0;;;;"},
        {false, '.', "Zeit [s];Druck (#1);\"min(#1;#2)\";#2*2,5;#003;\"a;b,c (#4)\";\"Zitat \"\"x\"\" (#5)\"",
         "0.010;1.5;0;;;;"},
        {true, ',', "Zeit [s],Druck (#1),min(#1;#2),\"#2*2,5\",#003,\"a;b,c (#4)\",\"Zitat \"\"x\"\" (#5)\"",
         "0.010,1.5,0,,,,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header);
        DecimalSeparator = c.Decimal;
        Table->SetCommaSeparated(c.Comma);
        Table->ResetValue();
        FakeNow = 1000;
        Table->StreamStart();
        Receive({"#1F1,5;"});
        Table->StreamStop();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.Header);
        EXPECT_EQ(lines[1], c.Line);
    }
    EXPECT_EQ(Table->GetSeparatorName(), "comma");
}

TEST_F(TableRecTest, EveryLineIsASnapshotOrWithSparseHoldsOnlyTheChangedCells)
{
    Columns({{"#1", "a"}, {"#2", "b"}, {"#3/#1", "c"}});
    struct Case {
        bool Sparse;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {false, {"0,010;2;;1,5", "0,020;2;7;1,5", "0,030;4;7;0,75", "0,040;4;-1E-7;0,75",
                 "0,050;4;-1E-7;2,5E+20", "0,080;0;-1E-7;"}},
        {true, {"0,010;2;;1,5", "0,020;;7;", "0,030;4;;0,75", "0,040;;-1E-7;", "0,050;;;2,5E+20",
                "0,080;0;;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sparse ? "sparse" : "snapshot");
        Table->SetSparse(c.Sparse);
        Table->ResetValue();
        {
            TDecoderLock lock(this);
            Terminal->ClearChannels(); // the channels' values of the case before go
        }
        TDecodeHost::Build();
        TDecodeHost::Decode("#3F3;"); // before the recording: no line, but #3 holds 3
        FakeNow = 1000;
        Table->StreamStart();
        Receive({"#1F2;", "#2F7;", "#1F4;", "#2F-1e-7;", "#3F1E21;"});
        // Neither reaches a column as a number: a channel no formula reads, and a text.
        Receive({"#7F5;", "#1SText;"});
        // #3/#1 has no finite value now: its cell is empty.
        Receive({"#1F0;"});
        Table->StreamStop();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), c.Lines.size() + 1);
        for (size_t i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(lines[i + 1], c.Lines[i]);
    }
}

TEST_F(TableRecTest, OneCommandFeedingTwoColumnsGivesOneLine)
{
    Columns({{"#1", "x"}, {"#1*2", "doppelt"}, {"#2", "y"}});
    Table->StreamStart();
    Receive({"#1F3;", "#2F1;", "#1F4;"});
    Table->Refresh(); // the copy step comes between commands only
    QCoreApplication::processEvents();
    Receive({"#1F5;"});
    Table->StreamStop();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zeit [s];x (#1);doppelt;y (#2)", "0,010;3;6;",
                                                 "0,020;3;6;1", "0,030;4;8;1", "0,040;5;10;1"}));
}

TEST_F(TableRecTest, AReconnectStartsWithALineOfTheTimeAloneAndTheTimeGoesOnWithoutTheGap)
{
    Columns({{"#1", "a"}, {"#2", "b"}});
    Table->StreamStart();
    Receive({"#1F1;", "#2F2;"});
    FakeNow += 5;
    Table->StreamStop();
    FakeNow += 60000; // disconnected for a minute
    Table->StreamStart();
    Receive({"#2F3;"});
    Table->StreamStop();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zeit [s];a (#1);b (#2)", "0,010;1;", "0,020;1;2",
                                                 "0,025;;", "0,035;;3"}));

    struct Case {
        const char* Name;
        std::function<void()> Change;
    };
    const Case anew[] = {
        {"Werte löschen", [this] { Table->ResetValue(); }},
        {"another column", [this] { Columns({{"#1", "a"}, {"#2", "b"}, {"#3", "c"}}); }},
        {"another name", [this] { Table->SetColumnName(0, "A"); }},
        {"another separator", [this] { Table->SetCommaSeparated(true); }},
    };
    for (const Case& c : anew) {
        SCOPED_TRACE(c.Name);
        c.Change();
        Table->StreamStart();
        Receive({"#2F4;"});
        Table->StreamStop();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 2u) << "the file starts anew";
        EXPECT_EQ(lines[0], Table->HeaderLine());
        EXPECT_EQ(lines[1].substr(0, 6), Table->GetCommaSeparated() ? "0.010," : "0,010;") << lines[1];
    }
    Table->SetSparse(true); // the cells written, not the columns: appended to
    Table->StreamStart();
    Table->StreamStop();
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(TableRecTest, ValuesWhileNoFileIsOpenAreDiscarded)
{
    Columns({{"#1", ""}});
    Receive({"#1F1;"});
    Table->Refresh();
    Table->StreamStart();
    Receive({"#1F2;"});
    Table->StreamStop();
    Receive({"#1F3;"});
    Table->Refresh();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zeit [s];#1", "0,010;2"}));
}

// One file, one recorder, whatever the kind: the second fails with its reason and the first
// loses nothing. A file recorder's earlier recording may be started anew as a table.
TEST_F(TableRecTest, AFileAlreadyRecordedByAFileRecorderIsNotRecordedAgain)
{
    Columns({{"#1", ""}});
    TIxFileRec* file = TIxFileRec::CreateOnSheet();
    file->SetSource("#1");
    file->SetRecFileName("tabelle.csv");
    TDecodeHost::Build();
    file->StreamStart();
    Table->StreamStart();
    EXPECT_FALSE(Table->IsRecording());
    const std::string why =
        ProjectFolder + "tabelle.csv: wird schon von Rekorder \"Rekorder\" aufgezeichnet";
    EXPECT_EQ(Table->GetFailureReason(), why);
    EXPECT_EQ(TFailureList::ReasonOf(Table), "Rekorder \"Tabelle\": " + why);
    Receive({"#1F1;", "#1F2;"});
    Table->StreamStop();
    file->StreamStop();
    const std::string recorded = Raw(ProjectFolder + "tabelle.csv");
    EXPECT_NE(recorded.find("\n1 1\n2 2\n"), std::string::npos) << recorded;

    file->SetRecFileName("anderswo.dat");
    Table->StreamStart();
    EXPECT_TRUE(Table->IsRecording());
    EXPECT_EQ(Table->GetFailureReason(), "");
    Table->StreamStop();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zeit [s];#1"}));

    // The other way round, and a file that is no recording is left alone.
    Table->StreamStart();
    file->SetRecFileName("tabelle.csv");
    file->StreamStart();
    EXPECT_FALSE(file->IsRecording());
    Table->StreamStop();
    std::ofstream(ProjectFolder + "brief.csv", std::ios::binary) << "Liebe Grüße\r\n";
    Table->SetRecFileName("brief.csv");
    Table->ResetValue();
    Table->StreamStart();
    EXPECT_EQ(Table->GetFailureReason(), ProjectFolder + "brief.csv: Datei ist keine Aufzeichnung");
    EXPECT_EQ(Raw(ProjectFolder + "brief.csv"), "Liebe Grüße\r\n");
}

TEST_F(TableRecTest, AFullDiskCutsNoLineTheLinesWaitAndWhatFindsNoRoomIsCounted)
{
    Columns({{"#1", ""}, {"#1*10", ""}});
    TRecordFile::WriteFile = &FillingDisk;
    DiskRoom = -1;
    FullWrites = 0;
    Table->StreamStart();
    const size_t headerSize = Raw(ProjectFolder + "tabelle.csv").size();
    DiskRoom = 14; // "0,010;1;10\r\n" fits, the next line would be cut
    Receive({"#1F1;", "#1F2;", "#1F3;"});
    TIxRecorder::WriteAllHeld(); // a round of the writer, and the failure it shows
    QCoreApplication::processEvents();
    EXPECT_EQ(Raw(ProjectFolder + "tabelle.csv").size(), headerSize + 12) << "whole lines only";
    const std::string why = ProjectFolder + "tabelle.csv: " + SystemErrorText(ENOSPC);
    EXPECT_EQ(Table->GetFailureReason(), why + ", 2 Zeilen warten");

    TRecordFile::MaxUnwritten = 1; // no room for more: the next command's two values are lost
    Receive({"#1F4;"});
    DiskRoom = -1;
    Table->StreamStop();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zeit [s];#1;#1*10", "0,010;1;10", "0,020;2;20",
                                                 "0,030;3;30"}));
    EXPECT_EQ(Table->GetFailureReason(), ProjectFolder + "tabelle.csv: 2 Werte verloren");
}

// Values through a real reader thread: a device floods four channels over a pseudo-terminal
// while the alive tick hands the values over; every command is one line, in order.
TEST_F(TableRecTest, AFloodOfAHundredThousandValuesOverFourChannelsIsRecordedWithoutLoss)
{
    constexpr long Count = 100000;
    TIxRecorder::Clock = nullptr;
    Columns({{"#1", "a"}, {"#2", "b"}, {"#3", "c"}, {"#4", "d"}});
    PortTest::TPty pty;
    ASSERT_TRUE(pty.Ok());
    auto* serial = new TComPort();
    serial->PortName = pty.SlavePath;
    TComPort::ShowMessage = [](const std::string& text, std::function<void()> closed) {
        ADD_FAILURE() << text;
        closed();
    };
    Connection->Connect();
    ASSERT_TRUE(QTest::qWaitFor([] { return Connection->Connected; }, 20000));
    ASSERT_TRUE(Table->IsRecording());

    std::string stream;
    for (long n = 1; n <= Count; ++n)
        stream += "#" + std::to_string(1 + (n - 1) % 4) + "F" + std::to_string(n) + ";";
    // The device writes as fast as the port takes it, and stops when asked.
    std::jthread device([&pty, &stream](std::stop_token stop) {
        ::fcntl(pty.Master, F_SETFL, ::fcntl(pty.Master, F_GETFL) | O_NONBLOCK);
        size_t sent = 0;
        while (sent < stream.size() && !stop.stop_requested()) {
            pollfd entry{pty.Master, POLLOUT, 0};
            if (::poll(&entry, 1, 50) != 1)
                continue;
            const ssize_t n = ::write(pty.Master, stream.data() + sent, stream.size() - sent);
            if (n > 0)
                sent += static_cast<size_t>(n);
        }
    });
    const auto lastDecoded = [] {
        TDecoderLock lock(&FakeNow);
        return Terminal->Kanal[4].Value == Count;
    };
    const bool decoded = QTest::qWaitFor(lastDecoded, 60000);
    device.request_stop();
    device.join();
    Connection->Disconnect();
    TComPort::ShowMessage = nullptr;
    ASSERT_TRUE(decoded);

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(Count + 1));
    EXPECT_EQ(lines[0], "Zeit [s];a (#1);b (#2);c (#3);d (#4)");
    long latest[4] = {0, 0, 0, 0};
    double lastTime = 0;
    for (long n = 1; n <= Count; ++n) {
        latest[(n - 1) % 4] = n;
        std::string expected;
        for (long value : latest)
            expected += ";" + (value ? std::to_string(value) : std::string());
        const std::string& line = lines[static_cast<size_t>(n)];
        const size_t cells = line.find(';');
        ASSERT_EQ(line.substr(cells), expected) << "line " << n;
        double time = 0;
        ASSERT_TRUE(TextToReal(line.substr(0, cells), time)) << line;
        ASSERT_GE(time, lastTime) << "line " << n;
        lastTime = time;
    }
}

TEST_F(TableRecTest, TheSectionHoldsTheSetColumnsOnlyAndReadsBackToTheSameBytes)
{
    TProjectHost project;
    TInstrumentHost::DestroyElements();
    TIxTableRec* table = TIxTableRec::CreateOnSheet();
    table->SetLeft(20);
    table->SetTop(30);
    table->SetWidth(200);
    table->SetRecFileName("werte.csv");
    table->SetColumnSource(0, "");
    table->SetColumnSource(2, "min(#1;#2)");
    table->SetColumnName(2, "Kleinster");
    table->SetColumnName(15, "nur Name");
    table->SetCommaSeparated(true);
    table->SetSparse(true);
    const std::string saved = project.Save("a.orvp");
    EXPECT_EQ(saved, "IXTABLEREC\r\n"
                     "denom \"Tabelle\"\r\n"
                     "showDenom true\r\n"
                     "position x=20 y=30\r\n"
                     "size x=200 y=40\r\n"
                     "file \"werte.csv\"\r\n"
                     "source1 \"\"\r\n"
                     "source3 \"min(#1;#2)\"\r\n"
                     "name3 \"Kleinster\"\r\n"
                     "name16 \"nur Name\"\r\n"
                     "separator \"comma\"\r\n"
                     "sparse true\r\n");

    TInstrumentHost::DestroyElements();
    project.Load(saved);
    ASSERT_EQ(ElementList.size(), 1u + TIxTableRec::ColumnCount);
    auto* loaded = dynamic_cast<TIxTableRec*>(ElementList.front());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetColumnSource(0), "");
    EXPECT_EQ(loaded->GetColumnSource(2), "min(#1;#2)");
    EXPECT_EQ(loaded->GetColumnName(15), "nur Name");
    EXPECT_TRUE(loaded->GetCommaSeparated());
    EXPECT_TRUE(loaded->GetSparse());
    EXPECT_EQ(project.Save("b.orvp"), saved);

    // A fresh recorder writes no column line at all; an unknown separator is ignored.
    TInstrumentHost::DestroyElements();
    project.Load("IXTABLEREC\r\nseparator \"tab\"\r\n");
    const std::string fresh = project.Save("c.orvp");
    EXPECT_EQ(fresh.find("source"), std::string::npos);
    EXPECT_EQ(fresh.find("name"), std::string::npos);
    EXPECT_NE(fresh.find("separator \"semicolon\"\r\n"), std::string::npos);
}

TEST_F(TableRecTest, TheListingEditsEveryColumnAndMarksOnlyAFormulaThatDoesNotCompile)
{
    TPropertyHost properties;
    TIxTableRec::BuildEditorListing();
    TPropertyEditor::ShowElement(Table);
    std::vector<QLineEdit*> formulas;
    std::vector<QLineEdit*> names;
    for (TEEEintrag* row : Listings.at(TIxTableRec::KindCode)->Rows) {
        auto* field = dynamic_cast<TEEEZeichenfeld*>(row);
        if (!field)
            continue;
        const QString caption = field->CaptionLabel->text();
        if (caption.startsWith(QStringLiteral("Spalte ")))
            formulas.push_back(field->Edit);
        else if (caption == QStringLiteral("Name"))
            names.push_back(field->Edit);
    }
    ASSERT_EQ(formulas.size(), 16u);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(formulas[0]->text(), "#1");

    const auto type = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    };
    type(formulas[15], QStringLiteral("#7*("));
    EXPECT_EQ(Table->GetColumnSource(15), "#7*(");
    EXPECT_TRUE(IsMarkedInvalid(formulas[15]));
    type(formulas[15], QString());
    EXPECT_FALSE(IsMarkedInvalid(formulas[15])) << "an empty column is left out, no mistake";
    type(formulas[9], QStringLiteral("#9/2"));
    type(names[9], QStringLiteral("Hälfte"));
    EXPECT_FALSE(IsMarkedInvalid(formulas[9]));
    EXPECT_EQ(Table->HeaderLine(), "Zeit [s];#1;Hälfte");
}

} // namespace
