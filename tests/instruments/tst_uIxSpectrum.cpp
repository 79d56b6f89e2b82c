// The spectrum on a real sheet: synthetic sines fed straight into it (not through the sampling
// timer) show their frequency and amplitude at the peak with every window and in both scales,
// a constant offset stays at 0 Hz, spectra average, samples that are no number are skipped and
// counted; the sampling timer on a clock the test moves; the caption and the data export.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

#include "common/uConvert.h"
#include "instruments/ChartTestSupport.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uChartExport.h"
#include "instruments/uIxSpectrum.h"

namespace {

std::vector<double> Sine(int count, double period, double frequency, double amplitude,
                         double offset = 0, double phase = 0.3)
{
    std::vector<double> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] =
            offset + amplitude * std::sin(2 * std::numbers::pi * frequency * i * period + phase);
    return samples;
}

class SpectrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Host.Sheet.show();
        Spectrum = TIxSpectrum::CreateOnSheet();
    }
    void TearDown() override
    {
        UsePlatformExportDialogs();
        DecimalSeparator = ',';
    }
    void Feed(const std::vector<double>& samples)
    {
        Spectrum->AddSamples(samples.data(), samples.size());
    }
    std::string Caption() const { return Spectrum->NameLabel->text().toStdString(); }

    TInstrumentHost Host;
    TIxSpectrum* Spectrum = nullptr;
    QTemporaryDir Dir;
};

TEST_F(SpectrumTest, StartsWithItsDefaults)
{
    EXPECT_EQ(Spectrum->Kind, TIxSpectrum::KindCode);
    EXPECT_EQ(Spectrum->size(), QSize(400, 250));
    EXPECT_DOUBLE_EQ(Spectrum->GetSamplePeriod(), 0.01);
    EXPECT_EQ(Spectrum->GetLength(), 1024);
    EXPECT_EQ(Spectrum->GetWindowName(), "hann");
    EXPECT_EQ(Spectrum->GetScaleName(), "linear");
    EXPECT_EQ(Spectrum->GetAveraging(), 1);
    EXPECT_EQ(Spectrum->GetCurveColor(), 0x1C46F0u);
    EXPECT_EQ(Spectrum->Chart->xAxis->range(), QCPRange(0, 50));
    EXPECT_EQ(Caption(), "Spektrum: 0/1024 Werte");
}

// Sines on a bin show their amplitude exactly; between two bins the amplitude is low by at
// most the window's scalloping loss.
TEST_F(SpectrumTest, APeakShowsTheSinesFrequencyAndAmplitudeWithEveryWindowInBothScales)
{
    const struct {
        const char* Window;
        double ScallopDb;
    } windows[] = {{"none", 3.93}, {"hann", 1.43}, {"hamming", 1.76}, {"blackmanharris", 0.83}};
    const struct {
        int Length;
        double Period, Frequency, Amplitude;
        bool OnBin;
    } sines[] = {
        {1024, 0.01, 12.5, 1.41, true},                   // bin 128
        {1024, 0.01, 12.5 + 0.5 * 100.0 / 1024, 1.41, false}, // half way to bin 129
        {256, 0.05, 2.5, 5.0, true},                      // bin 32
        {4096, 0.01, 31.7, 0.02, false},                  // between bins 1298 and 1299
        {64, 0.1, 1.5625, 250.0, true},                   // bin 10
    };
    for (const auto& w : windows)
        for (const auto& s : sines)
            for (const char* scale : {"linear", "db"}) {
                SCOPED_TRACE(std::string(w.Window) + " " + scale + " " +
                             std::to_string(s.Frequency));
                Spectrum->SetWindowName(w.Window);
                Spectrum->SetScaleName(scale);
                Spectrum->SetSamplePeriod(s.Period);
                Spectrum->SetLength(s.Length);
                Spectrum->ResetValue();
                const double binWidth = 1 / (s.Period * s.Length);
                const double frequency = s.Frequency;
                Feed(Sine(s.Length, s.Period, frequency, s.Amplitude));
                double peakFrequency = 0, peakAmplitude = 0;
                ASSERT_TRUE(Spectrum->Peak(peakFrequency, peakAmplitude));
                EXPECT_LE(std::abs(peakFrequency - frequency), 0.5 * binWidth + 1e-9);
                const double linear =
                    std::string(scale) == "db" ? std::pow(10, peakAmplitude / 20) : peakAmplitude;
                if (s.OnBin) {
                    EXPECT_NEAR(linear, s.Amplitude, s.Amplitude * 1e-9);
                } else {
                    EXPECT_LE(linear, s.Amplitude * 1.0001);
                    EXPECT_GE(linear, s.Amplitude * std::pow(10, -w.ScallopDb / 20));
                }
                const std::string unit = std::string(scale) == "db" ? " dB" : "";
                EXPECT_NE(Caption().find("Spitze "), std::string::npos) << Caption();
                EXPECT_NE(Caption().find(" Hz, "), std::string::npos) << Caption();
                EXPECT_EQ(Caption().substr(Caption().size() - unit.size()), unit) << Caption();
            }
}

