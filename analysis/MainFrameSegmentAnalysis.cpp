// Analyses of a stretch of the open wave instead of a run through it: the average spectrum of
// a segment and the spectrum of the one block centred on a time. Both run inline on the GUI
// thread into the chain's own spectra; the average polls for Esc or a click after each block.
#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/CAskZeroPadDlg.h"
#include "analysis/ConvertBlockToFloat.h"
#include "analysis/SegmentBlockPlan.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveChannelRead.h"

namespace {

constexpr const char* kNoSegment = "You must first select a time segment.";
constexpr const char* kAveragingCaption = "Computing average spectrum... press <Esc> to cancel.";
// The averaging of a segment: every block counts alike, however many there are.
constexpr unsigned short kSegmentAverageSpeed = 4;
constexpr unsigned kSegmentAverageBlocks = 1000000;

// Brings an open view to the front (restoring it when minimised); false when it has no window.
bool ActivateView(TPlotBase* view) {
    platform::PlotWindow* window = view ? view->Window() : nullptr;
    return window && window->BringToFront();
}

// The spectra a segment's blocks go into: the left one, and for a stereo format the right one
// and the combined and coherence results that exist.
std::vector<TSpectralData*> SegmentSpectra(const TProcessingChain& chain, bool stereo) {
    std::vector<TSpectralData*> spectra;
    for (TSpectralData* s : {chain.Spectrum(0), stereo ? chain.Spectrum(1) : nullptr,
                             stereo ? chain.Combined() : nullptr, stereo ? chain.Coherence() : nullptr})
        if (s) spectra.push_back(s);
    return spectra;
}

// The blocks a segment is read into, one a channel, as the chain's own are made; false when one
// could not be.
bool MakeSegmentBlocks(std::unique_ptr<TSampleBlock> (&owned)[2], int channels, uint32_t frames,
                       const FftSettings& fft) {
    for (int c = 0; c < channels; ++c) {
        owned[c] = std::make_unique<TSampleBlock>(frames, fft.Format, fft.DecimationRatio, fft.ApplyLowPassFilter != 0);
        if (owned[c]->m_bError) return false;
    }
    return true;
}

}  // namespace

void CMainFrame::ActivateOrOpenSpectrumView(int channel) {
    if (channel != 0 && channel != 1) return;
    if (!ActivateView(m_Views.m_pSpectraPlot[channel])) OpenSpectrumView(channel);
}

bool CMainFrame::ReadSegmentBlocks(TSampleBlock* const (&blocks)[2], int64_t position, uint32_t frames) {
    for (int c = 0; c < 2; ++c) {
        TSampleBlock* block = blocks[c];
        if (!block) continue;
        if (!ReadWaveChannel(*m_pWaveFile, position - ChannelDelaySamples(c), std::min(frames, block->m_Count), c,
                             *block))
            return false;
        block->Decimate();
    }
    return true;
}

void CMainFrame::ComputeSegmentBlock(TSampleBlock* const (&blocks)[2], float seconds) {
    for (int c = 0; c < 2; ++c)
        if (blocks[c]) ConvertBlockToFloat(m_Chain.Spectrum(c), blocks[c]);
    m_Chain.Compute(m_FftSettings.ChannelProcessing, seconds);
}

void CMainFrame::ComputeSegmentAverageSpectrum(float start, float end) {
    if (!m_pWaveFile || !m_Chain.Spectrum(0) || !m_Chain.Window(0)) return;
    if (start == end) {
        platform::ShowErrorMessage(kNoSegment);
        return;
    }
    start = std::max(start, 0.0f);
    end = std::max(end, 0.0f);
    if (end - start <= 0.0f) return;

    ActivateOrOpenSpectrumView(0);
    if (m_FftSettings.ChannelProcessing == TProcessingChain::kBothChannels) ActivateOrOpenSpectrumView(1);

    TWaveFile& wave = *m_pWaveFile;
    platform::WaitCursor wait;
    const uint32_t savedPosition = wave.GetPosition();
    const bool stereo = m_FftSettings.Format.NumChannels == 2;
    const uint32_t L = TProcessingChain::BlockFrames(m_FftSettings);
    std::unique_ptr<TSampleBlock> owned[2];
    if (!MakeSegmentBlocks(owned, stereo ? 2 : 1, L, m_FftSettings)) return;
    TSampleBlock* const blocks[2] = {owned[0].get(), owned[1].get()};

    const std::vector<TSpectralData*> spectra = SegmentSpectra(m_Chain, stereo);
    for (TSpectralData* s : spectra) s->SetAveraging(kSegmentAverageSpeed, kSegmentAverageBlocks);
    const SegmentBlockPlan plan =
        PlanSegmentBlocks(wave.m_Format.SamplingRate, start, end, L, GetBlockAdvance(), m_FftSettings.DecimationRatio);
    const bool averaged = AverageSegmentBlocks(plan, blocks, spectra, start);

    // Finished, cancelled or refused: the spectra average as the settings say again and the
    // wave is back where it was.
    wave.SetPosition(savedPosition);
    for (TSpectralData* s : spectra)
        s->SetAveraging(m_FftSettings.AverageSpeed, unsigned(std::max(m_FftSettings.AverageBlocks, 1)));
    if (!averaged) return;
    UpdateTitle();
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        if (TSpectraPlot* view = m_Views.m_pSpectraPlot[c]) {
            view->SetQuefrencyMode(false);
            view->RefreshPlot();
        }
    UpdateUtilityWindows();
    PostAllDdeAdvise();
}

