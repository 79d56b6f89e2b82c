// The file recorder with real files: layouts, appending, numbering, time and lost-file cases.
#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <iterator>
#include <unistd.h>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>

#include "common/uErrorText.h"
#include "common/uConvert.h"
#include "common/uFailures.h"
#include "projects/uFileHandling.h"
#include "interfaces/PortTestSupport.h"
#include "shell/ProgramFixture.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"
#include "RecorderFixture.h"
#include "instruments/uIxFileRec.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

namespace {

class FileRecTest : public RecorderFixture {
protected:
    // Values as the decoder delivers them: under the decoder lock.
    void Deliver(std::initializer_list<double> values)
    {
        TDecoderLock lock(this);
        for (double v : values)
            Recorder->SetValue(v);
    }

    // Reads the default file name only; tests that record under another name call ReadLines with
    // their own path.
    std::vector<std::string> Lines() { return ReadLines(ProjectFolder + "record.dat"); }
};

// The date and time change with every run, so the pattern only asks for two non-empty parts with a
// space between them: "--- 16.12.26 18:00 ---" matches, "------" does not.
const std::regex DashedLine(R"(--- .+ .+ ---)");

// Gives the exact bytes, line ends and NULs included, for the tests that must show a file was left
// untouched.
std::string Raw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const std::string& path, const std::string& content)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a recorder opens it.
    std::ofstream(path, std::ios::binary) << content;
}

// The recorder's millisecond counter in the tests that set the time themselves.
std::atomic<int64_t> FakeNow{0};
// Time moves only when a test changes FakeNow, so the recorded times do not depend on how fast the
// machine runs.
int64_t FakeClock()
{
    return FakeNow.load();
}

TEST_F(FileRecTest, ANewRecordingStartsWithTheDashedLineAndNumbersEachValue)
{
    EXPECT_EQ(Recorder->Kind, 10);
    EXPECT_TRUE(Recorder->HideInRunMode);
    EXPECT_TRUE(Recorder->Streams);
    EXPECT_EQ(Recorder->ElemName, "Rekorder");

    Recorder->StreamStart();
    Deliver({12.3, -4});
    Recorder->Refresh();
    // Delivered after a Refresh, yet numbered 3: the count runs through the whole recording and
    // does not begin again with each interval.
    Deliver({5e20});
    Recorder->StreamStop();

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], DashedLine)) << lines[0];
    EXPECT_EQ(lines[1], "1 12,3");
    EXPECT_EQ(lines[2], "2 -4");
    EXPECT_EQ(lines[3], "3 5E+20");
}

TEST_F(FileRecTest, SpreadsheetLayoutStartsWithSepAndEndsEveryFieldWithASemicolon)
{
    struct Case {
        bool Numbering, TimeStamp;
        char Separator;
        // The separator applies to the time as well as to the value. With a comma and both columns
        // on, 7.5 gives a line such as "1;0,00;7,5;"; a column that is switched off leaves no
        // empty field behind.
        std::regex Line;
    };
    const Case cases[] = {
        {true, true, ',', std::regex(R"(1;\d+,\d\d;7,5;)")},
        {false, true, '.', std::regex(R"(\d+\.\d\d;7\.5;)")},
        {true, false, '.', std::regex(R"(1;7\.5;)")},
        {false, false, ',', std::regex(R"(7,5;)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.Separator) + (c.Numbering ? " numbered" : "") +
                     (c.TimeStamp ? " timed" : ""));
        DecimalSeparator = c.Separator;
        Recorder->SetCsvFormat(true);
        Recorder->SetNumbering(c.Numbering);
        Recorder->SetTimeStamp(c.TimeStamp);
        Recorder->ResetValue(); // start the file anew
        Recorder->StreamStart();
        Deliver({7.5});
        Recorder->StreamStop();
        const auto lines = Lines();
        // The sep line, the dashed line and one value. A start without the reset above would
        // append to the previous case's lines and give more.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "sep=;");
        EXPECT_TRUE(std::regex_match(lines[1], DashedLine));
        EXPECT_TRUE(std::regex_match(lines[2], c.Line)) << lines[2];
    }
}

TEST_F(FileRecTest, ReconnectingAppendsAndContinuesNumberAndTimeWithoutTheGap)
{
    Recorder->SetTimeStamp(true);
    // sscanf reads the times back with %lf, which expects a point in the C locale; at a comma it
    // would stop after the whole seconds.
    DecimalSeparator = '.';
    TIxFileRec::Clock = &FakeClock;
    FakeNow = 1000;
    Recorder->StreamStart();
    FakeNow += 40;
    Deliver({1});
    FakeNow += 10;
    Recorder->StreamStop();
    // The values arrive at 1040 and 1700 on the fake clock, with the recorder stopped from 1050 to
    // 1650. Leaving out the gap, they are 10 + 50 = 60 ms apart, or 0.06 s; counting it would give
    // 0.66 s and break the 0.5 limit below.
    FakeNow += 600; // disconnected for a while
    Recorder->StreamStart();
    FakeNow += 50;
    Deliver({2});
    Recorder->StreamStop();

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[2], DashedLine));
    double first = 0, second = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "1 %lf 1", &first), 1) << lines[1];
    ASSERT_EQ(std::sscanf(lines[3].c_str(), "2 %lf 2", &second), 1) << lines[3];
    EXPECT_GE(second, first);
    EXPECT_LT(second - first, 0.5); // the 600 ms while disconnected do not count

    Recorder->ResetValue(); // "Werte löschen": the next recording starts the file anew at 1
    Recorder->StreamStart();
    Deliver({3});
    Recorder->StreamStop();
    const auto fresh = Lines();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[1].substr(0, 2), "1 ");
}

