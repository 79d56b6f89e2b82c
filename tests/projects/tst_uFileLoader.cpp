// The project file: what is written for each entry kind, what is accepted on reading, how
// sections are recognised, and that saving never damages the previous file.
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProjectTestObjects.h"
#include "protocol/uTerminal.h"

namespace {
// Flattens the whole font into one string, so that a single comparison covers name, size, colour
// and the four style flags. A bold and struck-out "Segoe UI" of size 12 in black becomes "Segoe
// UI/12/$00000000/BS"; without any style the text ends in the slash.
std::string FontText(const TFontValue& f)
{
    return f.Name + "/" + std::to_string(f.Size) + "/" + ColorToText(f.Color) + "/"
         + (f.Bold ? "B" : "") + (f.Italic ? "I" : "") + (f.StrikeOut ? "S" : "")
         + (f.Underline ? "U" : "");
}

void Load(bool& ok)
{
    // Preset to false, so a true result can only have been set by LoadFile.
    ok = false;
    TFileLoad::LoadFile(ok);
}

bool Save()
{
    bool ok = false;
    TFileLoad::SaveFile(ok);
    return ok;
}
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    // The mask drops the file type bits and keeps the permissions along with setuid, setgid and
    // sticky. A failed stat gives 0, which no test here expects as a mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The user the unprivileged part of a test runs as when the tests run as root.
constexpr uid_t Nobody = 65534;

// The exit status of a child process; -1, after failing the test, for one that hung and was
// ended.
int WaitForChild(pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    // With WNOHANG the call returns 0 as long as the child is still running, so the loop polls
    // every 2 ms until the child ends or the 20 seconds are over.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Blocks until the killed child is gone, so that no zombie process stays behind.
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the child process hung";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal has no exit status and also gives -1, but without a failure being
    // added here; the callers have to check for it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the save in a child process that has dropped root's rights (root may write into any
// folder), or in this process for an ordinary user. With a file size limit (a full disk) the
// save always runs in a child. Fails the test on a child that hangs.
bool SaveAsUnprivilegedUser(rlim_t fileSizeLimit = RLIM_INFINITY)
{
    if (geteuid() != 0 && fileSizeLimit == RLIM_INFINITY)
        return Save();
    // The child gets a copy of the project objects and of FileName, so it saves the same project.
    // Nothing it changes in memory comes back: the parent learns the result from the exit status
    // and from the file on disk.
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: the groups and the group id must go while the process is still root,
        // because after setresuid it has no right to change them any more. An ordinary user has
        // nothing to drop.
        const bool dropped = geteuid() != 0
                          || (setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0
                              && setresuid(Nobody, Nobody, Nobody) == 0);
        // Status 2 keeps a failed preparation apart from a failed save, which ends with 1. The
        // child leaves by _exit, so it neither runs the exit handlers nor flushes the output
        // buffers it inherited from the test program.
        if (!dropped)
            _exit(2);
        if (fileSizeLimit != RLIM_INFINITY) {
            // By default SIGXFSZ ends the process at the limit. Ignored, it lets the write fail
            // with an error instead, which is what a full disk looks like to the saving code.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            // Read first so that the hard limit is passed back unchanged and only the soft limit
            // is lowered.
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(1);
        }
        _exit(Save() ? 0 : 1);
    }
    const int status = WaitForChild(child);
    EXPECT_NE(status, 2) << "could not drop root's rights";
    return status == 0;
}

// What loading FileName in a child process gave: a file that holds the loading up only holds
// up the child, which the test ends.
struct TChildLoad {
    // False when the child hung or was ended by a signal. The other members then hold no usable
    // values, so a test must check this one first.
    bool Finished = false;
    bool Ok = false;
    TFileRead Result = TFileRead::Opened;
    // Ports and elements together, capped at 15 because four bits carry the number; 15 therefore
    // means 15 or more.
    size_t Objects = 0;
};

// The parent cannot see the child's objects, so the outcome travels in the eight bits of the exit
// status: bit 7 is ok, bits 4 to 6 the TFileRead value, bits 0 to 3 the object count. A refused
// load whose result has the value 2 exits with 32, and (32 >> 4) & 7 gives 2 again. A TFileRead
// value above 7 would spill into the ok bit.
TChildLoad LoadInChild()
{
    const pid_t child = fork();
    if (child == 0) {
        bool ok = false;
        TFileRead result = TFileRead::Opened;
        TFileLoad::LoadFile(ok, result);
        const size_t objects = std::min<size_t>(ElementList.size() + PortList.size(), 15);
        _exit((ok ? 128 : 0) | (static_cast<int>(result) << 4) | static_cast<int>(objects));
    }
    const int status = WaitForChild(child);
    TChildLoad load;
    // A status of -1 would decode to a result of 7 and 15 objects, since all its bits are set;
    // this flag marks such values as meaningless.
    load.Finished = status >= 0;
    load.Ok = status >= 128;
    load.Result = static_cast<TFileRead>((status >> 4) & 7);
    load.Objects = static_cast<size_t>(status & 15);
    return load;
}

// A folder the saving user may read but not write, holding the project file, which that user
// may write (a shared project) or not.
QString ReadOnlyFolderWithProject(const QTemporaryDir& dir, bool fileWritable, std::string_view bytes)
{
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QDir().mkdir(folder);
    const QString path = folder + QStringLiteral("/project.orvp");
    // Must come before the permissions are set: an ordinary user could not create the file in a
    // folder that is already 0555.
    WriteBytes(path, bytes);
    const QByteArray file = QFile::encodeName(path);
    // Root gets past permission bits, so here the rights are arranged for Nobody. The temporary
    // folder itself is opened as well, because QTemporaryDir creates it for its owner alone and
    // the child could not reach the project inside it.
    if (geteuid() == 0) {
        // root owns the folder; the child saves as nobody.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // With mode 0640 the owner decides: handed to Nobody, the file can be written by the
        // child; left with root, the child can neither read nor write it.
        if (fileWritable) {
            EXPECT_EQ(::chown(file.constData(), Nobody, Nobody), 0);
        }
        ::chmod(file.constData(), 0640);
    } else {
        ::chmod(file.constData(), fileWritable ? 0640 : 0440);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
    return path;
}
} // namespace

using FileLoaderTest = ProjectFileTest;

TEST_F(FileLoaderTest, EmptyProjectIsSavedAsEmptyFileAndLoadingItCreatesNothing)
{
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadBytes(ProjectPath), "");
    bool ok = false;
    Load(ok);
    // An empty file counts as a successful load, not as an error.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(PortList.empty());
    EXPECT_TRUE(ElementList.empty());
}