TEST_F(SpectrumTest, TheCaptionTellsThePeakInTheShownScale)
{
    Spectrum->SetSamplePeriod(0.01);
    Spectrum->SetLength(1024);
    Feed(Sine(1000, 0.01, 50, 1.41));
    EXPECT_EQ(Caption(), "Spektrum: 1000/1024 Werte");
    Spectrum->ResetValue();
    Feed(Sine(1024, 0.01, 25, 1.41));
    EXPECT_EQ(Caption(), "Spitze 25,0 Hz, 1,41");
    Spectrum->SetScaleName("db");
    EXPECT_EQ(Caption(), "Spitze 25,0 Hz, 2,98 dB");
    Spectrum->SetElemName("Motor");
    Spectrum->SetShowName(true);
    EXPECT_EQ(Caption(), "Motor   Spitze 25,0 Hz, 2,98 dB");
}

TEST_F(SpectrumTest, AConstantOffsetStaysAtZeroHertzAndIsNotThePeak)
{
    Spectrum->SetLength(512);
    const struct {
        double Offset, Amplitude;
    } cases[] = {{100, 1}, {-40, 0.5}, {1e6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        Spectrum->ResetValue();
        Feed(Sine(512, 0.01, 64 * 100.0 / 512, c.Amplitude, c.Offset));
        double frequency = 0, amplitude = 0;
        ASSERT_TRUE(Spectrum->Peak(frequency, amplitude));
        EXPECT_DOUBLE_EQ(frequency, 12.5);
        EXPECT_NEAR(amplitude, c.Amplitude, c.Amplitude * 1e-6);
        const double mean = std::abs(c.Offset);
        EXPECT_NEAR(Spectrum->Analysis.Amplitudes()[0], mean, mean * 1e-12);
    }
}

TEST_F(SpectrumTest, AveragingIsTheLinearMeanOfTheLastSpectra)
{
    Spectrum->SetLength(256);
    const double f = 32 * 100.0 / 256; // bin 32
    const struct {
        int Averaging;
        std::vector<double> Amplitudes; // one block each
        double Shown;
    } cases[] = {
        {1, {1, 3}, 3},
        {2, {1, 3}, 2},
        {3, {1, 2, 6}, 3},
        {2, {1, 2, 6}, 4},      // the oldest left the average
        {100, {1, 2, 3, 4}, 2.5},
        {0, {5, 7}, 7},         // held at 1
        {500, {2, 4}, 3},       // held at 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Averaging);
        Spectrum->SetAveraging(c.Averaging);
        Spectrum->ResetValue();
        for (double amplitude : c.Amplitudes)
            Feed(Sine(256, 0.01, f, amplitude));
        double frequency = 0, amplitude = 0;
        ASSERT_TRUE(Spectrum->Peak(frequency, amplitude));
        EXPECT_NEAR(amplitude, c.Shown, 1e-9);
    }
    // "Werte löschen" empties samples and average.
    Spectrum->ResetValue();
    double frequency = 0, amplitude = 0;
    EXPECT_FALSE(Spectrum->Peak(frequency, amplitude));
    EXPECT_EQ(Caption(), "Spektrum: 0/256 Werte");
    EXPECT_EQ(Spectrum->Series->data()->size(), 0);
}

TEST_F(SpectrumTest, SamplesThatAreNoNumberAreSkippedAndCounted)
{
    Spectrum->SetLength(128);
    const double f = 16 * 100.0 / 128;
    std::vector<double> samples;
    const std::vector<double> sine = Sine(128, 0.01, f, 2);
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (size_t i = 0; i < sine.size(); ++i) {
        samples.push_back(sine[i]);
        if (i % 20 == 5)
            samples.push_back(bad[i % 3]);
    }
    Feed(samples);
    EXPECT_EQ(Spectrum->StoredSamples(), 128);
    EXPECT_EQ(Spectrum->InvalidSamples(), 7);
    double frequency = 0, amplitude = 0;
    ASSERT_TRUE(Spectrum->Peak(frequency, amplitude));
    EXPECT_NEAR(amplitude, 2, 1e-9);
    EXPECT_EQ(Caption(), "Spitze 12,5 Hz, 2,00, 7 ungültig");
    for (const QCPGraphData& point : *Spectrum->Series->data())
        EXPECT_TRUE(std::isfinite(point.value));
}

TEST_F(SpectrumTest, TheSamplingTimerFeedsTheSpectrumAtItsPeriod)
{
    int64_t now = 0;
    Spectrum->UseTimer(std::make_unique<TCompareTimer>([&] { return now; }, false));
    Spectrum->SetSamplePeriod(0.02);
    Spectrum->SetLength(64);
    Spectrum->StreamStart();
    EXPECT_EQ(Spectrum->Chart->xAxis->range(), QCPRange(0, 25));
    for (int i = 0; i < 64; ++i) {
        Spectrum->SetValue(i % 4 < 2 ? 1.0 : -1.0); // a square wave of 12,5 Hz
        now += 20;
        Spectrum->Timer->RunDue();
        if (i % 20 == 19)
            Spectrum->Refresh();
    }
    Spectrum->Refresh();
    Spectrum->StreamStop();
    EXPECT_EQ(Spectrum->StoredSamples(), 64);
    double frequency = 0, amplitude = 0;
    ASSERT_TRUE(Spectrum->Peak(frequency, amplitude));
    EXPECT_DOUBLE_EQ(frequency, 12.5);
}

TEST_F(SpectrumTest, TheLengthIsAPowerOfTwoFrom64To65536)
{
    const struct {
        int Set, Kept;
    } cases[] = {{64, 64}, {65536, 65536}, {1000, 65536}, {32, 65536}, {131072, 65536}, {0, 65536},
                 {-64, 65536}, {2048, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        Spectrum->SetLength(c.Set);
        EXPECT_EQ(Spectrum->GetLength(), c.Kept);
    }
    // A shorter length keeps the newest samples and shows their spectrum at once.
    Spectrum->SetLength(256);
    Feed(Sine(300, 0.01, 25, 1));
    Spectrum->SetLength(128);
    EXPECT_EQ(Caption(), "Spitze 25,0 Hz, 1,00");
}

TEST_F(SpectrumTest, TheDataExportWritesFrequencyAndAmplitude)
{
    Spectrum->SetLength(64);
    Spectrum->SetSamplePeriod(0.1);
    Spectrum->SetWindowName("none");
    Feed(Sine(64, 0.1, 10 / 6.4, 2, 1));
    const QString path = Dir.filePath("spectrum.csv");
    ExecuteExportDialog = [&](const QString&, const std::vector<TExportFormat>&, QWidget*) {
        return std::optional<TExportChoice>(TExportChoice{path, TExportFormat::Csv});
    };
    TriggerMenuEntry(Spectrum, QStringLiteral("Daten exportieren…"));
    QStringList lines;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            lines = QString::fromUtf8(file.readAll()).split("\r\n");
            return lines.size() == 35; // header, 33 bins, the empty rest after the last line end
        },
        20000));
    EXPECT_EQ(lines[0], "Frequenz/Hz;Amplitude");
    EXPECT_EQ(lines[1], "0;1");
    EXPECT_TRUE(lines[11].startsWith("1,5625;2") || lines[11].startsWith("1,5625;1,9999"))
        << lines[11].toStdString();
    EXPECT_TRUE(lines[33].startsWith("5;")) << lines[33].toStdString();
}

} // namespace