TEST_F(FileRecTest, EveryValueOfOneIntervalIsWrittenHoweverMany)
{
    Recorder->SetNumbering(false);
    Recorder->StreamStart();
    for (int i = 1; i <= 5000; ++i)
        Deliver({static_cast<double>(i)});
    Recorder->Refresh();
    Recorder->StreamStop();
    const auto lines = Lines();
    // The dashed line takes index 0, so value i stands at index i.
    ASSERT_EQ(lines.size(), 5001u);
    for (int i = 1; i <= 5000; ++i)
        ASSERT_EQ(lines[i], std::to_string(i));
}

TEST_F(FileRecTest, TheRecorderWritesOnItsOwnThreadWhileTheWindowIsHeldUp)
{
    Recorder->SetNumbering(false);
    Recorder->StreamStart();
    Deliver({1, 2, 3});
    // No tick, no event: the window does nothing while the lines reach the file.
    ASSERT_TRUE(PortTest::WaitUntil([this] { return Lines().size() == 4; }));
    // The dashed line is compared with itself because its time is not known beforehand; the check
    // is about the values after it and their order.
    EXPECT_EQ(Lines(), (std::vector<std::string>{Lines()[0], "1", "2", "3"}));
    Deliver({4, 5});
    // The lines are read right after this call without waiting, so StreamStop may return only when
    // the queued values are in the file.
    Recorder->StreamStop(); // what the readers queued last is written before the file closes
    EXPECT_EQ(Lines(), (std::vector<std::string>{Lines()[0], "1", "2", "3", "4", "5"}));
}

TEST_F(FileRecTest, ValuesWhileNoFileIsOpenAreDiscarded)
{
    Deliver({1, 2});
    Recorder->Refresh();
    Recorder->StreamStart();
    Deliver({3});
    Recorder->StreamStop();
    Deliver({4});
    Recorder->Refresh();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "1 3");
    EXPECT_EQ(Recorder->Value, 4); // the value itself is still delivered
}

TEST_F(FileRecTest, PlainNamesLieInTheProjectFolderAndNamesWithAFolderAreKept)
{
    QTemporaryDir other;
    const std::string elsewhere = other.path().toStdString() + "/log.txt";
    Recorder->SetRecFileName("werte.csv");
    EXPECT_EQ(Recorder->RecordingPath(), ProjectFolder + "werte.csv");
    // An empty name falls back to record.dat in the project folder, so there is always a path to
    // record to.
    Recorder->SetRecFileName("");
    EXPECT_EQ(Recorder->RecordingPath(), ProjectFolder + "record.dat");
    Recorder->SetRecFileName(elsewhere);
    EXPECT_EQ(Recorder->RecordingPath(), elsewhere);

    Recorder->StreamStart();
    Deliver({9});
    Recorder->StreamStop();
    EXPECT_EQ(ReadLines(elsewhere).size(), 2u);
}

