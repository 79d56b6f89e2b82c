// Reading recordings back: both layouts of the file recorder, with and without running numbers
// and time stamps, and table recordings (snapshot and "Nur geänderte Spalten", either
// separator) give their values at their places on the time line; unreadable lines are skipped
// and counted; a file that is no recording says why; a jump finds every column's latest value.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "interfaces/uPlaybackFile.h"

namespace {

// One value as played: its time in seconds from the start of the recording, its column counted
// from 0 without the time column, and its text as it stands in the file.
struct TPlayed {
    double Time;
    int Column;
    std::string Value;
    bool operator==(const TPlayed& other) const
    {
        // The time gets a tolerance because it comes from subtracting decimal stamps; the text has
        // to match exactly, so "12,3" may not turn into "12.3".
        return std::fabs(Time - other.Time) < 1e-6 && Column == other.Column && Value == other.Value;
    }
};

// Lets a failed comparison print readable values. It stands in the same namespace as TPlayed,
// where googletest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const TPlayed& played)
{
    return out << "(" << played.Time << ", " << played.Column << ", " << played.Value << ")";
}

class PlaybackFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text, const char* name = "recording.dat")
    {
        const std::string path = Folder.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Every value the file plays, in order.
    static std::vector<TPlayed> PlayAll(TPlaybackFile& file)
    {
        std::vector<TPlayed> played;
        TPlaybackFile::TLine line;
        // Reads on from wherever the file stands, up to its end. Each value is copied into a
        // string of its own because line is filled anew by the next call.
        while (file.Next(line))
            for (const auto& [column, value] : line.Values)
                played.push_back({line.Time, column, std::string(value)});
        return played;
    }

    // Opens and indexes the file; the reason when that failed.
    static std::string Prepare(TPlaybackFile& file, const std::string& path)
    {
        // The order is fixed: Open, then BuildIndex, then Next or SeekTo. Both steps give their
        // reason as text and an empty one means success, so BuildIndex's own result is not needed
        // here; the empty first argument asks for no progress reports.
        std::string why = file.Open(path);
        if (why.empty())
            file.BuildIndex({}, why);
        return why;
    }

    QTemporaryDir Folder;
};

// Bad stands last with a default, so only the cases with unreadable lines name it.
struct TFileCase {
    const char* Label;
    std::string Text;
    TPlaybackFile::TLayout Layout;
    std::vector<TPlayed> Played;
    int64_t Bad = 0;
};

} // namespace