TEST_F(FileLoaderTest, WritesEveryEntryKindInItsFormWithCrLf)
{
    new TTestPort;
    auto* e = new TTestElement;
    e->SetElemName("Fernanzeige");
    e->SetSource("#25");
    e->Left = 200;
    e->Top = 50;
    // Written as it stands, since saving does not check the range. Reading refuses the same text,
    // as the value table further down shows, so this value would not survive a round trip.
    e->FrameWidth = -1;
    e->Factor = 2.25;
    e->Shown = false;
    e->Font = {"Segoe UI", 12, 0x00000000, true, false, true, false};
    ASSERT_TRUE(Save());
    // The whole file is compared, so the order of the entries, the quotes, the decimal comma and
    // every CR LF count. Any change here changes the format of users' files.
    EXPECT_EQ(ReadBytes(ProjectPath),
              "IXTESTPORT\r\n"
              "port \"COM5\"\r\n"
              "baudrate 115200\r\n"
              "IXTESTELEM\r\n"
              "denom \"Fernanzeige\"\r\n"
              "source \"#25\"\r\n"
              "position x=200 y=50\r\n"
              "size x=5 y=6\r\n"
              "framewidth -1\r\n"
              "factor 2,25\r\n"
              "shown false\r\n"
              "color $00C0C0C0\r\n"
              "font name=\"Segoe UI\" size=12 color=$00000000 style=bold,strikeout\r\n"
              "source1 \"\"\r\n"
              "source1Active false\r\n");
}

TEST_F(FileLoaderTest, AFlagAddedLaterIsWrittenOnlyWhenItDiffersFromItsDefault)
{
    (new TTestPort)->Port = "A";
    auto* flagged = new TTestPort;
    flagged->Port = "B";
    flagged->Reconnect = true;
    ASSERT_TRUE(Save());
    // The port without the flag is written exactly as before the flag existed.
    EXPECT_EQ(ReadBytes(ProjectPath), "IXTESTPORT\r\nport \"A\"\r\nbaudrate 115200\r\n"
                                      "IXTESTPORT\r\nport \"B\"\r\nbaudrate 115200\r\nreconnect true\r\n");

    // A missing line, an explicit false and an unknown word such as "ja" all leave the flag at its
    // default, false; the load succeeds in each case.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"reconnect true\r\n", true}, {"reconnect false\r\n", false}, {"reconnect ja\r\n", false}};
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        // Removes the objects of the save above or of the previous case, so that PortList[0] is
        // the port read from this file.
        DestroyAllProjectObjects();
        WriteBytes(ProjectPath, std::string("IXTESTPORT\r\nport \"C\"\r\n") + line);
        bool ok = false;
        Load(ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(PortList.size(), 1u);
        EXPECT_EQ(PortList[0]->GetReconnect(), expected);
    }
}

TEST_F(FileLoaderTest, SavesInterfacesFirstThenInstrumentsEachInCreationOrderSkippingSubElements)
{
    std::vector<std::string> messages;
    TFileLoad::MessageHook = [&](const std::string& text) { messages.push_back(text); };
    (new TTestElement)->SetElemName("E1");
    (new TTestPort)->Port = "P1";
    (new TTestChart)->SetElemName("C1");
    auto* orphan = new TTestElement; // a class whose section was never declared
    // Without a FileSet the saver has no key to write the object under. It leaves the element out,
    // reports it through MessageHook and still completes the save with success.
    orphan->FileSet = nullptr;
    (new TTestPort)->Port = "P2";
    (new TTestElement)->SetElemName("E2");
    ASSERT_TRUE(Save());

    std::vector<std::string> order;
    const QStringList lines = QString::fromStdString(ReadBytes(ProjectPath)).split("\r\n");
    // One line per object is enough to see the order: "port" stands for an interface, "denom" for
    // an instrument. The chart appears with its own name alone, so its sub-elements have left no
    // section.
    for (const QString& line : lines)
        if (line.startsWith("port ") || line.startsWith("denom "))
            order.push_back(line.toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"port \"P1\"", "port \"P2\"", "denom \"E1\"",
                                               "denom \"C1\"", "denom \"E2\""}));
    EXPECT_EQ(messages, std::vector<std::string>{"IxFileLoadSet not assigned in Unit uInit!"});
}

