/*
 * Draws the amplitude spectrum of a live value. Incoming numbers overwrite Latest, a timer samples
 * it into Queue at a fixed period, and the refresh moves the queue into Ring, which keeps the
 * newest samples up to the analysis length. Once Ring is full, a batch with new samples adds one
 * spectrum to the analysis, whose amplitudes feed the curve, the caption and the export.
 * RecordingPeriod is the period of the samples in Ring and scales the frequency axis; SamplePeriod
 * is the setting, which may already differ while sampling runs.
 */
#include "instruments/uIxSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/uConvert.h"
#include "instruments/uChartPlot.h"

namespace {
// In seconds: the limits allow 100 samples a second down to one a minute.
constexpr double MinPeriod = 0.01;
constexpr double MaxPeriod = 60.0;

struct TWord {
    TSpectrumWindow Window;
    const char* Name;
};
// Both directions of the name lookup walk this table, so a window needs one row here to be read
// and written.
const TWord WindowWords[] = {{TSpectrumWindow::None, "none"},
                             {TSpectrumWindow::Hann, "hann"},
                             {TSpectrumWindow::Hamming, "hamming"},
                             {TSpectrumWindow::BlackmanHarris, "blackmanharris"}};

// Three significant digits, at least one decimal, with the program's separator: "50,0",
// "0,625", "1,41", "-3,01".
std::string NumberText(double value)
{
    const double magnitude = std::abs(value);
    int decimals = 1;
    if (magnitude > 0 && std::isfinite(magnitude)) {
        // The power of ten sets the decimals: 50 has exponent 1 and gets 2 - 1 = 1, 0,625 has
        // exponent -1 and gets 3. Larger numbers keep one decimal, so 1234 reads "1234,0".
        decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(magnitude))), 1, 12);
        // 0,99996 rounds to 1,00 and then has three significant digits with one decimal less.
        const double scale = std::pow(10.0, decimals);
        if (decimals > 1 && std::round(magnitude * scale) / scale >= 1000 / scale)
            --decimals;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result(text);
    for (char& c : result)
        if (c == '.')
            c = DecimalSeparator;
    return result;
}
} // namespace

TIxSpectrum::TIxSpectrum(QWidget* owner)
    : TIxChartFrame(owner, 400, 250)
{
    Kind = KindCode;
    TypeName = "IxSpectrum";
    FileSet = ClassFileSet;
    InputKind = 1;
    Series = AddCurve(CurveColor);
    Series->setScatterStyle(QCPScatterStyle::ssNone);
    Ring.reserve(static_cast<size_t>(Analysis.Length()));
    ShowView();
    PartsBuilt();
    BuildCaption();

    Streams = true;
    UseTimer(std::make_unique<TCompareTimer>());
    CreateEditFrame();
    Refreshed = true;
}

TIxSpectrum::~TIxSpectrum()
{
    // The timer ends first, while Latest and Queue, which its callback uses, still exist.
    Timer.reset();
}

void TIxSpectrum::SetValue(double value)
{
    TIxChartFrame::SetValue(value);
    // Relaxed order is enough: the number stands alone and no other data is published with it.
    Latest.store(value, std::memory_order_relaxed);
}

void TIxSpectrum::UseTimer(std::unique_ptr<TCompareTimer> timer)
{
    Timer = std::move(timer);
    Timer->SetPeriod(SamplePeriod);
    Timer->SetOnTimer([this](int64_t elapsedMs) { Sample(elapsedMs); });
}

// Timer thread: sample and hold of the latest number.
void TIxSpectrum::Sample(int64_t)
{
    // Without a new number the old one is pushed again, so the samples stay evenly spaced in time,
    // as the spectrum requires.
    Queue.Push(Latest.load(std::memory_order_relaxed));
}

void TIxSpectrum::StreamStart()
{
    if (RecordingPeriod != SamplePeriod) { // samples of another rate do not mix
        ResetValue();
        RecordingPeriod = SamplePeriod;
        ShowView();
    }
    Timer->SetPeriod(SamplePeriod);
    Timer->SetEnabled(true);
}

void TIxSpectrum::StreamStop()
{
    Timer->SetEnabled(false);
}

void TIxSpectrum::ShowSnapshot()
{
    Queue.Take(Taken);
    if (!Taken.empty())
        AddSamples(Taken.data(), Taken.size());
}

void TIxSpectrum::AddSamples(const double* samples, size_t count)
{
    const int64_t invalidBefore = Invalid;
    for (size_t i = 0; i < count; ++i)
        StoreSample(samples[i]);
    // A batch gives one spectrum however many samples it holds, so the average counts refreshes
    // rather than samples.
    if (NewSamples && static_cast<int>(Ring.size()) == Analysis.Length()) {
        Compute();
        ShowCurve();
    }
    NewSamples = false;
    if (count > 0 || Invalid != invalidBefore)
        BuildCaption();
}

