/*
 * Turns blocks of samples into an averaged amplitude spectrum. Add removes the mean, windows the
 * block into FFTW's input buffer, runs the plan and scales the bins; the new spectrum then
 * replaces the oldest one in History, and Sum and Average follow. Window, gain and history depend
 * on the settings, so a changed setting clears the average. Each object owns its buffers, while
 * the plans come from one cache shared by all lengths in use.
 */
#include "instruments/uSpectrum.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <map>
#include <numbers>

namespace {
// The plans of the program, one per length, made on first use and shared by every spectrum:
// a plan runs on any buffers of FFTW's alignment (fftw_execute_dft_r2c).
class TPlanCache {
public:
    ~TPlanCache()
    {
        for (auto& [length, plan] : Plans)
            fftw_destroy_plan(plan);
    }
    fftw_plan For(int length, double* in, fftw_complex* out)
    {
        // The lookup inserts a null plan for a new length, which marks it as not made yet.
        fftw_plan& plan = Plans[length];
        if (!plan)
            plan = fftw_plan_dft_r2c_1d(length, in, out, FFTW_ESTIMATE);
        return plan;
    }

private:
    std::map<int, fftw_plan> Plans;
};

TPlanCache& Plans()
{
    static TPlanCache cache;
    return cache;
}
} // namespace

// The buffers of one length (FFTW's aligned memory) and the shared plan for it.
struct TSpectrum::TPlan {
    explicit TPlan(int length)
        : In(fftw_alloc_real(static_cast<size_t>(length)))
        , Out(fftw_alloc_complex(static_cast<size_t>(length / 2 + 1)))
        , Plan(Plans().For(length, In, Out))
    {
    }
    ~TPlan()
    {
        // Plan is not destroyed here: the cache owns it, and other spectra of this length may
        // still run it.
        fftw_free(Out);
        fftw_free(In);
    }
    TPlan(const TPlan&) = delete;
    TPlan& operator=(const TPlan&) = delete;

    // In and Out must stay declared before Plan, which is initialised from them.
    double* In;
    fftw_complex* Out;
    fftw_plan Plan;
};

TSpectrum::TSpectrum()
{
    MakeWindow();
}

TSpectrum::~TSpectrum() = default;

bool TSpectrum::SetLength(int length)
{
    // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, but 1000 & 999 is 992,
    // so 1000 is refused and the old length stays.
    if (length < MinLength || length > MaxLength || (length & (length - 1)) != 0)
        return false;
    LengthValue = length;
    MakeWindow();
    Clear();
    return true;
}

void TSpectrum::SetWindow(TSpectrumWindow window)
{
    WindowValue = window;
    MakeWindow();
    Clear();
}

void TSpectrum::SetAveraging(int count)
{
    AveragingValue = std::clamp(count, 1, MaxAveraging);
    Clear();
}

void TSpectrum::Clear()
{
    History.clear();
    Oldest = 0;
    Sum.assign(static_cast<size_t>(LengthValue / 2 + 1), 0.0);
    Average.clear();
    AddedSinceSum = 0;
}

TSpectrum::TPlan& TSpectrum::PlanFor(int length)
{
    if (!Buffers || BuffersLength != length) {
        Buffers = std::make_unique<TPlan>(length);
        BuffersLength = length;
    }
    return *Buffers;
}

// The periodic (DFT-even) forms, which put a sine on a bin exactly at the coherent gain.
void TSpectrum::MakeWindow()
{
    const int n = LengthValue;
    WindowCoefficients.resize(static_cast<size_t>(n));
    const double step = 2 * std::numbers::pi / n;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double a = step * i;
        double w = 1.0;
        switch (WindowValue) {
        case TSpectrumWindow::None:
            break;
        case TSpectrumWindow::Hann:
            w = 0.5 - 0.5 * std::cos(a);
            break;
        case TSpectrumWindow::Hamming:
            w = 0.54 - 0.46 * std::cos(a);
            break;
        case TSpectrumWindow::BlackmanHarris:
            w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) -
                0.01168 * std::cos(3 * a);
            break;
        }
        WindowCoefficients[static_cast<size_t>(i)] = w;
        sum += w;
    }
    // The cosine terms cancel over the full period, leaving the constant term: 0.5 for Hann, 0.54
    // for Hamming.
    Gain = sum / n;
}

void TSpectrum::Add(const double* first, int firstCount, const double* second, int secondCount)
{
    const int n = LengthValue;
    if (firstCount + secondCount != n)
        return;
    TPlan& plan = PlanFor(n);
    double mean = 0;
    for (int i = 0; i < firstCount; ++i)
        mean += first[i];
    for (int i = 0; i < secondCount; ++i)
        mean += second[i];
    mean /= n;
    const double* w = WindowCoefficients.data();
    for (int i = 0; i < firstCount; ++i)
        plan.In[i] = (first[i] - mean) * w[i];
    for (int i = 0; i < secondCount; ++i)
        plan.In[firstCount + i] = (second[i] - mean) * w[firstCount + i];
    fftw_execute_dft_r2c(plan.Plan, plan.In, plan.Out);

    const size_t bins = static_cast<size_t>(n / 2 + 1);
    // A full history gives its oldest spectrum's storage to the new one.
    std::vector<double> spectrum;
    // The spectrum that leaves must be taken out of Sum before its storage is overwritten.
    if (static_cast<int>(History.size()) == AveragingValue) {
        spectrum = std::move(History[Oldest]);
        for (size_t k = 0; k < bins; ++k)
            Sum[k] -= spectrum[k];
    }
    spectrum.resize(bins);
    // A sine of amplitude A on a bin has the magnitude A * n * Gain / 2. With n = 1024 and Hann
    // that is 256 A, and the scale 2 / 512 brings it back to A.
    const double scale = 2.0 / (n * Gain);
    for (size_t k = 0; k < bins; ++k)
        spectrum[k] = std::hypot(plan.Out[k][0], plan.Out[k][1]) * scale;
    // The mean was subtracted before the FFT, so bin 0 is set from it here, without its sign.
    spectrum[0] = std::abs(mean);
    spectrum[bins - 1] /= 2; // the bin at half the sampling rate has no mirror image
    for (size_t k = 0; k < bins; ++k)
        Sum[k] += spectrum[k];
    if (static_cast<int>(History.size()) == AveragingValue) {
        History[Oldest] = std::move(spectrum);
        Oldest = (Oldest + 1) % History.size();
    } else {
        History.push_back(std::move(spectrum));
    }
    // An average of 1 needs no new sum, since taking out the sole spectrum leaves exactly 0. With
    // 4, every fourth Add sums anew.
    if (++AddedSinceSum >= AveragingValue && AveragingValue > 1)
        SumAgain();
    const double count = static_cast<double>(History.size());
    Average.resize(bins);
    // Rounding in the subtractions can leave a sum slightly below zero.
    for (size_t k = 0; k < bins; ++k)
        Average[k] = std::max(0.0, Sum[k] / count);
}

void TSpectrum::SumAgain()
{
    std::fill(Sum.begin(), Sum.end(), 0.0);
    for (const std::vector<double>& spectrum : History)
        for (size_t k = 0; k < Sum.size(); ++k)
            Sum[k] += spectrum[k];
    AddedSinceSum = 0;
}
