// The spectrogram and 3-D surface views rebuilt from the open wave over a time range: one block
// per time step through temporary spectra (the chain's own keep what the analyzer last showed),
// each step's spectrum drawn into its column or row and its time written into the view's table.
// Inline on the GUI thread; Esc or a click stops the loop, and what was drawn stays.
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kNoSegment = "You must first select a time segment.";
constexpr const char* kResolutionNote =
    "Note: You have reached the maximum time resolution that can be produced with the current sampling rate";
// A range within this many seconds of the view's own is the view's range again.
constexpr double kSameRangeSeconds = 0.01;

// What a rebuild needs of the view it fills: the spectrogram's history columns or the
// surface's rows, both tables of times with S entries per time step.
class RebuildTarget {
public:
    virtual ~RebuildTarget() = default;
    virtual const char* Caption() const = 0;
    // The view, opened when missing (null when it could not be).
    virtual TPlotBase* Existing() const = 0;
    virtual void Open() = 0;
    virtual double RangeStart() const = 0;
    virtual double RangeEnd() const = 0;
    // Ready for the steps: a new range empties the table and the picture.
    virtual void Prepare(bool newRange) = 0;
    virtual int Entries() const = 0;
    virtual int EntriesPerStep() const = 0;
    virtual int Steps() const = 0;
    // The time step's share of the range when there are n steps.
    virtual double Step(double span, int n) const = 0;
    // The column or row of step i (0 the oldest block) of n, and the progress after it.
    virtual int Column(int i, int n) const = 0;
    virtual int Progress(int i, int n) const = 0;
    virtual double Elapsed(int index) const = 0;
    virtual void WriteTimes(int index, int tag, double elapsed, double stamp) = 0;
    virtual void UpdateRange() = 0;
    virtual void Draw(int column, const TSpectralData* main, const TSpectralData* second) = 0;
    virtual void UpdateTimeAxisLabels() = 0;
};

class SpectrogramTarget final : public RebuildTarget {
public:
    SpectrogramTarget(CMainFrame& frame, const FramePlotViews& views, int view)
        : m_Frame(frame), m_Views(views), m_View(view) {}
    const char* Caption() const override { return "Rebuilding Spectrogram plot... press <Esc> to cancel."; }
    TPlotBase* Existing() const override { return m_Views.m_pSpectrogram[m_View]; }
    void Open() override { m_Frame.OpenSpectrogramView(m_View); }
    double RangeStart() const override { return View().TimeRangeStart(); }
    double RangeEnd() const override { return View().TimeRangeEnd(); }
    void Prepare(bool newRange) override {
        if (!newRange) return;
        View().ResetHistory();
        View().RefreshPlot();
    }
    int Entries() const override { return int(View().History().Size()); }
    int EntriesPerStep() const override { return std::max(View().LineWidth(), 1); }
    int Steps() const override { return Entries() / EntriesPerStep() + Entries() % 2; }
    double Step(double span, int n) const override { return span / n; }
    // Either way the rebuilt picture reads from its oldest block at the left (top) edge to the
    // newest: for time along y the rule of the matching x direction.
    int Column(int i, int n) const override {
        const int direction = View().Settings() ? View().Settings()->Direction : 0;
        return direction == 1 || direction == 3 ? i : n - 1 - i;
    }
    int Progress(int i, int n) const override { return int(100LL * i / n); }
    double Elapsed(int index) const override { return View().History()[std::size_t(index)].elapsed; }
    void WriteTimes(int index, int tag, double elapsed, double stamp) override {
        View().WriteHistoryTimes(std::size_t(index), tag, elapsed, stamp);
    }
    void UpdateRange() override { View().UpdateTimeRange(); }
    void Draw(int column, const TSpectralData* main, const TSpectralData* second) override {
        View().DrawSpectrumColumn(column, main, second);
    }
    void UpdateTimeAxisLabels() override { View().UpdateTimeAxisLabels(); }

private:
    TSpectrogram& View() const { return *m_Views.m_pSpectrogram[m_View]; }
    CMainFrame& m_Frame;
    const FramePlotViews& m_Views;
    int m_View;
};

