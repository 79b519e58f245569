// The time-series view's calculations on the selected stretch: the Hilbert envelope, the
// Schroeder backward integration, the cumulative sound exposure level and the running rms. Each reads the
// stretch into the analysis blocks (which stay replaced until the chain is built again) or works
// on the blocks the view already shows, and shows the blocks in the view. They run inline on
// the GUI thread; the envelope and the cSEL poll for Esc between pieces.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "analysis/CConvertToRMSdurationDlg.h"
#include "analysis/CselGrouping.h"
#include "analysis/LevelConversions.h"
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveChannelRead.h"

namespace {

// A stretch in seconds becomes frames, then one mono block per channel in the chain, then a curve
// in the series view. The envelope and the Schroeder integration share RunBlockCalculation, the
// cSEL fills a grouped curve chunk by chunk, and ConvertToRms can also write its result back into
// the wave. SourceKind ties them together: 0 reads the wave, 1 the blocks. ShowCalculatedBlocks
// sets it to 1, so a following envelope, integration or rms works on the previous result. After a
// block is replaced, the view must be bound again before it draws.
constexpr uint32_t kHilbertPiece = 8192;
constexpr uint32_t kSmallestHilbertPiece = 32;
// The cSEL holds this many frames of raw samples at a time, so its reading buffer does not grow
// with the stretch.
constexpr uint32_t kCselChunk = 100000;

constexpr const char* kHilbertMemory = "Hilbert Transform - insufficient memory available";
constexpr const char* kSchroederMemory = "Schroeder Integration - insufficient memory available";
constexpr const char* kCselMemory = "Cumulative SEL - insufficient memory available";
constexpr const char* kHilbertCaption = "Computing Hilbert Transform... press <Esc> to cancel.";
constexpr const char* kSchroederCaption = "Computing Schroeder Integration... press <Esc> to cancel.";
constexpr const char* kCselCaption = "Computing Cumulative SEL... press <Esc> to cancel.";
constexpr const char* kCselShown = "The cumulative cSEL data is already shown.  Do you want to clear it?";

// Cuts the fraction off: 0.25 s at 48000 Hz is frame 12000. Callers treat the end frame as
// exclusive, so a stretch shorter than one frame can come out empty.
uint32_t FrameAt(const TWaveFile& wave, float seconds) { return uint32_t(float(wave.m_Format.SamplingRate) * seconds); }

// The smallest power of two not below r, at least 32.
uint32_t HilbertPieceFor(uint32_t r) {
    // A rest of 100 frames gives 128, one of 5 gives 32. The caller passes less than 8192, so the
    // doubling stops at 8192 at the latest.
    uint32_t p = kSmallestHilbertPiece;
    while (p < r) p *= 2;
    return p;
}

}  // namespace

// The chain takes over the new block, and the returned pointer is borrowed from it, valid until
// the channel's block is replaced again. On failure the channel is left with no block, the user is
// told and null comes back, so callers need no message of their own.
TSampleBlock* CMainFrame::ReplaceAnalysisBlock(int channel, uint32_t count, const TWaveFormat& format, float start,
                                               const char* memoryMessage) {
    auto block = std::make_unique<TSampleBlock>(count, format, 1, false);
    if (block->m_bError) {
        block.reset();
        m_Chain.ReplaceBlock(channel, nullptr);
        platform::ShowErrorMessage(memoryMessage);
        return nullptr;
    }
    // The block gets the address of the frame's own record for this channel, not a record made for
    // it.
    block->SetCalibration(&m_Calibration[channel]);
    // The start is added so that the curve's time begins at the stretch, not at the beginning of
    // the wave: an offset of 3600 s and a start of 2 s give 3602 s.
    if (m_pWaveFile && m_pWaveFile->m_bHasTimeStamp && m_pWaveFile->m_bUseTimeOffset &&
        m_pWaveFile->m_TimeOffset > 0.0f)
        block->m_TimeOffset = m_pWaveFile->m_TimeOffset + start;
    TSampleBlock* kept = block.release();
    m_Chain.ReplaceBlock(channel, kept);
    return kept;
}