TEST_F(PlaybackFileTest, EveryLayoutPlaysItsValuesAtTheirPlacesOnTheTimeLine)
{
    using L = TPlaybackFile::TLayout;
    // The first stamp is time 0: 0,40 and 0,80 play at 0 and 0,4 s. Without stamps the lines lie
    // 0,01 s apart. A session line adds 1 s to the usual step: 0,01 + 1 + 0,01 = 1,02 s, or with
    // stamps 0,5 + 1 + (0,60 - 0,50) = 1,6 s. A stamp that goes back stays at the time reached,
    // and the next counts from the highest: 0,90 - 0,50 = 0,4 s. In a table, a cell equal to the
    // one above gives nothing, but after an empty cell the same 1 counts again.
    const TFileCase cases[] = {
        {"plain, numbered", "--- 18.12.26 10:00 ---\n1 12,3\n2 13\n", L::Values,
         {{0, 0, "12,3"}, {0.01, 0, "13"}}},
        {"plain, numbered and stamped", "--- a ---\n1 0,40 12,3\n2 0,80 13\n", L::Values,
         {{0, 0, "12,3"}, {0.4, 0, "13"}}},
        {"plain, stamped only, point separator", "--- a ---\n0.40 1.5\n1.15 -2\n", L::Values,
         {{0, 0, "1.5"}, {0.75, 0, "-2"}}},
        {"plain, values alone", "7\n8\n9\n", L::Values, {{0, 0, "7"}, {0.01, 0, "8"}, {0.02, 0, "9"}}},
        {"spreadsheet, numbered and stamped", "sep=;\n--- a ---\n1;0,40;12,3;\n2;1,40;5;\n", L::Values,
         {{0, 0, "12,3"}, {1.0, 0, "5"}}},
        {"spreadsheet, stamped only", "sep=;\n--- a ---\n0,40;1;\n0,60;2;\n", L::Values,
         {{0, 0, "1"}, {0.2, 0, "2"}}},
        {"sessions add a second, without stamps", "--- a ---\n1 1\n2 2\n--- b ---\n3 3\n", L::Values,
         {{0, 0, "1"}, {0.01, 0, "2"}, {1.02, 0, "3"}}},
        {"sessions add a second, with stamps", "--- a ---\n1 0,00 1\n2 0,50 2\n--- b ---\n3 0,60 3\n",
         L::Values, {{0, 0, "1"}, {0.5, 0, "2"}, {1.6, 0, "3"}}},
        {"a stamp that goes back stays in place", "1 0,50 1\n2 0,20 2\n3 0,90 3\n", L::Values,
         {{0, 0, "1"}, {0, 0, "2"}, {0.4, 0, "3"}}},
        {"table snapshot: changed cells only", "Zeit [s];#1;Temp (#2)\r\n0,000;1;\r\n0,100;1;5\r\n0,250;2;5\r\n",
         L::Table, {{0, 0, "1"}, {0.1, 1, "5"}, {0.25, 0, "2"}}},
        {"table snapshot: an unchanged line gives nothing", "Zeit [s];#1;#2\r\n0,000;1;2\r\n0,100;1;2\r\n0,200;3;2\r\n",
         L::Table, {{0, 0, "1"}, {0, 1, "2"}, {0.2, 0, "3"}}},
        {"table with only changed cells", "Zeit [s];#1;#2\r\n0,000;1;\r\n0,100;;5\r\n0,200;1;\r\n", L::Table,
         {{0, 0, "1"}, {0.1, 1, "5"}, {0.2, 0, "1"}}},
        {"table with commas and a quoted title", "Zeit [s],#1,\"a,b\"\r\n0.000,1.5,2\r\n", L::Table,
         {{0, 0, "1.5"}, {0, 1, "2"}}},
        {"table: the time alone adds a second", "Zeit [s];#1\r\n0,000;1\r\n0,500;\r\n0,600;2\r\n", L::Table,
         {{0, 0, "1"}, {1.6, 0, "2"}}},
        {"unreadable lines are skipped and counted",
         "1 1\nfoo bar baz qux\n2 x\n" + std::string(2000, '7') + "\n3 3\n", L::Values,
         {{0, 0, "1"}, {0.01, 0, "3"}}, 3},
        {"table: lines of another width are skipped", "Zeit [s];#1;#2\r\n0,000;1;2\r\n0,100;3\r\n0,200;4;2\r\n",
         L::Table, {{0, 0, "1"}, {0, 1, "2"}, {0.2, 0, "4"}}, 1},
        {"a time stamp an hour away is no time", "1 0,00 1\n2 99999,00 2\n3 0,50 3\n", L::Values,
         {{0, 0, "1"}, {0.5, 0, "3"}}, 1},
    };
    // Skipped lines take no time: with three unreadable lines between them, the values 1 and 3
    // still lie only 0,01 s apart. A stamp too far away is skipped with its value, and the next
    // line is measured from the last good stamp.
    for (const TFileCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPlaybackFile file;
        ASSERT_EQ(Prepare(file, Write(c.Text)), "");
        EXPECT_EQ(file.Layout(), c.Layout);
        EXPECT_EQ(file.BadLines(), c.Bad);
        // BuildIndex has read the whole file by now, yet playing begins at the first line without
        // a SeekTo. The bad lines were already counted in that first pass.
        EXPECT_EQ(PlayAll(file), c.Played);
        // The duration is the time of the last value, so every case needs at least one.
        EXPECT_NEAR(file.Duration(), c.Played.back().Time, 1e-9);
    }
}

TEST_F(PlaybackFileTest, ATableNamesTheChannelsOfItsColumns)
{
    TPlaybackFile file;
    ASSERT_EQ(Prepare(file, Write("Zeit [s];#5;Temperatur (#12);#3+1;Druck\r\n0,000;1;2;3;4\r\n")), "");
    EXPECT_EQ(file.Titles(), (std::vector<std::string>{"#5", "Temperatur (#12)", "#3+1", "Druck"}));
    std::vector<int> channels;
    for (const std::string& title : file.Titles())
        channels.push_back(ChannelOfColumnTitle(title));
    // A title names a channel if it is "#5" alone or ends in "(#12)". "#3+1" is a formula over a
    // channel, not the channel's own value, and gives -1 like a plain name.
    EXPECT_EQ(channels, (std::vector<int>{5, 12, -1, -1}));
}

