// The console: channel-0 texts from the decoder, line breaks, the 201-line limit and the
// bounded hand-over from reader threads.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "protocol/uTerminal.h"
#include "views/ViewTestSupport.h"
#include "views/uConsoleSheet.h"
#include "widgets/uShape.h"
#include "widgets/uWidgetLook.h"

namespace {

// One entry per text block. A QTextDocument keeps at least one block, so an empty view gives one
// empty line, not an empty list.
QStringList LinesOf(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

class ConsoleTest : public ::testing::Test {
protected:
    // Sheet must stand before Console, which holds a pointer to it: members are destroyed in
    // reverse order, so the console goes first.
    TConsoleSheet Sheet;
    TCons Console{&Sheet};

    void SetUp() override
    {
        // Clear gives the view its one empty line to start from; without Active the console would
        // drop the texts of the tests.
        Console.Clear();
        Console.Active = true;
    }

    // Lets the GUI thread show the texts handed over so far.
    void Deliver() { QCoreApplication::sendPostedEvents(); }

    QStringList Lines() const { return LinesOf(Sheet.Memo1); }
};

TEST_F(ConsoleTest, DecodedChannelZeroStringWithBackslashNStartsANewLine)
{
    TTerminal terminal;
    ConnectConsoleInput(terminal, Console);
    terminal.Decode("#0SEins\\n;");
    Deliver();
    // The break already opens the next line, so an empty one follows "Eins", and the next text
    // fills it instead of adding a line.
    EXPECT_EQ(Lines(), QStringList({"Eins", ""}));
    terminal.Decode("#0SZwei;");
    Deliver();
    EXPECT_EQ(Lines(), QStringList({"Eins", "Zwei"}));
}

// Each entry of Texts goes to AddText on its own, type letter first; Expected is the view after
// all of them.
struct TextCase {
    const char* Name;
    std::vector<std::string> Texts;
    QStringList Expected;
};

TEST_F(ConsoleTest, ShowsTextsByTheLineBreakRules)
{
    // The first character of a text is its type and is not shown: "sab" and "f1" give "ab1". A
    // text of another type, or with no character at all, leaves the view as it was.
    const std::vector<TextCase> cases = {
        {"number twice on one line", {"F12,3", "F12,3"}, {"12,312,3"}},
        {"number kept as received", {"F12.30"}, {"12.30"}},
        {"two backslash-n breaks leave an empty line", {"SA\\n\\nB"}, {"A", "", "B"}},
        {"two breaks alone", {"S\\n\\n"}, {"", "", ""}},
        {"empty string changes nothing", {"S"}, {""}},
        {"lower-case type letters count", {"sab", "f1"}, {"ab1"}},
        {"other type letters are dropped", {"Xab", "", "1"}, {""}},
        {"CR LF is one break", {"Sa\r\nb"}, {"a", "b"}},
        {"LF CR is one break", {"Sa\n\rb"}, {"a", "b"}},
        {"CR alone breaks", {"Sa\rb"}, {"a", "b"}},
        {"LF alone breaks", {"Sa\nb"}, {"a", "b"}},
        {"backslash-n before CR", {"Sa\\nb\rc"}, {"a", "b", "c"}},
        {"backslash without n is text", {"Sa\\b"}, {"a\\b"}},
        {"text continues the line across commands", {"Sx=", "F5\\n", "Sy"}, {"x=5", "y"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one console, so the lines of the case before must go first.
        Console.Clear();
        for (const std::string& text : c.Texts)
            Console.AddText(text);
        Deliver();
        EXPECT_EQ(Lines(), c.Expected);
    }
}

TEST_F(ConsoleTest, KeepsTheLast201LinesAfter250Breaks)
{
    // 250 breaks make 251 lines, L0 to L249 and the empty one after the last break. Keeping 201
    // drops the first 50, so L50 leads and L249 stands at index 199.
    for (int i = 0; i < 250; ++i)
        Console.AddText("SL" + std::to_string(i) + "\\n");
    Deliver();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines.front(), "L50");
    EXPECT_EQ(lines[199], "L249");
    EXPECT_EQ(lines.back(), "");
}

TEST_F(ConsoleTest, DropsTextsWhileInactiveAndDoesNotBringThemBack)
{
    Console.Active = false;
    Console.AddText("SVerloren\\n");
    Deliver();
    EXPECT_EQ(Lines(), QStringList({""}));
    Console.Active = true;
    // Delivering once more after switching on shows that the text was dropped when it was added,
    // not held back until the console became active.
    Deliver();
    Console.AddText("SDa");
    Deliver();
    EXPECT_EQ(Lines(), QStringList({"Da"}));
}

TEST_F(ConsoleTest, ClearLeavesOneEmptyLineToExtend)
{
    Console.AddText("Sa\\nb\\nc");
    Deliver();
    Console.Clear();
    EXPECT_EQ(Lines(), QStringList({""}));
    Console.AddText("Sd");
    Deliver();
    EXPECT_EQ(Lines(), QStringList({"d"}));
}

TEST_F(ConsoleTest, TextsFromAReaderThreadArriveInOrder)
{
    // Ten numbers to a line make 50 breaks, and with the empty line after the last one 51 lines,
    // well below the limit of 201.
    constexpr int count = 500;
    QString expected;
    // The tenth number of each line has no comma, since the lines are later joined without a
    // separator.
    for (int i = 0; i < count; ++i)
        expected += QString::number(i) + (i % 10 == 9 ? "" : ",");
    std::thread reader([this] {
        for (int i = 0; i < count; ++i)
            Console.AddText("S" + std::to_string(i) + (i % 10 == 9 ? "\\n" : ","));
    });
    // Waiting runs the event loop, so the view takes texts while the reader is still adding them.
    // A timeout is not checked here; it shows in the comparisons below.
    QTest::qWaitFor([this] { return Lines().size() >= count / 10 + 1; }, 20000);
    // Only after the join are all texts handed over, so the delivery that follows is sure to find
    // the last of them.
    reader.join();
    Deliver();
    EXPECT_EQ(Lines().join(""), expected);
    EXPECT_EQ(Lines().size(), count / 10 + 1);
}

TEST_F(ConsoleTest, AFloodKeepsTheNewestTextsAndSaysHowManyWereLeftOut)
{
    const int count = static_cast<int>(TCons::MaxPending) + 1500;
    std::thread reader([this, count] {
        for (int i = 0; i < count; ++i)
            Console.AddText("S" + std::to_string(i) + "\\n");
    });
    reader.join(); // the GUI thread took nothing meanwhile
    // With the queue already full, one more old text makes room for this one. It has no break and
    // so fills the empty line after the last number.
    Console.AddText("SEnde");
    Deliver();
    const QStringList lines = Lines();
    // ASSERT, because the indexes counted from the end below need these lines to exist.
    ASSERT_EQ(lines.size(), TCons::MaxLines);
    EXPECT_EQ(lines.back(), "Ende");
    EXPECT_EQ(lines[lines.size() - 2], QString::number(count - 1));
    EXPECT_EQ(lines[lines.size() - 3], QString::number(count - 2));

    // With fewer lines kept than texts, the note on the left-out texts scrolls away; a view
    // wide enough for a smaller flood shows it above the newest texts.
    Console.Clear();
    // The S is the type letter; the text is "alt", the oldest of the flood and so the first to be
    // left out.
    Console.AddText("Salt");
    for (int i = 0; i < static_cast<int>(TCons::MaxPending) + 7; ++i)
        Console.AddText("S" + std::to_string(i));
    Deliver();
    const QStringList flood = Lines();
    ASSERT_EQ(flood.size(), 2);
    // "alt" and the numbers 0 to MaxPending + 6 are MaxPending + 8 texts, so 8 are left out: "alt"
    // and 0 to 6. The rest have no breaks and run together on one line that starts with 7 and 8.
    EXPECT_EQ(flood[0], "[8 Texte ausgelassen]");
    EXPECT_TRUE(flood[1].startsWith("78")) << flood[1].left(20).toStdString();
    EXPECT_TRUE(flood[1].endsWith(QString::number(TCons::MaxPending + 6)));
}

TEST(ConsoleLifetimeTest, TextsStillOnTheirWayAreDroppedWhenTheConsoleGoes)
{
    TConsoleSheet sheet;
    // The view is emptied directly, as no console exists yet to clear it.
    sheet.Memo1->clear();
    {
        // The inner block ends the console while its text is still waiting; the sheet outlives it,
        // so a late text would show there.
        TCons console(&sheet);
        console.Active = true;
        console.AddText("SSpaet");
    }
    // A call still queued for the destroyed console would run here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(LinesOf(sheet.Memo1), QStringList({""}));
}

TEST(ConsoleSheetTest, ViewSitsOnItsFrameAndFollowsTheSheetSize)
{
    TConsoleSheet sheet;
    sheet.resize(320, 240);
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.Shape1->geometry(), QRect(16, 16, 288, 208));
    // The view starts 8 pixels inside the frame at the left and top and ends 8 above its bottom,
    // but reaches its right edge: 24 + 280 = 16 + 288.
    EXPECT_EQ(sheet.Memo1->geometry(), QRect(24, 24, 280, 192));
    sheet.resize(520, 440);
    QCoreApplication::processEvents();
    // The sheet grew by 200 both ways, and so do frame and view, while their top left corners
    // stay.
    EXPECT_EQ(sheet.Shape1->geometry(), QRect(16, 16, 488, 408));
    EXPECT_EQ(sheet.Memo1->geometry(), QRect(24, 24, 480, 392));

    EXPECT_TRUE(sheet.Memo1->isReadOnly());
    EXPECT_EQ(BackgroundOf(&sheet), 0x00E9DCD1u);
    EXPECT_EQ(QColorToColor(sheet.Shape1->BrushColor), 0x006C6C6Cu);
    EXPECT_EQ(QColorToColor(sheet.Shape1->PenColor), 0x006C6C6Cu);
    EXPECT_EQ(QColorToColor(sheet.Memo1->palette().color(QPalette::Base)), 0x00474747u);
    EXPECT_EQ(QColorToColor(sheet.Memo1->palette().color(QPalette::Text)), 0x00ECFFFFu);
    // Qt reports -1 here for a font sized in points, so this also holds the font to a size in
    // pixels.
    EXPECT_EQ(sheet.Memo1->font().pixelSize(), 17);
    EXPECT_TRUE(HasEqualAdvances(sheet.Memo1->font()));
}

} // namespace