TEST_F(FileRecTest, AFileThatCannotBeCreatedRecordsNothingAndTheNextStartWorks)
{
    Recorder->SetRecFileName(Dir.path().toStdString() + "/missing/folder/x.dat");
    Recorder->StreamStart();
    EXPECT_FALSE(Recorder->IsRecording());
    // This value meets a recorder whose start failed. It is discarded rather than kept for the
    // next file, which is why ok.dat begins with "1 2".
    Deliver({1});
    Recorder->Refresh();
    Recorder->StreamStop();

    Recorder->SetRecFileName("ok.dat");
    Recorder->StreamStart();
    Deliver({2});
    Recorder->StreamStop();
    const auto lines = ReadLines(ProjectFolder + "ok.dat");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "1 2");
}

// A close that fails: the file system reports a write it could not carry out (a network file
// system shows it only here).
int FailingClose(int fd)
{
    ::close(fd);
    // Set after the real close, which could change errno itself. The descriptor is really closed,
    // so the simulated failure leaks nothing.
    errno = EIO;
    return -1;
}

TEST_F(FileRecTest, AFailedCloseIsShownOnTheRecorderUntilTheFileStartsAnew)
{
    TRecordFile::CloseFile = &FailingClose;
    Recorder->StreamStart();
    Deliver({1});
    Recorder->StreamStop();
    // The hook is static and would make every later close fail too. It is taken out before the
    // second stop below, which must not add a failure of its own.
    TRecordFile::CloseFile = nullptr;
    const std::string why = ProjectFolder + "record.dat: Fehler beim Schließen: " + SystemErrorText(EIO);
    EXPECT_EQ(Recorder->GetFailureReason(), why);
    // The failure list puts the recorder's kind and name in front of the same reason, so the user
    // can tell which of several recorders is meant.
    EXPECT_EQ(TFailureList::ReasonOf(Recorder), "Rekorder \"Rekorder\": " + why);

    // Appending keeps it: the earlier lines may still be missing from the file.
    Recorder->StreamStart();
    EXPECT_EQ(Recorder->GetFailureReason(), why);
    Recorder->StreamStop();
    // After this the next start empties the file. The lines that may be missing no longer matter
    // then, and the reason goes with them.
    Recorder->ResetValue();
    Recorder->StreamStart();
    EXPECT_EQ(Recorder->GetFailureReason(), "");
    Recorder->StreamStop();
}