TEST_F(FileLoaderTest, RoundTripRestoresObjectsAndSavesIdenticalBytes)
{
    (new TTestPort)->Baud = 9600;
    (new TTestPort)->Port = "/dev/ttyUSB0";
    auto* e = new TTestElement;
    // The values are chosen to be awkward: quotes inside a quoted text, a source that starts with
    // a quote, a negative real with an exponent, and letters outside ASCII.
    e->SetElemName("Sag \"Hallo\"");
    e->SetSource("\"#5+1");
    e->Factor = -1.25e-7;
    e->Color = 0x00FF8000;
    e->Font = {"DejaVu Sans", 9, 0x000000FF, false, true, false, true};
    e->Source1 = "Grün";
    e->Source1Active = true;
    (new TTestChart)->SetElemName("Kurven");
    ASSERT_TRUE(Save());
    const std::string first = ReadBytes(ProjectPath);

    // Cleared so that the counts below can come from nothing but the load.
    DestroyAllProjectObjects();
    bool ok = false;
    Load(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PortList.size(), 2u);
    EXPECT_EQ(static_cast<TTestPort*>(PortList[0])->Baud, 9600);
    EXPECT_EQ(static_cast<TTestPort*>(PortList[1])->Port, "/dev/ttyUSB0");
    const auto elements = ObjectsOf<TTestElement>();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->ElemName, "Sag \"Hallo\"");
    EXPECT_EQ(elements[0]->Source, "\"#5+1");
    EXPECT_DOUBLE_EQ(elements[0]->Factor, -1.25e-7);
    EXPECT_EQ(FontText(elements[0]->Font), "DejaVu Sans/9/$000000FF/IU");
    EXPECT_EQ(elements[0]->Source1, "Grün");
    EXPECT_TRUE(elements[0]->Source1Active);
    ASSERT_EQ(ObjectsOf<TTestChart>().size(), 1u);
    EXPECT_EQ(ObjectsOf<TTestChart>()[0]->ElemName, "Kurven");

    ASSERT_TRUE(Save());
    // Comparing the second save with the first also catches a change in a field that has no check
    // of its own above.
    EXPECT_EQ(ReadBytes(ProjectPath), first);
}

TEST_F(FileLoaderTest, TextsLoseControlCharactersAndTrailingBlanksSoTheyCannotBreakLines)
{
    auto* e = new TTestElement;
    // The text is set directly on the member. Written unfiltered, its CR LF would put IXTESTPORT
    // at the start of a line, and the next load would create a port from it. Tab, CR, LF and the
    // two trailing blanks go, which leaves "abIXTESTPORT".
    e->ElemName = "a\tb\r\nIXTESTPORT  ";
    // A font name loses its inner quote too, unlike a denom, because more parts follow the name on
    // the same line and the quote marks where it ends.
    e->Font.Name = "Ari\"al\n";
    ASSERT_TRUE(Save());
    const std::string bytes = ReadBytes(ProjectPath);
    EXPECT_NE(bytes.find("denom \"abIXTESTPORT\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("font name=\"Arial\" size=0"), std::string::npos);

    DestroyAllProjectObjects();
    bool ok = false;
    Load(ok);
    EXPECT_TRUE(PortList.empty());
    ASSERT_EQ(ObjectsOf<TTestElement>().size(), 1u);
    EXPECT_EQ(ObjectsOf<TTestElement>()[0]->ElemName, "abIXTESTPORT");
}

// One entry line inside a fresh section, and what the new element holds afterwards.
struct ValueCase {
    const char* Line;
    // Picks the field under test out of the element as text, so that one table can hold cases for
    // fields of different types.
    std::function<std::string(const TTestElement&)> Field;
    std::string Expected;
};