class SurfaceTarget final : public RebuildTarget {
public:
    SurfaceTarget(CMainFrame& frame, const FramePlotViews& views, int view)
        : m_Frame(frame), m_Views(views), m_View(view) {}
    const char* Caption() const override { return "Rebuilding 3-D Surface plot... press <Esc> to cancel."; }
    TPlotBase* Existing() const override { return m_Views.m_pSurfacePlot[m_View]; }
    void Open() override { m_Frame.OpenSurfaceView(m_View); }
    double RangeStart() const override { return View().TimeRange().Start; }
    double RangeEnd() const override { return View().TimeRange().End; }
    // The blocks are added as new rows, so the picture always starts empty; the refresh sizes
    // the rows again after a reset and keeps their times otherwise.
    void Prepare(bool newRange) override {
        if (newRange) View().ResetHistory();
        View().RefreshPlot();
    }
    int Entries() const override { return View().Rows().Count(); }
    int EntriesPerStep() const override { return std::max(View().RowSpacing(), 1); }
    int Steps() const override { return Entries() / EntriesPerStep() + Entries() % EntriesPerStep(); }
    double Step(double span, int n) const override { return span / (n - 1); }
    // Oldest block first, into the highest row.
    int Column(int i, int n) const override { return n - 1 - i; }
    int Progress(int i, int n) const override { return int(100LL * (i + 1) / n); }
    double Elapsed(int index) const override { return View().Rows().Row(index).Elapsed; }
    void WriteTimes(int index, int tag, double elapsed, double stamp) override {
        View().WriteRowTimes(index, tag, elapsed, stamp);
    }
    void UpdateRange() override { View().UpdateTimeRange(); }
    void Draw(int, const TSpectralData* main, const TSpectralData* second) override {
        View().AddSpectrum(main, second);
    }
    void UpdateTimeAxisLabels() override { View().UpdateTimeAxisLabels(); }

private:
    TSurfacePlot& View() const { return *m_Views.m_pSurfacePlot[m_View]; }
    CMainFrame& m_Frame;
    const FramePlotViews& m_Views;
    int m_View;
};

// Which channels a rebuild of `view` computes; none when the view is not rebuilt at all (a mono
// wave, the two-channel results and a shared scaling are shown in view 0 only).
struct RebuildChannels {
    bool left = false;
    bool right = false;
    bool None() const { return !left && !right; }
};
RebuildChannels ChannelsOfRebuild(const FftSettings& fft, int view) {
    const int mode = fft.ChannelProcessing;
    if (view != 0 && view != 1) return {};
    if (mode >= TProcessingChain::kAverage && view == 1) return {};
    if (fft.Format.NumChannels != 2) return view == 0 ? RebuildChannels{true, false} : RebuildChannels{};
    if (!fft.IndependentScalingAndCalibration) return view == 0 ? RebuildChannels{true, true} : RebuildChannels{};
    if (mode >= TProcessingChain::kAverage) return {true, true};
    return {view == 0, view == 1};
}

// The main and second spectrum a view draws for the mode, of the temporary ones.
struct DrawnSpectra {
    TSpectralData* main = nullptr;
    TSpectralData* second = nullptr;
};
DrawnSpectra SpectraToDraw(int mode, int view, const ChainSpectra& s) {
    using Chain = TProcessingChain;
    switch (mode) {
    case Chain::kLeftOnly: return {s.left, nullptr};
    case Chain::kRightOnly: return {s.right, nullptr};
    case Chain::kBothChannels: return view == 0 ? DrawnSpectra{s.left, s.right} : DrawnSpectra{s.right, nullptr};
    case Chain::kCoherence: return {s.coherence, nullptr};
    case Chain::kTransferLeftOverRightCoherence:
    case Chain::kTransferRightOverLeftCoherence: return {s.combined, s.coherence};
    default: return {s.combined, nullptr};
    }
}