// Only a regular file is recorded; nothing else is opened for writing, so a FIFO without a
// reader cannot make the start wait.
TEST_F(FileRecTest, OnlyRegularFilesAreRecordedAndNoOtherKindIsWaitedFor)
{
    const std::string fifo = ProjectFolder + "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although nobody writes yet. With a reader present, opening
    // the FIFO for writing would succeed, so only a check of the file's kind can refuse it.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string device = ProjectFolder + "null.dat";
    // The name in the project folder is a link, so the kind that counts is that of its target, the
    // device.
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    const std::string folder = ProjectFolder + "ordner.d";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string notRegular = "keine reguläre Datei";
    const struct {
        const char* Name;
        std::string Path;
        bool ReaderOnFifo;
        std::string Why;
    } cases[] = {
        {"FIFO with a reader", fifo, true, notRegular},
        {"device", device, true, notRegular},
        {"folder", folder, true, SystemErrorText(EISDIR)},
        {"FIFO without a reader", fifo, false, notRegular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case without a reader has to stay last, since the reader closed here is not opened
        // again for a later one.
        if (!c.ReaderOnFifo && reader >= 0) {
            ::close(reader);
            reader = -1;
        }
        Recorder->SetRecFileName(c.Path);
        Recorder->ResetValue();
        Recorder->StreamStart();
        ASSERT_FALSE(Recorder->IsRecording());
        EXPECT_EQ(Recorder->GetFailureReason(), c.Path + ": " + c.Why);
        EXPECT_NE(TFailureList::ReasonOf(Recorder), "");
        Deliver({1});
        Recorder->StreamStop();
        if (reader >= 0) {
            char byte;
            // A read gives 0 when no writer has the FIFO open and -1 when one has it open but
            // wrote nothing; 1 would mean that a recorded byte got through.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
        }
    }
    if (reader >= 0)
        ::close(reader);
}

// A project from elsewhere can name any file; starting a recording anew overwrites only an
// empty file or an earlier recording.
TEST_F(FileRecTest, AFileIsStartedAnewOnlyWhenItIsEmptyOrARecording)
{
    const std::string path = ProjectFolder + "record.dat";
    // The first line decides, or the second after "sep=;". The letter therefore stays although a
    // dashed line follows in it, and "------" is refused because it holds no date and time. The
    // binary content needs its length of 15 given: it begins with a NUL, and without the length
    // the string would be empty and count as an empty file.
    const struct {
        const char* Name;
        std::string Content;
        bool Recording;
    } cases[] = {
        {"empty", "", true},
        {"plain recording", "--- 16.12.26 18:00 ---\n1 2\n", true},
        {"spreadsheet recording", "sep=;\n--- 16.12.26 18:00 ---\n1;2;\n", true},
        {"recording with CR LF", "--- 16.12.2026 18:00:00 ---\r\n1 2\r\n", true},
        {"a letter", "Liebe Grüße\n--- 16.12.26 18:00 ---\n", false},
        {"one line without an end", "#!/bin/sh", false},
        {"binary", std::string("\0\x01\x02--- a b ---\n", 15), false},
        {"dashes alone", "------\n", false},
        {"a very long first line", "--- " + std::string(300, 'x') + " ---\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteRaw(path, c.Content);
        Recorder->ResetValue();
        Recorder->StreamStart();
        Deliver({7});
        Recorder->StreamStop();
        if (c.Recording) {
            EXPECT_EQ(Recorder->GetFailureReason(), "");
            const auto lines = Lines();
            // The earlier "1 2" is gone and the numbering begins at 1, so the file was emptied and
            // not appended to.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_TRUE(std::regex_match(lines[0], DashedLine)) << lines[0];
            EXPECT_EQ(lines[1], "1 7");
        } else {
            EXPECT_EQ(Raw(path), c.Content) << "left as it was";
            EXPECT_EQ(Recorder->GetFailureReason(), path + ": Datei ist keine Aufzeichnung");
            EXPECT_EQ(TFailureList::ReasonOf(Recorder),
                      "Rekorder \"Rekorder\": " + path + ": Datei ist keine Aufzeichnung");
        }
    }
}

TEST_F(FileRecTest, CaptionAndLongFileNamesFollowTheSettings)
{
    Recorder->SetSource("#5*2");
    EXPECT_EQ(Recorder->CaptionLabel->text(), "Rekorder=#5*2");
    Recorder->SetShowName(false);
    // The equals sign belongs to the formula: it stays when only the name is hidden and goes when
    // both are.
    EXPECT_EQ(Recorder->CaptionLabel->text(), "=#5*2");
    Recorder->SetShowSource(false);
    EXPECT_EQ(Recorder->CaptionLabel->text(), "");

    EXPECT_TRUE(Recorder->FileLabel->alignment() & Qt::AlignLeft);
    Recorder->SetRecFileName("/a/very/long/folder/name/that/does/not/fit/record.dat");
    // A path too long for the label is aligned right, so its end with the file name stays in view
    // and the leading folders are cut off.
    EXPECT_TRUE(Recorder->FileLabel->alignment() & Qt::AlignRight);
}

} // namespace

// The recorder inside the real program: main window, tab bar, project commands.
namespace {

class FileRecProgramTest : public ProgramFixture {
protected:
    void SelectTab(int tab) { TabBar->SelectTab(tab); }

    // Types a command into "Eingang" and presses its button, as the user would.
    void ReceiveManually(const QString& command)
    {
        MainForm->EditSimulateRecv->setText(command);
        QTest::mouseClick(MainForm->BitBtnRecvSimu, Qt::LeftButton);
    }

    QTemporaryDir Dir;
};

TEST_F(FileRecProgramTest, TheRecorderIsHiddenOnTheRunSheetAndShownOnTheEditSheet)
{
    QTest::mouseClick(MainForm->AddButtonOf(TIxFileRec::KindCode), Qt::LeftButton);
    // New elements are appended to ElementList, so the last one is the recorder the button has
    // just created.
    auto* recorder = dynamic_cast<TIxFileRec*>(ElementList.back());
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->isVisible());

    SelectTab(TSheetSelect::TabRun);
    EXPECT_FALSE(recorder->isVisible());
    for (TIxElementBase* base : ElementList) {
        auto* element = dynamic_cast<TIxElement*>(base);
        if (element && element != recorder && !element->IsSubElement) {
            EXPECT_TRUE(element->isVisible()) << element->TypeName << " stays on the run sheet";
        }
    }

    SelectTab(TSheetSelect::TabEdit);
    EXPECT_TRUE(recorder->isVisible());
}

TEST_F(FileRecProgramTest, AProjectOpenedFromAFileStartsItsRecordingAnewOnTheFirstConnect)
{
    const std::string record = Dir.filePath(QStringLiteral("values.dat")).toStdString();
    const QString project = Dir.filePath(QStringLiteral("p.orvp"));
    {
        // The inner block closes the project file, so its text is complete on disk before
        // OpenProject reads it.
        std::ofstream out(project.toStdString(), std::ios::binary);
        out << "IXFILEREC\nsource \"#5*2\"\nfile \"" << record << "\"\n";
    }
    // Answers the file dialog with the project's path, so no real dialog waits for a user.
    FileHandling->RunDialog = [project](QFileDialog&) { return project; };
    // One whole session: open the project, switch to the run sheet, connect, receive one command,
    // disconnect. An ASSERT in here leaves only the lambda, so the test goes on with its own
    // checks.
    auto recordOnce = [&](const char* command) {
        FileHandling->OpenProject();
        SelectTab(TSheetSelect::TabRun);
        QTest::mouseClick(MainForm->ButtonConnect, Qt::LeftButton);
        ASSERT_TRUE(Connection->Connected);
        ReceiveManually(QString::fromLatin1(command));
        QTest::mouseClick(MainForm->ButtonDisconnect, Qt::LeftButton);
        ASSERT_FALSE(Connection->Connected);
    };

    recordOnce("#5F3;");
    auto lines = ReadLines(record);
    ASSERT_EQ(lines.size(), 2u);
    // The formula #5*2 doubles what channel 5 receives: 3 is recorded as 6, and 4 in the second
    // session as 8.
    EXPECT_EQ(lines[1], "1 6");

    // Opening the project again gives a new recorder: its first connect starts the file anew.
    recordOnce("#5F4;");
    lines = ReadLines(record);
    // Two lines and not four: the second session replaced the first one's recording.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], DashedLine));
    EXPECT_EQ(lines[1], "1 8");
}

} // namespace

