#pragma once
// The spectrum ("Spektrum"): the result of its formula sampled at a fixed period by the
// charts' drift-free sampling timer on its own thread, and drawn as the amplitude over the
// frequency from 0 to half the sampling rate, computed at every refresh from the latest
// "FFT-Länge" samples (uSpectrum). The caption line tells how many samples are still missing,
// or the frequency and amplitude of the highest peak, and how many samples were no number
// (not a number or infinite; those are not stored).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <qcustomplot.h>
#include <vector>

#include "instruments/uCompareTimer.h"
#include "instruments/uIxChartFrame.h"
#include "instruments/uSampleQueue.h"
#include "instruments/uSpectrum.h"

class TFLSet;

class TIxSpectrum : public TIxChartFrame {
    Q_OBJECT
public:
    explicit TIxSpectrum(QWidget* owner);
    // Ends the sampling thread before anything it reads goes.
    ~TIxSpectrum() override;

    static constexpr int KindCode = 13;
    // A new spectrum on InstrumentSheet, shown. GUI thread.
    static TIxSpectrum* CreateOnSheet() { return NewOnSheet<TIxSpectrum>(); }
    // The class's property rows (uIxSpectrumListing) and file section (uIxSpectrumFileSet),
    // built once at start-up.
    static void BuildEditorListing();
    static void BuildFileSet(TFLSet& section);
    static inline TFLSet* ClassFileSet = nullptr;

    enum class TScale { Linear, Decibel };
    // The floor of the dB scale: an amplitude of 0 shows this.
    static constexpr double FloorDb = -200.0;

    QCPGraph* Series = nullptr;
    std::unique_ptr<TCompareTimer> Timer;
    TSpectrum Analysis;

    // Decoding thread, under the decoder lock: also keeps the number for the sampling thread.
    void SetValue(double value) override;
    // The last delivered number, 0 before the first. Any thread.
    std::atomic<double> Latest{0.0};

    // Refresh, show step (GUI thread): the samples taken since the last refresh are stored,
    // and with "FFT-Länge" of them the spectrum is computed, averaged, drawn and its peak told.
    void ShowSnapshot() override;
    // "Werte löschen": the samples, the average and the count of invalid samples go. GUI thread.
    void ResetValue() override;
    // Connect and disconnect: sampling at the current period on and off. GUI thread.
    void StreamStart() override;
    void StreamStop() override;
    // Replaces the sampling timer (tests drive one on their own clock). Not while connected.
    void UseTimer(std::unique_ptr<TCompareTimer> timer);

    // Stores samples as the sampler delivers them, oldest first: numbers that are not finite
    // are counted instead. Then the spectrum is computed (when there are enough samples) and
    // shown. GUI thread; tests and benchmarks feed samples here directly.
    void AddSamples(const double* samples, size_t count);
    // Samples stored so far (at most the FFT length are kept) and samples refused as no number.
    int64_t StoredSamples() const { return Stored; }
    int64_t InvalidSamples() const { return Invalid; }
    // The shown curve's peak (bins from 1 on, so a constant offset is never the peak), in the
    // shown scale; false before there is a spectrum.
    bool Peak(double& frequency, double& amplitude) const;
    // The frequency of bin k at the sampling period of the current recording.
    double BinFrequency(int bin) const;
    // The shown amplitude (linear or dB) of a linear amplitude.
    double Shown(double amplitude) const;

    // Accessors of the rows and entries. GUI thread.
    double GetSamplePeriod() const { return SamplePeriod; }
    void SetSamplePeriod(double period);
    int GetLength() const { return Analysis.Length(); }
    void SetLength(int length);
    TSpectrumWindow GetWindow() const { return Analysis.Window(); }
    void SetWindow(TSpectrumWindow window);
    // The file's words: "none", "hann", "hamming", "blackmanharris"; others are ignored.
    std::string GetWindowName() const;
    void SetWindowName(const std::string& name);
    TScale GetScale() const { return Scale; }
    void SetScale(TScale scale);
    // The file's words: "linear", "db"; others are ignored.
    std::string GetScaleName() const;
    void SetScaleName(const std::string& name);
    int GetAveraging() const { return Analysis.Averaging(); }
    void SetAveraging(int count);
    uint32_t GetCurveColor() const { return CurveColor; }
    void SetCurveColor(uint32_t color);

protected:
    // Name, " =" formula, then the state: the samples still missing, or the peak.
    TCaptionLine CaptionLine() const override;
    // 0 to half the sampling rate; the amplitude axis fits the curve.
    void ShowView() override;
    // Frequency and amplitude of every bin, as shown.
    TCsvTable ExportTable() override;

private:
    void Sample(int64_t elapsedMs);
    void StoreSample(double sample);
    // The ring of samples laid out again for a new length (the newest kept).
    void KeepNewest(int length);
    void Compute();
    void ShowCurve();
    void Changed();

    double SamplePeriod = 0.01;
    double RecordingPeriod = 0.01; // the period the current samples were taken at
    TScale Scale = TScale::Linear;
    uint32_t CurveColor = 0x1C46F0;

    TSampleQueue<double> Queue;
    std::vector<double> Taken;
    std::vector<double> Ring; // the newest samples, at most the FFT length, from RingStart
    size_t RingStart = 0;
    int64_t Stored = 0;
    int64_t Invalid = 0;
    bool NewSamples = false;
    QVector<QCPGraphData> Points; // the curve's data as last drawn
};