void RebuildFromWave(CMainFrame& frame, const FrameRecords& records, RebuildTarget& target, float start, float end,
                     int view, bool activate) {
    if (!records.m_pWaveFile) return;
    const FftSettings& fft = records.m_FftSettings;
    const RebuildChannels channels = ChannelsOfRebuild(fft, view);
    if (channels.None()) return;
    // The blocks are weighted by the chain's windows: a chain made for another FFT size than
    // the settings name (settings changed, chain not made again) would be read past its end.
    for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? channels.left : channels.right)) continue;
        const TSmoothing* window = records.m_Chain.Window(c);
        if (!window || window->m_Length != uint32_t(std::max(0, int(fft.FFTsize)))) return;
    }
    if (start == end) {
        platform::ShowErrorMessage(kNoSegment);
        return;
    }
    TWaveFile& wave = *records.m_pWaveFile;
    const double rate = wave.m_Format.SamplingRate;
    if (rate <= 0.0) return;
    const uint32_t L = TProcessingChain::BlockFrames(fft);
    const double T = double(L / 2) / rate;  // a block's time is its centre

    // A view holding a range this close to the one asked for keeps its times and computes the
    // blocks at them again; any other range is laid out anew.
    TPlotBase* existing = target.Existing();
    const bool sameRange = existing && target.RangeStart() < target.RangeEnd() &&
                           std::fabs(start - target.RangeStart()) < kSameRangeSeconds &&
                           std::fabs(end - target.RangeEnd()) < kSameRangeSeconds;
    double first = start, last = end;
    if (!sameRange) {
        first = std::max(0.0, start - T);
        last = std::max(0.0, end - T);
        if (last - first <= 0.0) return;
    }
    if (!existing)
        target.Open();
    else if (activate && existing->Window())
        existing->Window()->BringToFront();
    TPlotBase* shown = target.Existing();
    if (!shown) return;
    target.Prepare(!sameRange);

    const int H = target.Entries(), S = target.EntriesPerStep();
    const int n = target.Steps();
    if (n <= 1) return;
    double frames = std::floor(rate * (last - first));
    if (frames == 0.0) frames = 1.0;
    if (std::floor(frames / n + 1.5) <= 1.0)
        platform::ShowMessageBox(kResolutionNote, platform::kProductTitle, platform::MessageBoxIcon::None);
    const double delta = target.Step(last - first, n);

    platform::WaitCursor wait;
    const uint32_t savedPosition = wave.GetPosition();

    // The temporary objects: a block and a spectrum for each computed channel, and the mode's
    // combined and coherence results, made and named as the chain makes its own.
    std::unique_ptr<TSampleBlock> blocks[2];
    std::unique_ptr<TSpectralData> spectra[2];
    for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? channels.left : channels.right)) continue;
        blocks[c] = std::make_unique<TSampleBlock>(L, fft.Format, fft.DecimationRatio, fft.ApplyLowPassFilter != 0);
        if (blocks[c]->m_bError) return;
        spectra[c] = TProcessingChain::MakeChannelSpectrum(fft, records.m_Scaling[c], c, records.m_Calibration[c],
                                                           uint16_t(records.m_SpectrumOpts[c].PeakHold));
    }
    std::unique_ptr<TSpectralData> combined, coherence;
    if (fft.ChannelProcessing >= TProcessingChain::kAverage) {
        combined = TProcessingChain::MakeCombinedSpectrum(fft, records.m_Scaling[0], records.m_Calibration);
        coherence = TProcessingChain::MakeCoherenceSpectrum(fft, records.m_Scaling[0], records.m_Calibration[0]);
    }
    const ChainSpectra temporary{spectra[0].get(), spectra[1].get(), combined.get(), coherence.get()};
    const DrawnSpectra drawn = SpectraToDraw(fft.ChannelProcessing, view, temporary);
    TSampleBlock* const blockPointers[2] = {blocks[0].get(), blocks[1].get()};

    InlineJobDisplay display(records.m_pStatusbar, frame.MainWindow());
    display.Begin(target.Caption());
    if (!sameRange) wave.SeekSeconds(float(first));
    for (int i = 0; i < n; ++i) {
        display.Step(target.Progress(i, n));
        const int K = target.Column(i, n);
        if (sameRange) {
            const int index = H > 0 ? std::min(std::min(std::max(K, 0), H - 1) * S, H - 1) : -1;
            const double stored = index >= 0 ? target.Elapsed(index) : 0.0;
            wave.SeekSeconds(float(stored - T));
        }
        if (!frame.ReadSegmentBlocks(blockPointers, wave.GetPosition(), L)) break;
        const float blockTime = wave.GetPositionSeconds();
        for (int c = 0; c < 2; ++c)
            if (blocks[c]) ConvertBlockToFloat(spectra[c].get(), blocks[c].get());
        frame.ComputeSpectra(temporary.left, temporary.right, temporary.combined, temporary.coherence, blockTime);
        target.Draw(K, drawn.main, drawn.second);
        if (!sameRange) {
            // Every column is stamped with its block's centre, the first and the last too, so
            // that the times rise along the picture and the same range again reads these blocks.
            const double P = double(blockTime) + T;
            if (K >= 0 && int64_t(K) * S < H) {
                const double stamp = P + (wave.m_bUseTimeOffset ? double(wave.m_TimeOffset) : 0.0);
                for (int e = K * S; e < std::min(K * S + S, H); ++e) target.WriteTimes(e, K, P, stamp);
            }
            target.UpdateRange();
            wave.SeekSeconds(float(first + (i + 1) * delta));
        }
        if (platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick)) break;
    }

    display.End(false);
    frame.UpdateTitle();
    target.UpdateTimeAxisLabels();
    shown->InvalidateRect(shown->PlotArea(), false);
    wave.Seek(savedPosition);
}

}  // namespace

void CMainFrame::RebuildSpectrogramFromWave(float start, float end, int view, bool activate) {
    if (view != 0 && view != 1) return;
    SpectrogramTarget target(*this, m_Views, view);
    RebuildFromWave(*this, Records(), target, start, end, view, activate);
}

void CMainFrame::RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) {
    if (view != 0 && view != 1) return;
    SurfaceTarget target(*this, m_Views, view);
    RebuildFromWave(*this, Records(), target, start, end, view, activate);
}

void CMainFrame::RebuildSpectrogram(int view) {
    if (view != 0 && view != 1) return;
    if (const TSpectrogram* v = m_Views.m_pSpectrogram[view]; v && v->TimeRangeStart() < v->TimeRangeEnd())
        RebuildSpectrogramFromWave(v->TimeRangeStart(), v->TimeRangeEnd(), view, false);
}

void CMainFrame::RebuildSurfacePlot(int view) {
    if (view != 0 && view != 1) return;
    if (const TSurfacePlot* v = m_Views.m_pSurfacePlot[view]; v && v->TimeRange().IsValid())
        RebuildSurfacePlotFromWave(float(v->TimeRange().Start), float(v->TimeRange().End), view, false);
}