// A full disk, injected through the recorder's write: the file holds whole lines only, the lines
// it did not take wait in memory and follow in order once there is room again.
namespace {

class FullDiskTest : public FileRecTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use its Recorder. A DiskRoom of -1
        // means the disk takes everything.
        FileRecTest::SetUp();
        DiskRoom = -1;
        FullWrites = 0;
        TRecordFile::WriteFile = &FillingDisk;
        Recorder->SetNumbering(true);
    }
    void TearDown() override
    {
        // Hook and bound are static and would reach into the tests that follow, so both are put
        // back here even when a test stopped at an ASSERT.
        TRecordFile::WriteFile = nullptr;
        TRecordFile::MaxUnwritten = SavedBound;
        FileRecTest::TearDown();
    }

    // A round of the recorder's writer, and the failure it shows.
    void Tick()
    {
        TIxRecorder::WriteAllHeld();
        QCoreApplication::processEvents(); // shows what the round found
    }

    // Without the leading :: the name would find this member itself, which takes no argument, and
    // not the function above.
    std::string Raw() { return ::Raw(ProjectFolder + "record.dat"); }

    // Read when the fixture is constructed, before any test body can change the bound.
    const size_t SavedBound = TRecordFile::MaxUnwritten;
};

TEST_F(FullDiskTest, AFullDiskCutsNoLineAndTheWaitingValuesFollowInOrderWhenSpaceReturns)
{
    // The start comes before the limit, so the dashed line is already in the file and uses none of
    // the ten bytes.
    Recorder->StreamStart();
    DiskRoom = 10; // "1 1\n2 2\n" fits, "3 3\n" would be cut after two bytes
    Deliver({1, 2, 3, 4, 5});
    Tick();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "2 2");
    EXPECT_EQ(Raw().back(), '\n') << "no line is cut";
    const std::string why = ProjectFolder + "record.dat: " + SystemErrorText(ENOSPC);
    // Two of the five values were written, so three wait. The 6 that follows joins them behind and
    // makes it four, even though its own line would be short enough for the bytes left over.
    EXPECT_EQ(Recorder->GetFailureReason(), why + ", 3 Zeilen warten");
    EXPECT_EQ(TFailureList::ReasonOf(Recorder), "Rekorder \"Rekorder\": " + why + ", 3 Zeilen warten");

    Deliver({6});
    Tick();
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Recorder->GetFailureReason(), why + ", 4 Zeilen warten");

    // With room again, one round writes the four waiting lines and then the new 7: the dashed line
    // and seven values make eight lines. The reason disappears once nothing waits.
    DiskRoom = -1;
    Deliver({7});
    Tick();
    lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(lines[i], std::to_string(i) + " " + std::to_string(i));
    EXPECT_EQ(Recorder->GetFailureReason(), "");
    EXPECT_EQ(TFailureList::ReasonOf(Recorder), "");
    Recorder->StreamStop();
}