TEST_F(FileLoaderTest, ReadsAcceptedValuesAndKeepsDefaultsForRejectedOnes)
{
    // Digits alone are accepted: a sign, a trailing blank or nothing at all keeps the default 1.
    // 99999999999 does not fit an int and is refused rather than wrapped or cut.
    auto frame = [](const TTestElement& e) { return std::to_string(e.FrameWidth); };
    // The two numbers are taken together or not at all: "position x=5" leaves 3,4 and does not
    // become 5,4. Each must lie between 0 and 8192. Text behind the second number is ignored, so
    // "50px" reads as 50.
    auto pos = [](const TTestElement& e) {
        return std::to_string(e.Left) + "," + std::to_string(e.Top);
    };
    // Compared by its beginning and by case: "falsehood" counts as false, while "FALSE" is not
    // recognised and leaves the default true.
    auto shown = [](const TTestElement& e) { return std::string(e.Shown ? "T" : "F"); };
    // The mirror image of shown: the default is false, and a text beginning with "true" switches
    // it on. "True" and "1" do not.
    auto active = [](const TTestElement& e) { return std::string(e.Source1Active ? "T" : "F"); };
    // Decimal and $ hexadecimal are both read, so 255 and $FF give the same colour. Small hex
    // letters are accepted, but the text form has capitals and eight digits.
    auto color = [](const TTestElement& e) { return ColorToText(e.Color); };
    // The value must start with a quote directly after one blank and end with a quote at the end
    // of the line; quotes in between belong to the text. A lone quote gives an empty name. Longer
    // names are cut to 32 characters, so the 40 digits in the table end at the second "01".
    auto name = [](const TTestElement& e) { return e.ElemName; };
    // Unlike a position, a font is taken part by part, and what is not understood falls back to
    // default/0/$20000000. A size at the very end of the line is not taken, while the same size
    // followed by a colour is. Styles need no comma between them, but a blank ends the list.
    auto font = [](const TTestElement& e) { return FontText(e.Font); };
    // Both fields are shown together because one key is the beginning of the other: a
    // source1Active line must not end up in Source1, and the misspelt "source1Activ" must change
    // neither.
    auto sources = [](const TTestElement& e) {
        return e.Source1 + "|" + (e.Source1Active ? "T" : "F");
    };
    const std::vector<ValueCase> cases = {
        {"framewidth 7", frame, "7"},
        {"framewidth -1", frame, "1"},
        {"framewidth +7", frame, "1"},
        {"framewidth 7 ", frame, "1"},
        {"framewidth ", frame, "1"},
        {"framewidth", frame, "1"},
        {"framewidth 99999999999", frame, "1"},
        {"framewidth 2\r\nframewidth 8", frame, "8"}, // the later line wins
        {"position x=200 y=50", pos, "200,50"},
        {"position x=200 y=50px", pos, "200,50"},
        {"position x:7,y:9", pos, "7,9"}, // the characters behind x and y are not examined
        {"position x=-5 y=50", pos, "3,4"},
        {"position x=5 y=-50", pos, "3,4"},
        {"position x=5", pos, "3,4"},
        {"position x=5 y=", pos, "3,4"},
        {"position x=5 z=6", pos, "3,4"},
        {"position X=5 y=6", pos, "3,4"},
        {"position x= y=6", pos, "3,4"},
        {"position x=8192 y=8192", pos, "8192,8192"}, // MaxGeometry
        {"position x=8193 y=50", pos, "3,4"},
        {"position x=50 y=8193", pos, "3,4"},
        {"position x=2147483647 y=2147483647", pos, "3,4"},
        {"position x=99999999999 y=1", pos, "3,4"},
        {"shown false", shown, "F"},
        {"shown falsehood", shown, "F"},
        {"shown FALSE", shown, "T"},
        {"source1Active true", active, "T"},
        {"source1Active trueish", active, "T"},
        {"source1Active True", active, "F"},
        {"source1Active 1", active, "F"},
        {"color 255", color, "$000000FF"},
        {"color $FF", color, "$000000FF"},
        {"color $00c0c0c1", color, "$00C0C0C1"},
        {"color red", color, "$00C0C0C0"},
        {"color $", color, "$00C0C0C0"},
        {"color ", color, "$00C0C0C0"},
        {"denom \"abc\"", name, "abc"},
        {"denom \"\"", name, ""},
        {"denom \"", name, ""},
        {"denom \"say \"hi\"\"", name, "say \"hi\""},
        {"denom \"  lead\"", name, "  lead"},
        {"denom \"abc", name, "Default"},
        {"denom abc\"", name, "Default"},
        {"denom  \"two blanks\"", name, "Default"},
        {"denom ", name, "Default"},
        {"denom \"0123456789012345678901234567890123456789\"", name,
         "01234567890123456789012345678901"},
        {"font name=\"Arial\"", font, "Arial/0/$20000000/"},
        {"font name=\"Arial\" size=12", font, "Arial/0/$20000000/"},
        {"font name=\"Arial\" size=12 color=$000000FF", font, "Arial/12/$000000FF/"},
        {"font name=\"Segoe UI\" size=12 color=$00000000 style=bold,italic,strikeout,underline",
         font, "Segoe UI/12/$00000000/BISU"},
        {"font style=italicstrikeout", font, "default/0/$20000000/IS"},
        {"font style=bold underline", font, "default/0/$20000000/B"},
        {"font name=\"\" size=x12 color=red", font, "default/0/$20000000/"},
        {"font name=\"Arial", font, "default/0/$20000000/"},
        {"font garbage", font, "default/0/$20000000/"}, // the setter is called in any case
        {"source1 \"#3\"", sources, "#3|F"},
        {"source1Active true", sources, "|T"},
        {"source1Activ true", sources, "|F"},
        {"Framewidth 9", frame, "1"},
        {"bogus 9", frame, "1"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.Line);
        WriteBytes(ProjectPath, std::string("IXTESTELEM\r\n") + c.Line + "\r\n");
        bool ok = false;
        Load(ok);
        // A refused value or an unknown key does not fail the load.
        ASSERT_TRUE(ok);
        const auto elements = ObjectsOf<TTestElement>();
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(c.Field(*elements[0]), c.Expected);
        DestroyAllProjectObjects();
    }
}

TEST_F(FileLoaderTest, RealsReadTheSameWithEitherSeparatorOnEitherSystem)
{
    // Either separator is read whichever one is set, but one number may hold just one of them:
    // "1.234,5" is not taken as a thousands group and keeps the default 1.5. The same goes for
    // 1e999, which is too large for a double, and for the words Inf and Nan.
    const std::vector<std::pair<const char*, double>> cases = {
        {"factor 2,5", 2.5},  {"factor 2.5", 2.5},     {"factor -0,125", -0.125},
        {"factor 1E3", 1000}, {"factor 1.234,5", 1.5}, {"factor 1,2,3", 1.5},
        {"factor abc", 1.5},  {"factor ", 1.5},        {"factor 1e999", 1.5},
        {"factor +Inf", 1.5}, {"factor Nan", 1.5}};
    for (char separator : {',', '.'}) {
        DecimalSeparator = separator;
        for (const auto& [line, expected] : cases) {
            SCOPED_TRACE(std::string(line) + " with separator " + separator);
            WriteBytes(ProjectPath, std::string("IXTESTELEM\r\n") + line + "\r\n");
            bool ok = false;
            Load(ok);
            ASSERT_EQ(ObjectsOf<TTestElement>().size(), 1u);
            EXPECT_DOUBLE_EQ(ObjectsOf<TTestElement>()[0]->Factor, expected);
            DestroyAllProjectObjects();
        }
    }
}

TEST_F(FileLoaderTest, WritesRealsWithTheUsersSeparator)
{
    auto* e = new TTestElement;
    // 0.1 has no exact binary form, so this also checks that the short text is written and not a
    // long row of digits. The CR LF in the expected text makes sure that nothing follows the 1.
    e->Factor = 0.1;
    for (const auto& [separator, text] : {std::pair{',', "factor 0,1\r\n"}, {'.', "factor 0.1\r\n"}}) {
        DecimalSeparator = separator;
        ASSERT_TRUE(Save());
        EXPECT_NE(ReadBytes(ProjectPath).find(text), std::string::npos) << separator;
    }
}