// Returns the frames read, or 0 when there is no wave, the stretch is empty or the block could not
// be made. In the first two cases the chain's old block is untouched; in the last it is gone.
uint32_t CMainFrame::SegmentIntoAnalysisBlock(int channel, float start, float end, const char* memoryMessage) {
    if (!m_pWaveFile) return 0;
    TWaveFile& wave = *m_pWaveFile;
    const uint32_t first = FrameAt(wave, start);
    const uint32_t last = FrameAt(wave, end);
    if (last <= first) return 0;
    const uint32_t n = last - first;
    TWaveFormat format = m_FftSettings.Format;
    // One channel per block, whatever the analyzer's format, since each channel is read into a
    // block of its own.
    format.Set(m_FftSettings.Format.SamplingRate, 1, m_FftSettings.Format.BytesPerSample, false);
    // Multiplied in 64 bits and capped: 2000000000 frames at a ratio of 4 make 8000000000, which
    // would wrap in 32 bits. A ratio of 0 counts as 1. The block can therefore be longer than the
    // n frames that are returned.
    const uint64_t count = uint64_t(n) * std::max<uint32_t>(m_FftSettings.DecimationRatio, 1);
    TSampleBlock* block =
        ReplaceAnalysisBlock(channel, uint32_t(std::min<uint64_t>(count, UINT32_MAX)), format, start, memoryMessage);
    if (!block) return 0;
    ReadWaveChannel(wave, first, n, channel, *block);
    return n;
}

void CMainFrame::ShowCalculatedBlocks(bool cselTrace) {
    if (!m_Views.m_pSeriesPlot)
        OpenTimeSeriesView();
    else
        ActivateTimeSeriesView();
    // Opening the view binds it to the wave; it shows the blocks from here on.
    m_SeriesOpts.SourceKind = 1;
    // Read again, because OpenTimeSeriesView may just have set it. If it is still null, SourceKind
    // stays at 1 and the blocks stay in the chain.
    TSeriesPlot* view = m_Views.m_pSeriesPlot;
    if (!view) return;
    RebindSeriesBlocks();
    view->SetCselTrace(cselTrace);
    view->ResetVisibleRange();
    view->RefreshPlot();
}

// Binds the view once more to the wave it already has, which makes it take up the chain's present
// blocks and SourceKind. Both must therefore be set before the call.
void CMainFrame::RebindSeriesBlocks() {
    if (m_Views.m_pSeriesPlot) BindTimeSeriesView(m_Views.m_pSeriesPlot->Binding().wave);
}

void CMainFrame::ActivateTimeSeriesView() {
    if (platform::PlotWindow* window = m_Views.m_pSeriesPlot ? m_Views.m_pSeriesPlot->Window() : nullptr) window->BringToFront();
}

void CMainFrame::ZoomTimeSeriesFull() {
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->OnZoomFull();
}

namespace {

// The steps the envelope and the integration share, for each channel of the analyzer's format:
// on the blocks the view shows, `onShown`; on the wave, the segment read into a new block and
// `onSegment` with its frame count and the inline-job display showing `caption`. Then the view
// shows the blocks, or (a channel without data) only lets go of the replaced ones.
void RunBlockCalculation(CMainFrame& f, FrameRecords& r, float start, float end, const char* memory,
                         const char* caption, const std::function<void(TSampleBlock&)>& onShown,
                         const std::function<void(TSampleBlock&, uint32_t, InlineJobDisplay&)>& onSegment) {
    platform::WaitCursor wait;
    const int channels = r.m_FftSettings.Format.NumChannels == 2 ? 2 : 1;
    const int kind = r.m_SeriesOpts.SourceKind;
    bool computed = false;
    bool failed = false;
    for (int c = 0; c < channels; ++c) {
        // The blocks are changed in place, so repeating a calculation applies it to its own
        // result. A channel without a block is passed over.
        if (kind == 1) {
            if (TSampleBlock* block = r.m_Chain.Block(c)) onShown(*block);
            continue;
        }
        if (kind != 0 || !r.m_pWaveFile) break;
        const uint32_t n = f.SegmentIntoAnalysisBlock(c, start, end, memory);
        TSampleBlock* block = r.m_Chain.Block(c);
        // A failure on the second channel comes after the first one's block has been replaced and
        // computed. The pair is then not shown, but the view is still bound again below.
        if (n == 0 || !block) {
            failed = true;
            break;
        }
        computed = true;
        // Made inside the loop, so each channel has its own progress display, which ends with the
        // pass.
        InlineJobDisplay display(r.m_pStatusbar, f.MainWindow());
        display.Begin(caption);
        onSegment(*block, n, display);
    }
    if (kind == 1 || (computed && !failed))
        f.ShowCalculatedBlocks(false);
    else
        f.RebindSeriesBlocks();
}

}  // namespace