TEST_F(FullDiskTest, LinesWaitingAtADisconnectAreWrittenBeforeTheNextConnectsDashedLine)
{
    Recorder->StreamStart();
    DiskRoom = 0;
    Deliver({1, 2});
    Recorder->StreamStop();
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(Recorder->GetFailureReason().empty()) << "shown while the values wait";

    DiskRoom = -1;
    // The two waiting lines belong to the earlier connection, so they have to reach the file
    // before this start adds its dashed line. Numbering goes on with 3.
    Recorder->StreamStart();
    Deliver({3});
    Recorder->StreamStop();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "1 1");
    EXPECT_EQ(lines[2], "2 2");
    EXPECT_TRUE(std::regex_match(lines[3], DashedLine)) << lines[3];
    EXPECT_EQ(lines[4], "3 3");
    EXPECT_EQ(Recorder->GetFailureReason(), "");
}

TEST_F(FullDiskTest, AtTheEndWaitingLinesAreTriedAgainUntilTheTimeIsUpAndWhatIsGivenUpIsTold)
{
    using namespace std::chrono;
    struct Case {
        const char* Name;
        int FullWrites;  // the disk has room again after this many tries
        int64_t BudgetMs;
        std::vector<std::string> Losses;
    };
    const std::string why = ProjectFolder + "record.dat: " + SystemErrorText(ENOSPC);
    // The first budget is only an upper limit, as the call returns once the lines are written. In
    // the second case the tries outlast the 300 ms, so the time runs out first.
    const Case cases[] = {
        {"room after three tries", 3, 60000, {}},
        {"no room", 1000000, 300, {"Rekorder \"Rekorder\": " + why + ", 2 Zeilen verloren"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder->ResetValue();
        Recorder->StreamStart();
        // Set after the start, so the dashed line is written normally and only the two values meet
        // the full disk.
        FullWrites = c.FullWrites;
        Deliver({1, 2});
        Recorder->StreamStop(); // the file is closed, the lines wait
        ASSERT_EQ(Recorder->WaitingLines(), 2);

        const auto start = steady_clock::now();
        // Returns one text for each recorder that had to give up lines, and an empty list when
        // everything was written.
        EXPECT_EQ(TIxFileRec::WriteWaitingBeforeEnd(c.BudgetMs, 1), c.Losses);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
        // Ends the simulated shortage at once; the tries left over would otherwise refuse the next
        // writes too.
        FullWrites = 0;
        // Lines that were given up are dropped from memory as well, so a later round cannot write
        // what has already been reported as lost.
        EXPECT_EQ(Recorder->WaitingLines(), 0) << "given up or written, never twice";
        const auto lines = Lines();
        if (c.Losses.empty()) {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[2], "2 2");
            EXPECT_LT(took, c.BudgetMs);
        } else {
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_GE(took, c.BudgetMs - 2); // the clock counts whole milliseconds
        }
    }
}

TEST_F(FullDiskTest, ValuesBeyondTheBoundAreCountedAsLostAndTheLossStaysShown)
{
    TRecordFile::MaxUnwritten = 8; // room for two waiting lines of "n n\n"
    Recorder->StreamStart();
    DiskRoom = 0;
    Deliver({1, 2, 3, 4});
    Tick();
    DiskRoom = -1;
    Tick();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "1 1");
    EXPECT_EQ(lines[2], "2 2");
    // 1 and 2 fill the eight bytes, so 3 and 4 are dropped on arrival. Writing the waiting lines
    // cannot bring them back, which is why this reason stays where a mere wait would be cleared.
    EXPECT_EQ(Recorder->GetFailureReason(), ProjectFolder + "record.dat: 2 Werte verloren");
    Recorder->StreamStop();
}