bool CMainFrame::AverageSegmentBlocks(const SegmentBlockPlan& plan, TSampleBlock* const (&blocks)[2],
                                      const std::vector<TSpectralData*>& spectra, float start) {
    TWaveFile& wave = *m_pWaveFile;
    const uint32_t L = plan.blockFrames;
    int choice = CAskZeroPadDlg::kCancelId;
    if (plan.blocks == 0) {
        CAskZeroPadDlg dialog(&choice, m_pFrameWindow);
        dialog.DoModal();
        if (choice == CAskZeroPadDlg::kCancelId) return false;
    }

    InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
    display.Begin(kAveragingCaption);
    for (TSpectralData* s : spectra) {
        s->ClearAverages();
        s->ResetPeakHold();
    }
    wave.SeekSeconds(start);
    bool readable = true;
    for (uint32_t i = 0; i < plan.blocks && readable; ++i) {
        display.Step(int(uint64_t(100) * i / plan.blocks));
        readable = ReadSegmentBlocks(blocks, wave.GetPosition(), L);
        if (readable) ComputeSegmentBlock(blocks, wave.GetPositionSeconds());
        wave.Advance(plan.step);
        if (platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick)) break;
    }
    if (readable && plan.HasEndBlock()) {
        // Also after a cancel: the segment's end is always in the average.
        wave.SetPosition(plan.EndBlockStart());
        if (ReadSegmentBlocks(blocks, wave.GetPosition(), L)) ComputeSegmentBlock(blocks, wave.GetPositionSeconds());
    } else if (plan.IsShort() && choice == CAskZeroPadDlg::kZeroPadId) {
        // The segment's frames, centred between zeros in the work buffers.
        const uint32_t count = uint32_t(plan.rem) / std::max<uint32_t>(m_FftSettings.DecimationRatio, 1);
        if (ReadSegmentBlocks(blocks, wave.GetPosition(), uint32_t(plan.rem))) {
            bool padded = true;
            for (int c = 0; c < 2; ++c) {
                TSpectralData* s = m_Chain.Spectrum(c);
                if (blocks[c] && s) padded = ZeroPadBlock(s->m_pWork, s->m_FftSize, *blocks[c], count) && padded;
            }
            if (padded) m_Chain.Compute(m_FftSettings.ChannelProcessing, wave.GetPositionSeconds());
        }
    } else if (plan.IsShort()) {
        const NeighbourBlock near = PlanNeighbourBlock(plan, wave.GetLength());
        wave.SetPosition(near.start);
        if (ReadSegmentBlocks(blocks, near.start, near.count)) ComputeSegmentBlock(blocks, wave.GetPositionSeconds());
    }
    return true;
}

void CMainFrame::AnalyzeBlockAtTime(float seconds) {
    if (!m_pWaveFile || !m_Chain.Spectrum(0) || !m_Chain.Window(0)) return;
    TWaveFile& wave = *m_pWaveFile;
    const bool stereo = wave.m_Format.NumChannels == 2;
    if (stereo && (!m_Chain.Spectrum(1) || !m_Chain.Window(1))) return;
    const uint32_t L = TProcessingChain::BlockFrames(m_FftSettings);
    const float rate = float(wave.m_Format.SamplingRate);
    wave.SeekSeconds(std::max(0.0f, seconds - (rate > 0.0f ? float(L / 2) / rate : 0.0f)));

    std::unique_ptr<TSampleBlock> owned[2];
    if (!MakeSegmentBlocks(owned, stereo ? 2 : 1, L, m_FftSettings)) return;
    TSampleBlock* const blocks[2] = {owned[0].get(), owned[1].get()};
    for (TSpectralData* s : SegmentSpectra(m_Chain, stereo)) {
        s->ClearAverages();
        s->ResetPeakHold();
    }
    if (ReadSegmentBlocks(blocks, wave.GetPosition(), L)) ComputeSegmentBlock(blocks, wave.GetPositionSeconds());

    ActivateOrOpenSpectrumView(0);
    if (m_FftSettings.ChannelProcessing == TProcessingChain::kBothChannels && stereo) ActivateOrOpenSpectrumView(1);
    for (TSpectraPlot* view : m_Views.m_pSpectraPlot)
        if (view) {
            view->SetQuefrencyMode(false);
            view->RefreshPlot();
        }
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        m_Chain.Spectrum(c)->SetAveraging(m_FftSettings.AverageSpeed,
                                          unsigned(std::max(m_FftSettings.AverageBlocks, 1)));

    wave.SeekSeconds(seconds);
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(seconds);
    UpdateUtilityWindows();
    PostAllDdeAdvise();
    UpdateToolbarFilePosition();
    UpdateTitle();
}