// A whole file, and the sections it must produce: kind letter per object (P port, E element,
// C chart) with the name or port text.
struct StructureCase {
    const char* Name;
    std::string Bytes;
    // The objects separated by blanks, ports first and then elements, whatever their order in the
    // file; empty when nothing was created.
    std::string Expected;
};

TEST_F(FileLoaderTest, RecognisesSectionsByKeyPrefixAndSkipsEverythingElse)
{
    const std::vector<StructureCase> cases = {
        {"worked-example layout",
         "IXTESTPORT\r\nport \"COM7\"\r\nbaudrate 9600\r\nIXTESTELEM\r\ndenom \"Fern\"\r\n",
         "P:COM7 E:Fern"},
        {"header with text behind the key", "IXTESTELEM trailing words\r\ndenom \"a\"\r\n", "E:a"},
        {"header glued to more letters", "IXTESTELEMENTS\r\ndenom \"a\"\r\n", "E:a"},
        {"lower-case header", "ixtestelem\r\ndenom \"a\"\r\n", ""},
        {"undeclared section skipped with its lines",
         "IXUNKNOWN\r\ndenom \"x\"\r\nport \"y\"\r\nIXTESTELEM\r\ndenom \"b\"\r\n", "E:b"},
        {"a network interface section of a newer program, skipped before known ones",
         "IXTCPCLIENT\r\nip \"127.0.0.1\"\r\nport \"23\"\r\nreconnect true\r\nIXTESTPORT\r\nport \"K\"\r\n"
         "IXTESTELEM\r\ndenom \"k\"\r\n",
         "P:K E:k"},
        {"a broker interface section of a newer program, skipped with every entry",
         "IXMQTT\r\nbroker \"127.0.0.1\"\r\nport \"1883\"\r\nsubscribe \"orvento/geraet/#\"\r\n"
         "publish \"orvento/befehle\"\r\nqos 1\r\nclientId \"\"\r\nreconnect true\r\n"
         "IXTESTPORT\r\nport \"M\"\r\nIXTESTELEM\r\ndenom \"m\"\r\n",
         "P:M E:m"},
        {"line starting with I ends a section",
         "IXTESTELEM\r\ndenom \"a\"\r\nIrgendwas\r\ndenom \"lost\"\r\n", "E:a"},
        {"two sections of the same key", "IXTESTELEM\r\ndenom \"a\"\r\nIXTESTELEM\r\ndenom \"b\"\r\n",
         "E:a E:b"},
        {"lines before the first section and blank lines",
         "hello\r\n\r\n denom \"x\"\r\nIXTESTELEM\r\n\r\n\r\ndenom \"a\"\r\n", "E:a"},
        {"LF line ends, no final line end", "IXTESTPORT\nport \"L\"\nIXTESTCHART\ndenom \"c\"", "P:L C:c"},
        {"section at the very end without entries", "IXTESTELEM\r\ndenom \"a\"\r\nIXTESTPORT", "P:COM5 E:a"},
        {"no recognised section", "Orvento\r\nsize x=1 y=2\r\n", ""},
        {"UTF-8 byte-order mark before the first section", "\xEF\xBB\xBFIXTESTPORT\r\nport \"B\"\r\n",
         "P:B"},
        {"byte-order mark before a later section",
         "IXTESTPORT\r\n\xEF\xBB\xBFIXTESTELEM\r\ndenom \"x\"\r\n", "P:COM5"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(ProjectPath, c.Bytes);
        bool ok = false;
        Load(ok);
        // Even a file without a single recognised section loads successfully.
        EXPECT_TRUE(ok);
        std::string seen;
        for (TIxPort* port : PortList)
            seen += (seen.empty() ? "" : " ") + ("P:" + static_cast<TTestPort*>(port)->Port);
        for (TIxElementBase* element : ElementList) {
            // The parts a chart brings along are in ElementList as well, but they have no section
            // of their own in the file.
            if (element->IsSubElement)
                continue;
            const char* kind = dynamic_cast<TTestChart*>(element) ? "C:" : "E:";
            seen += (seen.empty() ? "" : " ") + (kind + element->ElemName);
        }
        EXPECT_EQ(seen, c.Expected);
        DestroyAllProjectObjects();
    }
}

TEST_F(FileLoaderTest, AnElementsEditFrameIsFittedOnceAfterItsEntriesNotPerEntry)
{
    std::string bytes = "IXTESTELEM\r\n";
    // 500 rounds of two entries make 1000 setter calls on one element. One fit instead of 1000
    // shows that the frame is locked while the entries are read; n499 is the last name set.
    for (int i = 0; i < 500; ++i)
        bytes += "denom \"n" + std::to_string(i) + "\"\r\nsource \"#" + std::to_string(i) + "\"\r\n";
    bytes += "IXTESTELEM\r\ndenom \"second\"\r\n";
    WriteBytes(ProjectPath, bytes);
    bool ok = false;
    Load(ok);
    ASSERT_TRUE(ok);
    const auto elements = ObjectsOf<TTestElement>();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->ElemName, "n499");
    EXPECT_EQ(elements[0]->FrameFits, 1);
    // The last section has no header behind it, so its fit must come from the end of the file.
    EXPECT_EQ(elements[1]->FrameFits, 1);
    EXPECT_FALSE(elements[0]->FrameLocked);
    // Afterwards every setter fits the frame again.
    elements[0]->SetElemName("after");
    EXPECT_EQ(elements[0]->FrameFits, 2);
}