// The size limit of the process (RLIMIT_FSIZE) makes the file refuse bytes as a full disk does,
// for real; SIGXFSZ is ignored, as the program ignores it, so the write fails with EFBIG.
TEST_F(FileRecTest, AtTheFileSizeLimitTheLinesWaitAndTheUserIsToldWhy)
{
    Recorder->StreamStart();
    const std::string path = ProjectFolder + "record.dat";
    const off_t size = static_cast<off_t>(Raw(path).size());
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The limit equals the present size, so the dashed line stays and the very next byte is
    // refused. Only the soft limit is lowered; the hard one is unchanged, so the old value can be
    // set again without special rights.
    limited.rlim_cur = static_cast<rlim_t>(size);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Deliver({1, 2});
    // The limit holds for the whole process, so it is lifted right after the stop, before the
    // checks below may write files of their own.
    Recorder->StreamStop();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(Lines().size(), 1u);
    const std::string why = path + ": " + SystemErrorText(EFBIG);
    EXPECT_EQ(Recorder->GetFailureReason(), why + ", 2 Zeilen warten");
    EXPECT_EQ(TFailureList::ReasonOf(Recorder), "Rekorder \"Rekorder\": " + why + ", 2 Zeilen warten");
}

} // namespace

namespace {

TEST_F(FileRecTest, ASecondRecorderOnAFileAlreadyRecordedFailsWithItsReasonAndTheFirstLosesNothing)
{
    TIxFileRec* second = TIxFileRec::CreateOnSheet();
    second->ElemName = "Zweiter";
    const std::string link = ProjectFolder + "link.dat";
    ASSERT_EQ(::symlink((ProjectFolder + "record.dat").c_str(), link.c_str()), 0);
    // Three spellings of one file: the full path, the plain name and a symbolic link. Comparing
    // the names as text would miss the last, so the file itself has to be recognised.
    const std::string names[] = {ProjectFolder + "record.dat", "record.dat", link};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each round empties the file, so the 401 lines below come from this round alone.
        Recorder->ResetValue();
        Recorder->StreamStart();
        second->SetRecFileName(name);
        second->StreamStart();
        EXPECT_FALSE(second->IsRecording());
        EXPECT_EQ(second->GetFailureReason(),
                  second->RecordingPath() + ": wird schon von Rekorder \"Rekorder\" aufgezeichnet");
        EXPECT_NE(TFailureList::ReasonOf(second), "");
        {
            TDecoderLock lock(this);
            for (int i = 1; i <= 400; ++i) {
                Recorder->SetValue(i);
                // The negative values go to the refused recorder in between the others. One of
                // them in the file would change the line count or the last line.
                second->SetValue(-i);
            }
        }
        second->StreamStop();
        Recorder->StreamStop();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 401u);
        EXPECT_EQ(lines[400], "400 400");
    }

    // Once the first has stopped, the second may record the file.
    second->StreamStart();
    EXPECT_TRUE(second->IsRecording());
    EXPECT_EQ(second->GetFailureReason(), "");
    second->StreamStop();
}

} // namespace