TEST_F(PlaybackFileTest, AFileThatIsNoRecordingSaysWhy)
{
    // Some reasons concern the first line, others show only once the file was searched for values;
    // Prepare returns either kind. The binary text is given its length because it contains zero
    // bytes, and its literal is split so that the E is not read as part of the hex escape.
    const struct {
        const char* Label;
        std::string Text;
        const char* Why;
    } cases[] = {
        {"text", "Hallo Welt, das ist ein Brief\n", "keine Aufzeichnung (erste Zeile \"Hallo Welt, das ist ein Brief\")"},
        {"binary", std::string("\x7f" "ELF\0\0\x01", 7) + "\n", "keine Aufzeichnung (keine Textzeilen)"},
        {"empty", "", "Datei ist leer"},
        {"only a session line", "--- a ---\n", "enthält keine Werte"},
        {"a table without values", "Zeit [s];#1\r\n", "enthält keine Werte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TPlaybackFile file;
        EXPECT_EQ(Prepare(file, Write(c.Text)), c.Why);
    }
    TPlaybackFile missing;
    // Only that there is a reason is checked for a missing file, while for a folder the wording is
    // fixed.
    EXPECT_FALSE(missing.Open(Folder.filePath("nicht da.dat").toStdString()).empty());
    TPlaybackFile folder;
    EXPECT_EQ(folder.Open(Folder.path().toStdString()), "keine Datei");
}

TEST_F(PlaybackFileTest, AJumpFindsEveryColumnsLatestValueAndGoesOnAfterIt)
{
    const int64_t savedStep = TPlaybackFile::IndexStep;
    TPlaybackFile::IndexStep = 512; // many index points in a small file
    std::string text = "Zeit [s];#1;#2\r\n";
    // Column 1 changes every line, column 2 every tenth: 0,1 s apart.
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i / 10) + "," + std::to_string(i % 10) + "00;" + std::to_string(i) + ";" +
                (i % 10 == 0 ? std::to_string(i / 10) : std::to_string(i / 10)) + "\r\n";
    TPlaybackFile file;
    ASSERT_EQ(Prepare(file, Write(text)), "");
    EXPECT_GT(file.IndexPoints(), 10u);
    EXPECT_NEAR(file.Duration(), 199.9, 1e-9);
    // The times cover the start, a point between two lines, one on a line, the last line and one
    // beyond the end, which counts as the last line.
    for (const double at : {0.0, 0.05, 42.0, 123.45, 199.9, 500.0}) {
        SCOPED_TRACE(at);
        std::vector<std::string> latest;
        file.SeekTo(at, latest);
        const int last = std::min(1999, static_cast<int>(std::floor(at * 10 + 1e-9)));
        EXPECT_EQ(latest, (std::vector<std::string>{std::to_string(last), std::to_string(last / 10)}));
        TPlaybackFile::TLine line;
        if (last == 1999) {
            EXPECT_FALSE(file.Next(line));
            continue;
        }
        // Playing goes on with the first line after the jump, so nothing is given twice: after
        // 123,45 s comes the line of 123,5 s with 1235.
        ASSERT_TRUE(file.Next(line));
        EXPECT_NEAR(line.Time, (last + 1) / 10.0, 1e-9);
        EXPECT_EQ(std::string(line.Values.at(0).second), std::to_string(last + 1));
    }
    TPlaybackFile::IndexStep = savedStep;
}

TEST_F(PlaybackFileTest, TheFirstPassTellsItsProgressAndCanBeCancelled)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i) + " " + std::to_string(i * 2) + "\n";
    const std::string path = Write(text);
    TPlaybackFile whole;
    ASSERT_EQ(whole.Open(path), "");
    std::vector<int64_t> told;
    std::string why;
    EXPECT_TRUE(whole.BuildIndex([&](int64_t done, int64_t size) {
        EXPECT_EQ(size, static_cast<int64_t>(text.size()));
        told.push_back(done);
        return true;
    }, why));
    // At least two reports, so there is one before the end; they never go back, and the last one
    // names the full size.
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), static_cast<int64_t>(text.size()));

    TPlaybackFile cancelled;
    ASSERT_EQ(cancelled.Open(path), "");
    int calls = 0;
    // The second call returns false, which ends the pass at once: no third call comes, and
    // BuildIndex returns false.
    EXPECT_FALSE(cancelled.BuildIndex([&](int64_t, int64_t) { return ++calls < 2; }, why));
    EXPECT_EQ(calls, 2);
}