TEST_F(FileLoaderTest, LoadingStopsAtTheObjectLimitWithAMessageAfterTheFileIsClosed)
{
    std::string bytes;
    // The pairs fill the limit exactly, and the port added behind them is the first object beyond
    // it.
    for (size_t i = 0; i < MaxLoadedObjects / 2; ++i)
        bytes += "IXTESTPORT\r\nIXTESTELEM\r\n";
    bytes += "IXTESTPORT\r\nport \"one too many\"\r\n";
    WriteBytes(ProjectPath, bytes);
    std::vector<std::string> messages;
    bool fileClosed = false;
    // The hook runs inside LoadFile and tries to read on. With the file still open it would get
    // the remaining "port" line.
    TFileLoad::MessageHook = [&](const std::string& text) {
        messages.push_back(text);
        // The file is closed: reading gives nothing.
        std::string line;
        bool more = true;
        TFileLoad::ReadLine(line, more);
        fileClosed = !more;
    };
    bool ok = false;
    Load(ok);
    // Stopping at the limit is reported by the message, not by ok; the objects created so far
    // stay.
    EXPECT_TRUE(ok);
    EXPECT_EQ(PortList.size() + ElementList.size(), MaxLoadedObjects);
    EXPECT_EQ(messages, std::vector<std::string>{ObjectLimitMessage});
    EXPECT_TRUE(fileClosed);

    // Exactly the limit loads without a word.
    DestroyAllProjectObjects();
    messages.clear();
    // Cuts off the last section, starting at its header, and so leaves exactly MaxLoadedObjects
    // sections.
    WriteBytes(ProjectPath, bytes.substr(0, bytes.rfind("IXTESTPORT")));
    Load(ok);
    EXPECT_EQ(PortList.size() + ElementList.size(), MaxLoadedObjects);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileLoaderTest, AStopRequestEndsLoadingAtTheNextLineKeepingWhatWasCreated)
{
    // Static so that the lambda can use it without a capture. It is set to 0 again because a
    // static keeps its value when the test is repeated in the same process.
    static int linesAsked = 0;
    linesAsked = 0;
    // Asked before each line: the first three answers are false, so the header, denom and
    // framewidth are read, and the fourth ends the load before "shown false".
    TFileLoad::StopRequested = [] { return ++linesAsked > 3; };
    WriteBytes(ProjectPath, "IXTESTELEM\r\ndenom \"a\"\r\nframewidth 3\r\nshown false\r\n"
                            "IXTESTPORT\r\n");
    bool ok = false;
    Load(ok);
    // Must be removed before the second load, where the counter, already above 3, would stop the
    // reading at once.
    TFileLoad::StopRequested = nullptr;
    EXPECT_TRUE(ok);
    const auto elements = ObjectsOf<TTestElement>();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->ElemName, "a");
    EXPECT_EQ(elements[0]->FrameWidth, 3);
    EXPECT_TRUE(elements[0]->Shown); // the line after the request was not read
    EXPECT_TRUE(PortList.empty());
    // The frame is unlocked and fitted on an early end too.
    EXPECT_EQ(elements[0]->FrameFits, 1);
    // The file is closed again: the next load reads it from the start.
    Load(ok);
    EXPECT_EQ(PortList.size(), 1u);
}

TEST_F(FileLoaderTest, LoadingClosesTheEditorFirstAndAMissingFileCreatesNothing)
{
    int closed = 0;
    TFileLoad::CloseEditorHook = [&] { ++closed; };
    FileName = Dir.filePath("missing.orvp").toStdString();
    // Starts as true and bypasses the Load helper, to show that LoadFile itself sets it to false.
    bool ok = true;
    TFileLoad::LoadFile(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(ElementList.empty());
    EXPECT_TRUE(PortList.empty());
}

TEST_F(FileLoaderTest, GarbageHugeLinesAndBinaryBytesLoadWhatTheyCan)
{
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal; as a plain C string the text would end at its
    // leading zero byte.
    std::string bytes = "\x00\xff\xfe garbage\r\nIXTESTELEM\r\ndenom \""s;
    bytes += std::string(MaxLineLength * 3, 'a') + "\"\r\n";   // longer than a line may be
    // Comes after the overlong line to show that the surplus of that line is dropped up to its
    // line end and not read as further entries.
    bytes += "framewidth 5\r\nsource \"a\0b\"\r\n"s;
    bytes += "position x=1\xff" "y=2\r\n\r\r\r\nIX\x01\x02\r\nIXTESTPORT\r\nport \"\xc3\"\r\nbaudrate 12";
    WriteBytes(ProjectPath, bytes);
    bool ok = false;
    Load(ok);
    EXPECT_TRUE(ok);
    const auto elements = ObjectsOf<TTestElement>();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->ElemName, "Default"); // the cut line lost its closing quote
    EXPECT_EQ(elements[0]->FrameWidth, 5);
    // The length is given because the expected text contains a zero byte. The zero survives here:
    // reading does not filter control characters the way saving does.
    EXPECT_EQ(elements[0]->Source, std::string("a\0b", 3));
    EXPECT_EQ(elements[0]->Left, 1);
    ASSERT_EQ(PortList.size(), 1u);
    // An incomplete UTF-8 sequence is kept as the byte it is.
    EXPECT_EQ(static_cast<TTestPort*>(PortList[0])->Port, "\xc3");
    EXPECT_EQ(static_cast<TTestPort*>(PortList[0])->Baud, 12);
}