void TIxSpectrum::StoreSample(double sample)
{
    // One NaN or infinity would spoil the whole spectrum, so it is counted and left out.
    if (!std::isfinite(sample)) {
        ++Invalid;
        return;
    }
    ++Stored;
    NewSamples = true;
    if (static_cast<int>(Ring.size()) < Analysis.Length()) {
        Ring.push_back(sample);
        return;
    }
    // In a full ring RingStart marks the oldest sample. With length 4, the fifth sample replaces
    // index 0 and RingStart becomes 1. While the ring is still filling, RingStart stays 0.
    Ring[RingStart] = sample;
    RingStart = (RingStart + 1) % Ring.size();
}

void TIxSpectrum::Compute()
{
    // The ring is handed over as two pieces, oldest first: with 4 samples and RingStart 1, indices
    // 1 to 3 and then index 0. With RingStart 0 the second piece is empty.
    const int first = static_cast<int>(Ring.size() - RingStart);
    Analysis.Add(Ring.data() + RingStart, first, Ring.data(), static_cast<int>(RingStart));
}

double TIxSpectrum::BinFrequency(int bin) const
{
    // At 0,1 s and 1000 samples the bins lie 0,01 Hz apart. The period is the one the samples were
    // taken at, not the current setting.
    return bin / (RecordingPeriod * Analysis.Length());
}

double TIxSpectrum::Shown(double amplitude) const
{
    if (Scale == TScale::Linear)
        return amplitude;
    // An amplitude of 0,1 gives -20 dB. Zero has no logarithm and is shown at the floor, which
    // also bounds tiny amplitudes.
    return amplitude > 0 ? std::max(FloorDb, 20 * std::log10(amplitude)) : FloorDb;
}

