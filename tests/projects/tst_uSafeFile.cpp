// The project file on disk: a file rewritten in place ends up whole, new or old, whatever fails
// on the way (a full disk, a write error, a failing repair); reading takes only regular files
// of a bounded size and never waits on a pipe.
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "ProjectTestObjects.h"
#include "projects/uSafeFile.h"

namespace {

// A pwrite that writes only Budget bytes in all and then fails as a full copy-on-write disk
// would, after the space was reserved.
struct TFailingWrite {
    inline static int64_t Budget = 0;
    inline static int Calls = 0;
    static ssize_t Write(int fd, const void* data, size_t size, off_t offset)
    {
        ++Calls;
        if (Budget <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t now = std::min<size_t>(size, static_cast<size_t>(Budget));
        const ssize_t n = ::pwrite(fd, data, now, offset);
        if (n > 0)
            Budget -= n;
        return n;
    }
};

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("project.orvp"));
        TFailingWrite::Calls = 0;
    }

    // Rewrites the file holding old in place with bytes.
    TFileWrite Rewrite(std::string_view old, std::string_view bytes, TPWrite write = nullptr)
    {
        WriteBytes(Path, old);
        const int fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const TFileWrite result = WriteInPlace(fd, bytes, write);
        ::close(fd);
        return result;
    }

    QTemporaryDir Dir;
    QString Path;
};

const std::string Short = "IXTESTELEM\r\ndenom \"kurz\"\r\n";
const std::string Long = "IXTESTELEM\r\n" + std::string(3000, 'x') + "\r\nIXTESTPORT\r\nport \"COM7\"\r\n";

TEST_F(SafeFileTest, WritingInPlaceLeavesExactlyTheNewContentWhetherLongerShorterOrEmpty)
{
    const struct {
        const char* Name;
        std::string Old, New;
    } cases[] = {{"longer", Short, Long}, {"shorter", Long, Short}, {"empty", Long, ""},
                 {"into an empty file", "", Short}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Rewrite(c.Old, c.New), TFileWrite::Written);
        EXPECT_EQ(ReadBytes(Path), c.New);
    }
}

TEST_F(SafeFileTest, AFullDiskStopsTheRewriteBeforeAnyByteOfTheFileChanges)
{
    const TFileSizeLimit full(Short.size() + 100);
    EXPECT_EQ(Rewrite(Short, Long, &TFailingWrite::Write), TFileWrite::Unchanged);
    EXPECT_EQ(TFailingWrite::Calls, 0); // the reservation failed, nothing was written
    EXPECT_EQ(ReadBytes(Path), Short);
}

TEST_F(SafeFileTest, AWriteThatFailsAfterTheReservationPutsTheOldContentBack)
{
    const struct {
        const char* Name;
        std::string Old, New;
        int64_t WrittenBeforeTheFailure;
    } cases[] = {{"longer new content", Short, Long, 1000}, {"shorter new content", Long, Short, 10},
                 {"nothing written", Long, Short, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The budget covers the part of the new content, then the old bytes that go back.
        TFailingWrite::Budget = c.WrittenBeforeTheFailure;
        const TFileWrite result = Rewrite(c.Old, c.New, [](int fd, const void* data, size_t size, off_t offset) {
            const ssize_t n = TFailingWrite::Write(fd, data, size, offset);
            if (n < 0)
                TFailingWrite::Budget = INT64_MAX; // the disk has room again for the repair
            return n;
        });
        EXPECT_EQ(result, TFileWrite::Unchanged);
        EXPECT_EQ(ReadBytes(Path), c.Old);
    }
}

TEST_F(SafeFileTest, ARewriteWhoseRepairFailsTooSaysTheFileIsDamaged)
{
    TFailingWrite::Budget = 100;
    EXPECT_EQ(Rewrite(Short, Long, &TFailingWrite::Write), TFileWrite::Damaged);
}

TEST_F(SafeFileTest, TheWriterNeverReplacesSomethingThatIsNotARegularFile)
{
    const QString fifo = Dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, Dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        TWholeFileWriter writer;
        EXPECT_FALSE(writer.Open(QFile::encodeName(path).toStdString()));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));
    }
}

TEST_F(SafeFileTest, OnlyARegularFileWithinTheLimitIsOpenedAndAPipeIsNeverWaitedFor)
{
    constexpr int64_t limit = 4096;
    const QString fifo = Dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString atLimit = Dir.filePath(QStringLiteral("at-limit.orvp"));
    const QString beyond = Dir.filePath(QStringLiteral("beyond.orvp"));
    WriteBytes(atLimit, std::string(limit, '\n'));
    WriteBytes(beyond, "");
    ASSERT_EQ(::truncate(QFile::encodeName(beyond).constData(), limit + 1), 0); // sparse
    const struct {
        QString Path;
        TFileRead Result;
    } cases[] = {{atLimit, TFileRead::Opened},
                 {beyond, TFileRead::TooLarge},
                 {Dir.filePath(QStringLiteral("missing.orvp")), TFileRead::NotOpened},
                 {Dir.path(), TFileRead::NotAFile},
                 {QStringLiteral("/dev/zero"), TFileRead::NotAFile},
                 {fifo, TFileRead::NotAFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        TBoundedReader reader;
        auto opening = std::async(std::launch::async, [&] {
            return reader.Open(QFile::encodeName(c.Path).toStdString(), limit);
        });
        if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Set the waiting reader free, then fail.
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "the reader waited for a writer";
        }
        EXPECT_EQ(opening.get(), c.Result);
        EXPECT_EQ(reader.IsOpen(), c.Result == TFileRead::Opened);
    }
}

TEST_F(SafeFileTest, ReadingCutsLongLinesAndEndsAtTheLimitWhenTheFileGrows)
{
    WriteBytes(Path, "one\r\n" + std::string(100, 'a') + "\nthree");
    TBoundedReader reader;
    ASSERT_EQ(reader.Open(QFile::encodeName(Path).toStdString(), 120), TFileRead::Opened);
    QFile more(Path);
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("four\nfive\n" + QByteArray(1000, 'b')); // grows beyond the limit after opening
    more.close();
    std::vector<std::string> lines;
    for (std::string line; reader.ReadLine(line, 10);)
        lines.push_back(line);
    // 120 bytes: "one\r\n", 100 a's and "\n", then "threefour\nfive" up to the limit.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "aaaaaaaaaa", "threefour", "five"}));
}

} // namespace