// Only a regular file of at most MaxProjectFileSize bytes is read: a device, a pipe without a
// writer, a folder and a larger file are refused at once, creating nothing.
TEST_F(FileLoaderTest, OnlyARegularFileWithinTheSizeLimitIsLoadedAndNothingElseHoldsItUp)
{
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. Both could
    // hold up the whole test run, so each case loads in a child.
    const QString fifo = Dir.filePath(QStringLiteral("pipe.orvp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::string head = "IXTESTELEM\r\ndenom \"a\"\r\n";
    const QString atLimit = Dir.filePath(QStringLiteral("at-limit.orvp"));
    // Filled with line ends up to exactly MaxProjectFileSize, so the file is as large as allowed
    // and still yields just one element.
    WriteBytes(atLimit, head + std::string(static_cast<size_t>(MaxProjectFileSize) - head.size(), '\n'));
    const QString beyond = Dir.filePath(QStringLiteral("beyond.orvp"));
    WriteBytes(beyond, head);
    // Grows the file to one byte beyond the limit without writing the data; the added part reads
    // as zeros.
    ASSERT_EQ(::truncate(QFile::encodeName(beyond).constData(), MaxProjectFileSize + 1), 0);
    const struct {
        QString Path;
        TFileRead Result;
    } cases[] = {{atLimit, TFileRead::Opened},
                 {beyond, TFileRead::TooLarge},
                 {QStringLiteral("/dev/zero"), TFileRead::NotAFile},
                 {fifo, TFileRead::NotAFile},
                 {Dir.path(), TFileRead::NotAFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        FileName = QFile::encodeName(c.Path).toStdString();
        const TChildLoad load = LoadInChild();
        ASSERT_TRUE(load.Finished);
        EXPECT_EQ(load.Ok, c.Result == TFileRead::Opened);
        EXPECT_EQ(load.Result, c.Result);
        EXPECT_EQ(load.Objects, c.Result == TFileRead::Opened ? 1u : 0u);
    }
}

TEST_F(FileLoaderTest, ReadLineDeliversThePushedBackLineOnceBeforeTheFile)
{
    WriteBytes(ProjectPath, "one\r\ntwo\n");
    bool ok = false;
    TFileLoad::OpenRead(ok);
    ASSERT_TRUE(ok);
    std::string line;
    TFileLoad::ReadLine(line, ok);
    EXPECT_EQ(line, "one");
    TFileLoad::RestoreLine("back");
    TFileLoad::ReadLine(line, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(line, "back");
    // The pushed-back line came in between, but no line of the file was lost to it.
    TFileLoad::ReadLine(line, ok);
    EXPECT_EQ(line, "two");
    TFileLoad::ReadLine(line, ok);
    EXPECT_FALSE(ok);
    TFileLoad::CloseFile();
}

TEST_F(FileLoaderTest, SavingReplacesAnExistingFileCompletely)
{
    // Far longer than the new project: if the file were overwritten without being cut, the rest of
    // the x's would remain behind the chart.
    WriteBytes(ProjectPath, std::string(10000, 'x'));
    new TTestChart;
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadBytes(ProjectPath), "IXTESTCHART\r\ndenom \"\"\r\n");
}

TEST_F(FileLoaderTest, SaveIntoAMissingFolderFailsAndCreatesNothing)
{
    FileName = Dir.filePath("no/such/folder/p.orvp").toStdString();
    new TTestElement;
    EXPECT_FALSE(Save());
    // Looks at the topmost missing folder, so that a partly created path would be noticed too.
    EXPECT_FALSE(QDir(Dir.filePath("no")).exists());
}

TEST_F(FileLoaderTest, SaveThatFailsWhileWritingKeepsThePreviousFile)
{
    const std::string previous = "IXTESTELEM\r\ndenom \"old\"\r\n";
    WriteBytes(ProjectPath, previous);
    // Fifty section headers of 12 bytes each already make 600 bytes, well beyond the limit of 256,
    // so the save cannot complete.
    for (int i = 0; i < 50; ++i)
        new TTestElement;

    // The system refuses to let the process write files beyond 256 bytes: the disk is "full".
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = Save();
    // Restored before the first check, because the limit applies to the whole process and would
    // also hit files the test program writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(ProjectPath), previous);
    // The failed save must not leave a temporary file beside the project.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"project.orvp"});
}

TEST_F(FileLoaderTest, SavingKeepsTheFilesPermissions)
{
    new TTestChart;
    // A newly created file gets its mode cut by the umask: with 022, for example, 0664 would
    // become 0644. Saving therefore has to carry the old mode over explicitly.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0604)}) {
        SCOPED_TRACE(mode);
        WriteBytes(ProjectPath, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(ProjectPath).constData(), mode), 0);
        ASSERT_TRUE(Save());
        EXPECT_EQ(ReadBytes(ProjectPath), "IXTESTCHART\r\ndenom \"\"\r\n");
        EXPECT_EQ(ModeOf(ProjectPath), mode);
    }
}

TEST_F(FileLoaderTest, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("real")));
    const QString target = Dir.filePath(QStringLiteral("real/target.orvp"));
    WriteBytes(target, "old");
    new TTestChart;
    const struct {
        const char* name;
        // A relative target is resolved from the folder of the link, not from the working
        // directory of the process.
        QString linkTo; // as written into the link
    } links[] = {{"absolute link", target}, {"relative link", QStringLiteral("real/target.orvp")}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const QString linkPath = Dir.filePath(QStringLiteral("link.orvp"));
        // Removes the link of the previous round, not its target; symlink fails when the name
        // already exists.
        QFile::remove(linkPath);
        ASSERT_EQ(::symlink(QFile::encodeName(link.linkTo).constData(),
                            QFile::encodeName(linkPath).constData()), 0);
        // Written anew each round, so that the second one cannot pass on the result of the first.
        WriteBytes(target, "old");
        FileName = linkPath.toStdString();
        ASSERT_TRUE(Save());
        EXPECT_TRUE(QFileInfo(linkPath).isSymLink());
        // symLinkTarget returns an absolute path, so the relative link compares equal to the
        // target as well.
        EXPECT_EQ(QFile::symLinkTarget(linkPath), target);
        EXPECT_EQ(ReadBytes(target), "IXTESTCHART\r\ndenom \"\"\r\n");
        EXPECT_EQ(QDir(Dir.filePath(QStringLiteral("real"))).entryList(QDir::Files),
                  QStringList{"target.orvp"});
    }
}

