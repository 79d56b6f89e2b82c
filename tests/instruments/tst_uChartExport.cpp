// The data export of the time charts over many points: written in chunks from the event loop,
// so the window keeps handling events, a cancel leaves no file behind and a failed write is
// told. The file and format an export chooses from the name and the filter.
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <signal.h>
#include <sys/resource.h>

#include "common/uConvert.h"
#include "instruments/uChartExport.h"

namespace {

// The window is the parent of the export's progress dialog and message box, so the tests follow an
// export by searching its children. SetUp runs before each test, so each has its own curves,
// folder and path.
class ChartExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separator is a global, so it is set here rather than taken over from an earlier
        // test; the expected "3999,99" depends on it.
        DecimalSeparator = ',';
        Window.resize(400, 300);
        Window.show();
        auto data = TCurveData::create();
        for (int i = 0; i < Points; ++i)
            data->add(QCPGraphData(i * 0.01, i % 7));
        // Both curves are the same data object, so each row of the file repeats its y value, as in
        // "5;5".
        Curves = {data, data};
        Path = Dir.filePath("many.csv");
    }
    // An export counts as running while its dialog is a child of the window. This is also true
    // before any export has started, so it means something only after StartCsvExport.
    bool Finished() const { return Window.findChildren<QProgressDialog*>().isEmpty(); }

    static constexpr int Points = 400000;
    QWidget Window;
    std::vector<TCurveData> Curves;
    QTemporaryDir Dir;
    QString Path;
};

TEST_F(ChartExportTest, EventsAreHandledWhileManyPointsAreWritten)
{
    bool handledDuringExport = false;
    StartCsvExport(&Window, CurveTable(Curves), Path);
    // The timer can fire only once qWaitFor below runs the event loop. If the export wrote
    // everything before returning, the dialog would be gone by then and the flag would stay false.
    QTimer::singleShot(0, &Window, [&] { handledDuringExport = !Finished(); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return Finished(); }, 60000));
    EXPECT_TRUE(handledDuringExport);
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One line end for the header and one for each point, 400001 in all.
    EXPECT_EQ(bytes.count("\r\n"), Points + 1);
    // The last point has i = 399999: x is 3999.99, and 399999 % 7 is 5 because 7 * 57142 = 399994.
    EXPECT_TRUE(bytes.endsWith("3999,99;5;5\r\n")) << bytes.right(40).constData();
}

TEST_F(ChartExportTest, ACancelledExportLeavesNoFile)
{
    StartCsvExport(&Window, CurveTable(Curves), Path);
    QProgressDialog* progress = Window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    // Cancelled before the event loop has run again, so the dialog must already exist when
    // StartCsvExport returns.
    progress->cancel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Finished(); }, 60000));
    EXPECT_FALSE(QFile::exists(Path));
}

// Files may not grow past size 0 while it lives: every write fails as on a full disk.
class TNoRoom {
public:
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. It is ignored before
    // the limit drops, so that a write returns an error instead.
    TNoRoom()
    {
        OldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &Old);
        rlimit none = Old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in reverse order: the old limit is back before the signal regains its old handling.
    ~TNoRoom()
    {
        setrlimit(RLIMIT_FSIZE, &Old);
        signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Old{};
    sighandler_t OldHandler = nullptr;
};

TEST_F(ChartExportTest, AFailedWriteIsToldAndLeavesNoFile)
{
    // With no points only a few header bytes are written, so a buffered write may not fail until
    // it is flushed; the many points cover the failure in the middle of the data.
    auto empty = TCurveData::create();
    const struct {
        const char* Name;
        std::vector<TCurveData> Curves;
    } cases[] = {{"no points: only the header", {empty}}, {"many points", Curves}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // The limit applies to the whole process, so it lives only in this block. The
            // destructor lifts it even when the ASSERT below leaves the test early.
            TNoRoom noRoom;
            EXPECT_FALSE(ExportCsv(c.Curves, Path));
            StartCsvExport(&Window, CurveTable(c.Curves), Path);
            ASSERT_TRUE(QTest::qWaitFor([this] { return Finished(); }, 60000));
        }
        EXPECT_FALSE(QFile::exists(Path));
        const QList<QMessageBox*> told = Window.findChildren<QMessageBox*>();
        // Two exports failed but one box is expected: ExportCsv reports by its return value,
        // StartCsvExport by a message under the window.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front()->text().startsWith("Fehler beim Speichern"));
        // Removed so that the next case counts only its own message.
        delete told.front();
    }
}

TEST(ExportTargetTest, AKnownExtensionPicksItsFormatAndAnyOtherNameGetsTheFilters)
{
    using F = TExportFormat;
    const std::vector<F> pictures{F::Png, F::Jpg, F::Pdf};
    const std::vector<F> data{F::Csv};
    // Extensions match in any case and keep their spelling. One that is not among the offered
    // formats counts as part of the name, so "/d/x.csv" becomes "/d/x.csv.png" among pictures. A
    // trailing dot is not doubled, and a dot in a folder name is no extension.
    const struct {
        QString Name;
        std::vector<F> Offered;
        F Chosen;
        QString Path;
        F Format;
    } cases[] = {
        {"/d/x.jpg", pictures, F::Png, "/d/x.jpg", F::Jpg},
        {"/d/x.JPEG", pictures, F::Pdf, "/d/x.JPEG", F::Jpg},
        {"/d/x.pdf", pictures, F::Png, "/d/x.pdf", F::Pdf},
        {"/d/x.Png", pictures, F::Jpg, "/d/x.Png", F::Png},
        {"/d/x", pictures, F::Png, "/d/x.png", F::Png},
        {"/d/x", pictures, F::Jpg, "/d/x.jpg", F::Jpg},
        {"/d/x", pictures, F::Pdf, "/d/x.pdf", F::Pdf},
        {"/d/x.csv", pictures, F::Png, "/d/x.csv.png", F::Png},
        {"/d/v1.2", pictures, F::Jpg, "/d/v1.2.jpg", F::Jpg},
        {"/d/x.", pictures, F::Pdf, "/d/x.pdf", F::Pdf},
        {"/d.png/x", pictures, F::Jpg, "/d.png/x.jpg", F::Jpg},
        {"/d/run", data, F::Csv, "/d/run.csv", F::Csv},
        {"/d/run.CSV", data, F::Csv, "/d/run.CSV", F::Csv},
        {"/d/run.txt", data, F::Csv, "/d/run.txt.csv", F::Csv},
        {"/d/run.png", data, F::Csv, "/d/run.png.csv", F::Csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const TExportTarget target = ResolveExportTarget(c.Name, c.Offered, c.Chosen);
        EXPECT_EQ(target.Path, c.Path);
        EXPECT_EQ(target.Format, c.Format);
    }
}

TEST(ExportTargetTest, TheFiltersNameTheirExtensions)
{
    EXPECT_EQ(ExportFilter(TExportFormat::Png), "PNG-Bild (*.png)");
    EXPECT_EQ(ExportFilter(TExportFormat::Jpg), "JPG-Bild (*.jpg *.jpeg)");
    EXPECT_EQ(ExportFilter(TExportFormat::Pdf), "PDF-Dokument (*.pdf)");
    EXPECT_EQ(ExportFilter(TExportFormat::Csv), "CSV-Datei (*.csv)");
}

} // namespace