void TIxSpectrum::ShowCurve()
{
    const std::vector<double>& amplitudes = Analysis.Amplitudes();
    Points.resize(static_cast<qsizetype>(amplitudes.size()));
    for (size_t k = 0; k < amplitudes.size(); ++k)
        Points[static_cast<qsizetype>(k)] =
            QCPGraphData(BinFrequency(static_cast<int>(k)), Shown(amplitudes[k]));
    // The frequencies rise with the index, so the plot is told that the data is sorted already.
    Series->data()->set(Points, true);
    ShowView();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

bool TIxSpectrum::Peak(double& frequency, double& amplitude) const
{
    const std::vector<double>& amplitudes = Analysis.Amplitudes();
    if (amplitudes.size() < 2)
        return false;
    // The search starts behind bin 0, the constant part, so that an offset of the signal is not
    // reported as its peak.
    const auto peak = std::max_element(amplitudes.begin() + 1, amplitudes.end());
    const int bin = static_cast<int>(peak - amplitudes.begin());
    frequency = BinFrequency(bin);
    amplitude = Shown(*peak);
    return true;
}

void TIxSpectrum::ShowView()
{
    // The fitted amplitude axis writes its labels at rounded steps, as a zoomed one does.
    Plot->YTicker->Rounded = true;
    // A range the user zoomed to is kept when new data comes.
    if (Zoomed)
        return;
    // The axis ends at half the sampling rate: 5 Hz for a period of 0,1 s.
    Chart->xAxis->setRange(0, 0.5 / RecordingPeriod);
    double lo = 0;
    double hi = 1;
    if (!Points.isEmpty()) {
        lo = hi = Points.front().value;
        for (const QCPGraphData& point : Points) {
            lo = std::min(lo, point.value);
            hi = std::max(hi, point.value);
        }
        if (Scale == TScale::Linear)
            lo = 0;
        // The margin is 5 % of the span: linear values up to 2 give 0 to 2,1, and -80 to -20 dB
        // give -83 to -17. The minimum keeps the range from collapsing when all values are equal.
        const double margin = std::max((hi - lo) * 0.05, Scale == TScale::Linear ? 1e-12 : 1.0);
        hi += margin;
        if (Scale == TScale::Decibel)
            lo -= margin;
    } else if (Scale == TScale::Decibel) {
        lo = -100;
        hi = 0;
    }
    Chart->yAxis->setRange(lo, hi);
}

TCaptionLine TIxSpectrum::CaptionLine() const
{
    TCaptionLine caption = CaptionLineOf(ElemName, ShowName, "", false, Source, ShowSource);
    std::string state;
    double frequency = 0;
    double amplitude = 0;
    // Peak fills both numbers only when it returns true, so they are used in the other branch
    // alone.
    if (static_cast<int>(Ring.size()) < Analysis.Length() || !Peak(frequency, amplitude))
        state = "Spektrum: " + std::to_string(Ring.size()) + "/" +
                std::to_string(Analysis.Length()) + " Werte";
    else
        state = "Spitze " + NumberText(frequency) + " Hz, " + NumberText(amplitude) +
                (Scale == TScale::Decibel ? " dB" : "");
    if (Invalid > 0)
        state += ", " + std::to_string(Invalid) + " ungültig";
    caption.Text += (caption.Text.empty() ? "" : "   ") + state;
    // The state is part of the line even when name and formula are hidden, so the caption is shown
    // regardless.
    caption.Shown = true;
    return caption;
}

TCsvTable TIxSpectrum::ExportTable()
{
    // The functions below capture this copy by value, so refreshes during an export do not change
    // its rows; Qt shares the data until Points is modified.
    const QVector<QCPGraphData> points = Points; // the spectrum as it stands now
    std::string header = std::string("Frequenz/Hz") + CsvFieldSeparator() +
                         (Scale == TScale::Decibel ? "Amplitude/dB" : "Amplitude");
    auto rows = [count = static_cast<int>(points.size())] { return count; };
    auto append = [points](std::string& out, int from, int to) {
        const char sep = CsvFieldSeparator();
        for (int i = from; i < to; ++i) {
            AppendCsvField(out, points[i].key);
            out += sep;
            AppendCsvField(out, points[i].value);
            out += "\r\n";
        }
    };
    return {std::move(header), rows, append};
}

void TIxSpectrum::ResetValue()
{
    Timer->Reset();
    Queue.Take(Taken); // the samples taken so far go too
    Ring.clear();
    RingStart = 0;
    Stored = 0;
    Invalid = 0;
    NewSamples = false;
    Analysis.Clear();
    Points.clear();
    Series->data()->clear();
    // While sampling runs, the timer keeps its period until the next start, so RecordingPeriod
    // must stay as well.
    if (!Timer->Enabled()) // no samples of the old period are left
        RecordingPeriod = SamplePeriod;
    ShowView();
    BuildCaption();
    Chart->replot(QCustomPlot::rpQueuedReplot);
}

// Copies the newest samples, oldest first. From 4 samples with RingStart 1 and a new length of 2,
// it takes indices 3 and 0. A longer length keeps them all, and RingStart 0 lets StoreSample
// append behind the newest. An empty ring skips the loop and with it the division by zero.
void TIxSpectrum::KeepNewest(int length)
{
    std::vector<double> ordered;
    ordered.reserve(static_cast<size_t>(length));
    const size_t count = Ring.size();
    const size_t keep = std::min(count, static_cast<size_t>(length));
    for (size_t i = count - keep; i < count; ++i)
        ordered.push_back(Ring[(RingStart + i) % count]);
    Ring = std::move(ordered);
    RingStart = 0;
}

// A setting that changes the spectrum: the average starts anew and the curve is drawn from the
// samples there are.
void TIxSpectrum::Changed()
{
    Points.clear();
    Series->data()->clear();
    // A full ring gives a first spectrum at once; otherwise the plot stays empty until enough
    // samples have come.
    if (static_cast<int>(Ring.size()) == Analysis.Length()) {
        Compute();
        ShowCurve();
    } else {
        ShowView();
        Chart->replot(QCustomPlot::rpQueuedReplot);
    }
    BuildCaption();
    UpdateEditFrame();
}

void TIxSpectrum::SetSamplePeriod(double period)
{
    // A value that is not a number is no period; the current one stays. Sampling takes the new
    // period at the next connect.
    if (!std::isnan(period))
        SamplePeriod = std::clamp(period, MinPeriod, MaxPeriod);
    // Without samples and while not sampling, the frequency axis follows at once.
    if (!Timer->Enabled() && Ring.empty() && RecordingPeriod != SamplePeriod) {
        RecordingPeriod = SamplePeriod;
        ShowView();
        Chart->replot(QCustomPlot::rpQueuedReplot);
    }
    UpdateEditFrame();
}

void TIxSpectrum::SetLength(int length)
{
    // A length the analysis rejects changes nothing. An accepted one is set there first, and the
    // ring is cut to match before Changed compares the two sizes.
    if (length == Analysis.Length() || !Analysis.SetLength(length))
        return;
    KeepNewest(length);
    Changed();
}

void TIxSpectrum::SetWindow(TSpectrumWindow window)
{
    Analysis.SetWindow(window);
    Changed();
}

std::string TIxSpectrum::GetWindowName() const
{
    for (const TWord& word : WindowWords)
        if (word.Window == Analysis.Window())
            return word.Name;
    return "hann";
}

void TIxSpectrum::SetWindowName(const std::string& name)
{
    // An unknown name matches no row and leaves the window as it is.
    for (const TWord& word : WindowWords)
        if (name == word.Name)
            SetWindow(word.Window);
}

void TIxSpectrum::SetScale(TScale scale)
{
    Scale = scale;
    // The average is linear: only the shown values change.
    if (!Analysis.Amplitudes().empty())
        ShowCurve();
    else
        ResetZoom();
    BuildCaption();
    UpdateEditFrame();
}

std::string TIxSpectrum::GetScaleName() const
{
    return Scale == TScale::Decibel ? "db" : "linear";
}

void TIxSpectrum::SetScaleName(const std::string& name)
{
    // Any other word keeps the current scale.
    if (name == "linear")
        SetScale(TScale::Linear);
    else if (name == "db")
        SetScale(TScale::Decibel);
}

void TIxSpectrum::SetAveraging(int count)
{
    // The new average begins with the samples now in the ring, if it is full.
    Analysis.SetAveraging(count);
    Changed();
}

void TIxSpectrum::SetCurveColor(uint32_t color)
{
    CurveColor = color;
    ColorCurve(Series, color);
    // Set again after ColorCurve, so that the spectrum stays a plain line without point markers.
    Series->setScatterStyle(QCPScatterStyle::ssNone);
    UpdateEditFrame();
}