void CMainFrame::ComputeHilbertEnvelope(float start, float end) {
    // A negative FFT size becomes 0 instead of wrapping to a huge unsigned number.
    const uint32_t fftSize = uint32_t(std::max(m_FftSettings.FFTsize, 0));
    RunBlockCalculation(
        *this, Records(), start, end, kHilbertMemory, kHilbertCaption,
        [fftSize](TSampleBlock& block) { block.HilbertEnvelope(0, fftSize); },
        [](TSampleBlock& block, uint32_t n, InlineJobDisplay& display) {
            // The stretch is worked through in pieces of 8192: 20000 frames make 2 whole pieces
            // and a rest of 3616, which is done as one piece of 4096 from frame 16384.
            const uint32_t pieces = n / kHilbertPiece;
            for (uint32_t k = 0; k < pieces; ++k) {
                display.Step(int(uint64_t(k) * 100 / pieces));
                block.HilbertEnvelope(k * kHilbertPiece, kHilbertPiece);
                // Stopping leaves the later whole pieces as plain samples, and the block is still
                // shown. It ends this channel's loop; a second channel is started all the same.
                if (platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick)) break;
            }
            // The rest, also after Esc, as one power-of-two piece.
            const uint32_t rest = n - pieces * kHilbertPiece;
            if (rest > 0) block.HilbertEnvelope(pieces * kHilbertPiece, HilbertPieceFor(rest));
            display.Step(0);
        });
}

void CMainFrame::ComputeSchroederIntegration(float start, float end) {
    // Backward integration sums from the last sample towards the first, so the block is done in
    // one call, with no pieces between which to poll. From the wave the length is n, not m_Count,
    // as a decimation ratio above 1 makes the block longer than the data.
    RunBlockCalculation(
        *this, Records(), start, end, kSchroederMemory, kSchroederCaption,
        [](TSampleBlock& block) { block.SchroederIntegrate(block.m_Count); },
        [](TSampleBlock& block, uint32_t n, InlineJobDisplay&) { block.SchroederIntegrate(n); });
}