TEST_F(FileLoaderTest, SavingIntoAFolderTheUserCannotWriteWritesTheWritableFileInPlace)
{
    new TTestChart;
    // The old project is longer than the new one, so writing in place must also cut the file, or
    // the end of the old text would remain.
    const QString path = ReadOnlyFolderWithProject(Dir, true, "IXTESTELEM\r\ndenom \"a much longer old project\"\r\n");
    FileName = path.toStdString();
    EXPECT_TRUE(SaveAsUnprivilegedUser());
    EXPECT_EQ(ReadBytes(path), "IXTESTCHART\r\ndenom \"\"\r\n");
    EXPECT_EQ(ModeOf(path), mode_t(0640));
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"project.orvp"});
}

// Rewriting the file in place (its folder refuses a temporary) onto a full disk: the save fails
// before the first byte of the file changes.
TEST_F(FileLoaderTest, AFullDiskLeavesAFileSavedInPlaceWhole)
{
    const std::string previous = "IXTESTELEM\r\ndenom \"old\"\r\n";
    for (int i = 0; i < 30; ++i)
        new TTestElement;
    // previous has 25 bytes, so the limit is 1025: the old file fits, the 30 elements do not.
    const rlim_t full = previous.size() + 1000; // room for a part of the project only
    {
        SCOPED_TRACE("a folder the saving user cannot write");
        const QString path = ReadOnlyFolderWithProject(Dir, true, previous);
        FileName = path.toStdString();
        EXPECT_FALSE(SaveAsUnprivilegedUser(full));
        EXPECT_EQ(ReadBytes(path), previous);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"project.orvp"});
    }
    {
        SCOPED_TRACE("a folder that refuses the temporary, also to root");
        WriteBytes(ProjectPath, previous);
        FileName = ProjectPath.toStdString();
        // Forces the in-place way without relying on folder permissions, which do not stop root.
        // It stays set for the save further down, so that one goes the same way.
        TWholeFileWriter::TemporaryRefused = [] { return true; };
        // Both results start with the opposite of what is expected, so SaveFile has to set them
        // itself.
        bool ok = true;
        TFileWrite result = TFileWrite::Written;
        {
            // The inner block ends the limit before the checks and before the second save, which
            // needs the room.
            const TFileSizeLimit limit(full);
            TFileLoad::SaveFile(ok, result);
        }
        EXPECT_FALSE(ok);
        // Unchanged says more than a plain failure: the old project is still complete on disk.
        EXPECT_EQ(result, TFileWrite::Unchanged);
        EXPECT_EQ(ReadBytes(ProjectPath), previous);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"project.orvp"});
        // With room on the disk the same way writes the whole project.
        ASSERT_TRUE(Save());
        EXPECT_EQ(ReadBytes(ProjectPath), TFileLoad::ProjectText());
    }
}

TEST_F(FileLoaderTest, SavingWhereNeitherFolderNorFileIsWritableFailsAndKeepsTheFile)
{
    new TTestChart;
    const std::string previous = "IXTESTELEM\r\ndenom \"old\"\r\n";
    const QString path = ReadOnlyFolderWithProject(Dir, false, previous);
    FileName = path.toStdString();
    EXPECT_FALSE(SaveAsUnprivilegedUser());
    EXPECT_EQ(ReadBytes(path), previous);
}

TEST_F(FileLoaderTest, SectionAndEntryKeysAreCutToSixteenCharacters)
{
    using T = TTestPort;
    DeclareSection("IXVERYLONGSECTIONKEY", [] {
        auto* port = new T;
        // Ties the port to the section declared last, so that Save finds its keys there.
        // FileSets.back() is evaluated when the port is created, so no other section may be
        // declared before the load.
        port->FileSet = FileSets.back();
        return port;
    }).String<T>("portnamewithlongkey", &T::GetPort, &T::SetPort);
    ASSERT_EQ(FileSets.back()->Name, "IXVERYLONGSECTIO");
    ASSERT_EQ(FileSets.back()->Entries.back()->Name, "portnamewithlong");

    // The long header still matches because it begins with the cut key. An entry key has to match
    // as a whole, so the long entry names nothing and the first port keeps COM5.
    WriteBytes(ProjectPath, "IXVERYLONGSECTIONKEY\r\nportnamewithlongkey \"full\"\r\n"
                            "IXVERYLONGSECTIO\r\nportnamewithlong \"cut\"\r\n");
    bool ok = false;
    Load(ok);
    ASSERT_EQ(PortList.size(), 2u);
    EXPECT_EQ(static_cast<T*>(PortList[0])->Port, "COM5"); // the full key names no entry
    EXPECT_EQ(static_cast<T*>(PortList[1])->Port, "cut");
    ASSERT_TRUE(Save());
    // 43 is the length of the first section: 16 characters of key and CR LF make 18, and the cut
    // entry key, a blank, "COM5" with its quotes and CR LF make 25.
    EXPECT_EQ(ReadBytes(ProjectPath).substr(0, 43), "IXVERYLONGSECTIO\r\nportnamewithlong \"COM5\"\r\n");
}
