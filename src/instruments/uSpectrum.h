#pragma once
// TSpectrum: the amplitude spectrum of a block of samples, as the spectrum instrument shows it.
// The block's mean is taken out before the window, the real FFT (FFTW3) of the windowed block
// gives the bins 0 ... N/2, and each bin's magnitude is scaled by the window's coherent gain, so
// a sine of amplitude A that falls on a bin shows A whatever the window; bin 0 shows the mean.
// The spectra of the last "Mittelung" blocks are averaged linearly (a running sum, summed anew
// each time the history turns over so that rounding cannot pile up).
//
// GUI thread only: FFTW's planner is not thread-safe. The plans are made here with
// FFTW_ESTIMATE, once per length for the whole program, and kept until it ends.
#include <cstdint>
#include <memory>
#include <vector>

enum class TSpectrumWindow { None, Hann, Hamming, BlackmanHarris };

class TSpectrum {
public:
    static constexpr int MinLength = 64;
    static constexpr int MaxLength = 65536;
    static constexpr int MaxAveraging = 100;

    TSpectrum();
    ~TSpectrum();
    TSpectrum(const TSpectrum&) = delete;
    TSpectrum& operator=(const TSpectrum&) = delete;

    // A power of two from 64 to 65 536; anything else is refused (false). Clears the average.
    bool SetLength(int length);
    int Length() const { return LengthValue; }
    // Clears the average.
    void SetWindow(TSpectrumWindow window);
    TSpectrumWindow Window() const { return WindowValue; }
    // 1 ... 100 spectra; clamped. Clears the average.
    void SetAveraging(int count);
    int Averaging() const { return AveragingValue; }

    // The spectrum of Length() samples, oldest first, given in two parts (a ring buffer's two
    // runs; second may be empty), joins the average.
    void Add(const double* first, int firstCount, const double* second, int secondCount);
    // The averaged amplitudes of the bins 0 ... Length()/2; empty before the first Add.
    const std::vector<double>& Amplitudes() const { return Average; }
    // The number of spectra in the average (at most Averaging()).
    int Averaged() const { return static_cast<int>(History.size()); }
    void Clear();

    // The window's coherent gain (its mean value) at the current length.
    double CoherentGain() const { return Gain; }

private:
    struct TPlan;
    TPlan& PlanFor(int length);
    void MakeWindow();
    void SumAgain();

    int LengthValue = 1024;
    TSpectrumWindow WindowValue = TSpectrumWindow::Hann;
    int AveragingValue = 1;
    std::unique_ptr<TPlan> Buffers; // for the current length
    int BuffersLength = 0;
    std::vector<double> WindowCoefficients;
    double Gain = 1.0;
    std::vector<std::vector<double>> History; // the last spectra, a ring from Oldest
    size_t Oldest = 0;
    std::vector<double> Sum;
    std::vector<double> Average;
    int AddedSinceSum = 0;
};