void CMainFrame::ComputeCumulativeSel(float start, float end) {
    // Blocks already shown are not accumulated. If they are the cSEL trace, answering Yes calls
    // OnZoomFull; in all other cases nothing happens.
    if (m_SeriesOpts.SourceKind == 1) {
        if (m_Views.m_pSeriesPlot && m_Views.m_pSeriesPlot->ShowsCselTrace() &&
            platform::ShowMessageBox(kCselShown, platform::kProductTitle, platform::MessageBoxIcon::Question,
                                     platform::MessageBoxButtons::YesNoCancel) == platform::MessageBoxAnswer::Yes)
            m_Views.m_pSeriesPlot->OnZoomFull();
        return;
    }
    if (m_SeriesOpts.SourceKind != 0 || !m_pWaveFile) return;
    TWaveFile& wave = *m_pWaveFile;
    platform::WaitCursor wait;
    const int channels = m_FftSettings.Format.NumChannels == 2 ? 2 : 1;
    const uint32_t first = FrameAt(wave, start);
    const uint32_t last = FrameAt(wave, end);
    if (last <= first) return;
    const uint32_t n = last - first;
    const CselGrouping grouping = PlanCselGrouping(n, m_FftSettings.Format.SamplingRate);
    TWaveFormat format = m_FftSettings.Format;
    // The curve holds grouped values and so runs at the grouping's rate, which keeps its time axis
    // in step with the stretch; the chunk holds raw samples at the analyzer's rate.
    format.Set(grouping.rate, 1, m_FftSettings.Format.BytesPerSample, false);
    TWaveFormat chunkFormat = format;
    chunkFormat.Set(m_FftSettings.Format.SamplingRate, 1, m_FftSettings.Format.BytesPerSample, false);

    bool cancelled = false;
    for (int c = 0; c < channels; ++c) {
        TSampleBlock* curve = ReplaceAnalysisBlock(c, grouping.points, format, start, kCselMemory);
        if (!curve) {
            cancelled = true;
            break;
        }
        TSampleBlock chunk(kCselChunk, chunkFormat, 1, false);
        if (chunk.m_bError) {
            platform::ShowErrorMessage(kCselMemory);
            cancelled = true;
            break;
        }
        InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
        display.Begin(kCselCaption);
        // 250000 frames make 2 chunks and a rest of 50000, which is read from first + 200000.
        const uint32_t chunks = n / kCselChunk;
        const uint32_t rest = n % kCselChunk;
        // The curve's fill position, carried from chunk to chunk so that each one continues where
        // the last stopped; it starts at 0 again for each channel.
        uint32_t stored = 0;
        for (uint32_t j = 0; j < chunks; ++j) {
            display.Step(int(uint64_t(j) * 100 / chunks));
            ReadWaveChannel(wave, int64_t(first) + int64_t(j) * kCselChunk, kCselChunk, c, chunk);
            stored = StoreCselGroups(chunk, kCselChunk, grouping.groupSize, *curve, stored, grouping.points);
            if (platform::CancelRequested(platform::CancelKind::EscapeOnly)) {
                cancelled = true;
                break;
            }
        }
        // The flag is not cleared between channels, so one Esc also keeps the later channel from
        // being summed, and neither curve is shown.
        if (cancelled) continue;  // a later channel still groups its chunks
        if (rest > 0) {
            // The reading block is filled anew, so the last group reads silence past the rest.
            ReadWaveChannel(wave, int64_t(first) + int64_t(chunks) * kCselChunk, rest, c, chunk);
            StoreCselGroups(chunk, rest, grouping.groupSize, *curve, stored, grouping.points);
        }
        // Must wait until the groups of the whole stretch are stored, since each point adds up
        // those before it.
        curve->CumulativeSel(grouping.points);
    }
    // The chain's blocks have been replaced by now, so the view is bound again even though there
    // is no result to show.
    if (cancelled) {
        RebindSeriesBlocks();
        return;
    }
    ShowCalculatedBlocks(true);
    // A cumulative exposure never falls, so the last point, points - 1, is the maximum and no
    // search is needed.
    float level[2] = {};
    for (int c = 0; c < channels; ++c)
        if (const TSampleBlock* curve = m_Chain.Block(c))
            level[c] = LevelToDb(m_Calibration[c], curve->ReadSample(grouping.points - 1, true));
    char text[160];
    if (channels == 1)
        std::snprintf(text, sizeof text, "Maximum cSEL value reached = %6.2f dB", level[0]);
    else
        std::snprintf(text, sizeof text, "Maximum cSEL values reached:\r\r   Left = %6.2f dB\r  Right = %6.2f dB",
                      level[0], level[1]);
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::None,
                             platform::MessageBoxButtons::Ok);
}

