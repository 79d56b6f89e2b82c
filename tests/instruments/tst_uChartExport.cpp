// The data export of the time charts over many points: written in chunks from the event loop,
// so the window keeps handling events, and a cancel leaves no file behind.
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "common/uConvert.h"
#include "instruments/uChartExport.h"

namespace {

class ChartExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Window.resize(400, 300);
        Window.show();
        auto data = TCurveData::create();
        for (int i = 0; i < Points; ++i)
            data->add(QCPGraphData(i * 0.01, i % 7));
        Curves = {data, data};
        Path = Dir.filePath("many.csv");
    }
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
    StartCsvExport(&Window, Curves, Path);
    QTimer::singleShot(0, &Window, [&] { handledDuringExport = !Finished(); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return Finished(); }, 60000));
    EXPECT_TRUE(handledDuringExport);
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), Points + 1);
    EXPECT_TRUE(bytes.endsWith("3999,99;5;5\r\n")) << bytes.right(40).constData();
}

TEST_F(ChartExportTest, ACancelledExportLeavesNoFile)
{
    StartCsvExport(&Window, Curves, Path);
    QProgressDialog* progress = Window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    progress->cancel();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Finished(); }, 60000));
    EXPECT_FALSE(QFile::exists(Path));
}

} // namespace