void CMainFrame::ConvertToRms(float start, float end) {
    if (!m_pWaveFile) return;
    TWaveFile& wave = *m_pWaveFile;
    const bool stereo = m_FftSettings.Format.NumChannels == 2;
    // The chain must already have its blocks, even when the wave is the source and they are about
    // to be replaced.
    if (!m_Chain.Block(0) || (stereo && !m_Chain.Block(1))) return;
    const uint32_t rate = wave.m_Format.SamplingRate;
    const uint32_t first = FrameAt(wave, start), last = FrameAt(wave, end);
    const bool onBlocks = m_SeriesOpts.SourceKind == 1;
    const uint32_t segment = onBlocks ? m_Chain.Block(0)->m_Count : (last > first ? last - first : 0);
    // Zero means no duration has been set yet; the defaults are 0.1 s and 100 samples.
    if (!(m_RmsDurationSeconds != 0.0f)) m_RmsDurationSeconds = 0.1f;
    if (m_RmsDurationSamples == 0) m_RmsDurationSamples = 100;
    // The mode says which of the two values leads, and the other is derived from it before the
    // dialog opens. At 48000 Hz, 0.1 s gives 4800 samples in mode 0; otherwise 100 samples give
    // about 0.0021 s. A rate of 0 gives 0 s instead of a division by zero.
    if (m_RmsDurationMode == 0)
        m_RmsDurationSamples = uint32_t(float(rate) * m_RmsDurationSeconds);
    else
        m_RmsDurationSeconds = rate ? float(m_RmsDurationSamples) / float(rate) : 0.0f;

    CConvertToRMSdurationDlg dialog(m_pFrameWindow, &m_RmsDurationSeconds, &m_RmsDurationSamples, &m_RmsDurationMode,
                                    &m_bRmsApplyToWave, rate, segment);
    dialog.m_ApplicationName = std::string(FixedText(m_ProgramBaseName));
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Worked out anew, because the dialog holds pointers to the mode and both values and may have
    // changed them.
    const uint32_t window =
        m_RmsDurationMode == 1 ? m_RmsDurationSamples : uint32_t(float(rate) * m_RmsDurationSeconds);
    platform::WaitCursor wait;

    // Shown blocks are overwritten with their rms values over their full length. The apply-to-wave
    // choice has no effect on this path.
    if (onBlocks) {
        for (int c = 0; c < (stereo ? 2 : 1); ++c) m_Chain.Block(c)->ConvertToRms(m_Chain.Block(c)->m_Count, window);
        ShowCalculatedBlocks(false);
        return;
    }
    const uint32_t n = segment;
    if (n == 0) return;
    const std::string memory = "Convert to RMS - insufficient memory available";
    TWaveFormat format = m_FftSettings.Format;
    format.Set(m_FftSettings.Format.SamplingRate, 1, m_FftSettings.Format.BytesPerSample, false);
    const uint32_t count = n * std::max<uint32_t>(m_FftSettings.DecimationRatio, 1);
    // All blocks are made before any is read, so running out of memory on the second channel is
    // reported before time is spent on the first.
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
        auto block = std::make_unique<TSampleBlock>(count, format, 1, false);
        if (block->m_bError) {
            m_Chain.ReplaceBlock(c, nullptr);
            // Done before the message box, whose event loop can repaint the view, so that it draws
            // from the chain's present blocks.
            RebindSeriesBlocks();
            platform::ShowMessageBox(memory, std::string(FixedText(m_ProgramBaseName)), platform::MessageBoxIcon::Error,
                                     platform::MessageBoxButtons::Ok);
            return;
        }
        block->SetCalibration(&m_Calibration[c]);
        if (wave.m_bHasTimeStamp && wave.m_bUseTimeOffset && wave.m_TimeOffset > 0.0f)
            block->m_TimeOffset = wave.m_TimeOffset + start;
        m_Chain.ReplaceBlock(c, block.release());
    }
    {
        InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
        display.Begin("Computing RMS values... press <Esc> to cancel.");
        for (int c = 0; c < (stereo ? 2 : 1); ++c) {
            TSampleBlock* block = m_Chain.Block(c);
            ReadWaveChannel(wave, first, n, c, *block);
            block->ConvertToRms(n, window);
        }
    }
    RebindSeriesBlocks();
    m_SeriesOpts.SourceKind = 1;
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->SetCselTrace(false);
    if (m_bRmsApplyToWave) {
        // One undo copy of the stretch, then the rms values in place of the samples.
        wave.SaveUndo(TWaveFile::kUndoOverwrite, first, last);
        // The rms values go back over the same n frames from first that the undo copy covers, so
        // the undo copy has to be made before this.
        for (int c = 0; c < (stereo ? 2 : 1); ++c) wave.WriteBlock(m_Chain.Block(c)->m_pSamples, first, n, c);
        // The wave itself now holds the rms values, so the view returns to it as its source.
        m_SeriesOpts.SourceKind = 0;
    }
    if (!m_Views.m_pSeriesPlot)
        OpenTimeSeriesView();
    else
        ActivateTimeSeriesView();
    if (m_Views.m_pSeriesPlot) {
        // Set once more because opening the view binds it to the wave; the choice must stand
        // before the rebinding below.
        if (m_bRmsApplyToWave)
            m_SeriesOpts.SourceKind = 0;
        else
            m_SeriesOpts.SourceKind = 1;
        RebindSeriesBlocks();
        m_Views.m_pSeriesPlot->ResetVisibleRange();
        m_Views.m_pSeriesPlot->RefreshPlot();
    }
}
