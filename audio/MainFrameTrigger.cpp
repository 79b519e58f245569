// Triggering on the capture ring and reading the analysis blocks from it.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

// Float arrays for ring reads; empty when the memory is not there.
std::vector<float> FloatArray(int64_t count) {
    std::vector<float> array;
    try {
        array.assign(size_t(std::max<int64_t>(count, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        array.clear();
    }
    return array;
}

// Stores a value read from the ring as raw sample i of the block: integers truncated (the ring
// gives whole numbers, which a 24-bit block stores in its three bytes), floats as they are.
// Samples beyond the block's count are skipped.
void StoreRaw(TSampleBlock& block, uint32_t i, float value) {
    if (uint8_t* p = block.GetSamplePointer(i)) EncodeSampleClipped(p, block.m_Format, value);
}

// The weight of sample i under a channel's window, as the triggered block is shown: the window's
// shape without its normalisation (1 throughout for the Uniform window or none).
float WindowWeight(const TSmoothing* window, uint32_t i) {
    if (!window || window->m_Type == kWindowUniform) return 1.0f;
    if (!window->m_pCoefficients || i >= window->m_Length || window->m_NormFactor == 0.0f) return 0.0f;
    return window->m_pCoefficients[i] / window->m_NormFactor;
}

}  // namespace

void CMainFrame::ResetTriggerState() {
    m_Run.m_bTriggerDetected = 0;
    m_Run.m_bPostTriggerFilling = 0;
    m_Trigger.bForceTrigger = 0;
    m_bDigitalTriggerActive = 0;
    m_Run.m_TriggerCount = 0;
    m_Run.m_PostTriggerFillPct = 0.0f;
    m_TriggerBlockStart = 0;
    m_TriggerSearchIndex = 0;
}

int32_t CMainFrame::GetTriggerDelaySamples(const TSampleBlock* block) const {
    if (!block) return 0;
    const TriggerSettings& t = m_Trigger;
    float samples = 0.0f;
    if (t.DelayUnits == kTriggerDelayInMsec) {
        if (block->m_DecimationRatio == 0) return 0;
        samples = t.DelayMsec / 1000.0f * static_cast<float>(block->m_Format.SamplingRate) /
                  static_cast<float>(block->m_DecimationRatio);
    } else if (t.DelayUnits == kTriggerDelayInPctFft) {
        samples = t.DelayPctFFT / 100.0f * static_cast<float>(m_FftSettings.FFTsize);
    }
    // A hand-edited delay outside its range counts as no delay rather than a wild index.
    if (!(samples > 0.0f) || samples >= 2147483647.0f) samples = 0.0f;
    const int32_t count = static_cast<int32_t>(samples);
    return t.DelayType == kTriggerDelayPre ? -count : count;
}

// Once the ring has wrapped, any index stands for its place in the ring, those before the
// start and beyond the end of the ring included. Before that an index beyond the frames
// captured so far is one that the ring is still to fill, and stays as it is.
static int32_t WrapRingIndex(const TSoundInput& input, int64_t index) {
    const int64_t size = input.GetRingSize();
    if (size <= 0 || input.GetFilledCount() < size) return static_cast<int32_t>(index);
    return static_cast<int32_t>(((index % size) + size) % size);
}

// Percent of the block that has arrived, for the status bar.
static float PercentAcquired(int32_t available, int32_t needed) {
    if (needed <= 0 || available <= 0) return 0.0f;
    return static_cast<float>(static_cast<int>(available * 100.0 / needed));
}

bool CMainFrame::CheckTrigger() {
    TSoundInput* input = m_SoundPorts.Input();
    if (!input) return false;
    const TriggerSettings& t = m_Trigger;
    if (t.Enable != 1) return true;

    const int32_t blockLength = int32_t(std::min<uint32_t>(TProcessingChain::BlockFrames(m_FftSettings), INT32_MAX));
    // What the block read takes from the block start: the block, its filter's look-ahead and
    // the channel delay, and one frame more, since a read stops short of the write index. A
    // trigger counts only once all of it has arrived, or its block would be lost.
    const int32_t needed = InputBlockReadFrames() + 1;
    const auto refreshState = [this] {
        if (m_pStatusbar) m_pStatusbar->Refresh(1);
    };

    bool result = false;
    if (m_Run.m_bPostTriggerFilling) {
        m_TriggerBlockStart = WrapRingIndex(*input, m_TriggerBlockStart);
        const int32_t available = input->GetAvailable(m_TriggerBlockStart, needed);
        if (available < needed) {
            platform::DebugOutput("Still Acquiring Trigger Samples\n");
            m_Run.m_PostTriggerFillPct = PercentAcquired(available, needed);
            refreshState();
            return false;
        }
        platform::DebugOutput("Now have sufficient Trigger Samples\n");
        m_Run.m_bPostTriggerFilling = 0;
        m_Run.m_PostTriggerFillPct = 0.0f;
        m_TriggerSearchIndex = WrapRingIndex(*input, int64_t(m_TriggerBlockStart) + blockLength);
        if (!ConfirmTrigger()) return false;
        ++m_Run.m_TriggerCount;
        result = true;
    } else {
        if (t.Channel == kTriggerChannelDaqDigitalInput && input->IsDaqDevice()) {
            uint16_t lines = 0;
            if (m_pDaqDevice && m_pDaqDevice->GetDigitalInputs(lines)) {
                const bool high = (lines & 1) != 0;
                m_bDigitalTriggerActive = (t.TriggerSlope == kTriggerSlopePositive) == high ? 1 : 0;
                if (!m_bDigitalTriggerActive) return false;
            }
        }

        const int32_t chunk = input->GetFramesPerBuffer();
        if (chunk <= 0) return false;
        std::vector<float> samples = FloatArray(chunk);
        if (samples.empty()) return false;
        float* left = t.Channel == kTriggerChannelLeft ? samples.data() : nullptr;
        float* right = t.Channel == kTriggerChannelRight ? samples.data() : nullptr;

        m_Run.m_bTriggerDetected = 0;
        refreshState();

        int32_t next = m_TriggerSearchIndex;
        if (input->ReadFrom(m_TriggerSearchIndex, chunk, left, right, &next)) {
            m_TriggerSearchIndex = next;
            TSampleBlock block(uint32_t(chunk), m_FftSettings.Format, m_FftSettings.DecimationRatio, false);
            // The module's digital line has no samples: its block stays at the zero level.
            if (left || right)
                for (int32_t i = 0; i < chunk; ++i) StoreRaw(block, uint32_t(i), samples[size_t(i)]);
            uint32_t index = 0;
            bool found = block.FindTrigger(t, uint32_t(chunk), &index);
            if (m_bDigitalTriggerActive || t.bForceTrigger) {
                found = true;
                index = uint32_t(chunk / 2);
            }
            if (!found) {
                m_Run.m_bTriggerDetected = 0;
            } else {
                int64_t point = int64_t(m_TriggerSearchIndex) - chunk + index;
                if (point < 0) point += input->GetFilledCount();
                const int64_t start = point + GetTriggerDelaySamples(&block);
                // Before the ring first wraps, a block starting before its first frame was never
                // captured.
                if (start < 0 && input->GetFilledCount() < input->GetRingSize()) {
                    m_Run.m_bTriggerDetected = 0;
                    refreshState();
                    return false;
                }
                m_TriggerBlockStart = WrapRingIndex(*input, start);
                const int32_t available = input->GetAvailable(m_TriggerBlockStart, needed);
                if (available < needed) {
                    m_Run.m_bPostTriggerFilling = 1;
                    m_Run.m_PostTriggerFillPct = PercentAcquired(available, needed);
                    return false;
                }
                m_Run.m_bTriggerDetected = 1;
                refreshState();
                if (!ConfirmTrigger()) return false;
                ++m_Run.m_TriggerCount;
                result = true;
            }
        }
    }

    if (!result) {
        refreshState();
        return false;
    }
    // A forced or digital-line trigger is used up by the block it gave.
    m_Trigger.bForceTrigger = 0;
    m_bDigitalTriggerActive = 0;
    return true;
}

bool CMainFrame::ConfirmTrigger() {
    if (!m_Trigger.bPromptUserToAccept) return true;
    TSoundInput* input = m_SoundPorts.Input();
    const bool stereo = m_FftSettings.Format.NumChannels == 2;
    TSampleBlock* blocks[2] = {m_Chain.Block(0), stereo ? m_Chain.Block(1) : nullptr};
    if (!input || !blocks[0] || (stereo && !blocks[1])) return false;

    const int32_t frames = std::max(m_FftSettings.FFTsize, 0);
    std::vector<float> left = FloatArray(frames);
    std::vector<float> right = FloatArray(stereo ? frames : 0);
    if ((frames > 0 && left.empty()) || (stereo && frames > 0 && right.empty())) return false;
    input->Read(m_TriggerBlockStart, frames, left.data(), stereo ? right.data() : nullptr);
    const std::vector<float>* channels[2] = {&left, &right};
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        for (int32_t i = 0; i < frames; ++i)
            StoreRaw(*blocks[c], uint32_t(i), (*channels[c])[size_t(i)] * TriggerDisplayWeight(c, uint32_t(i)));
    ShowTriggeredBlock(stereo);

    char text[128];
    if (m_RunControl.Mode == kRunForFftBlocks)
        std::snprintf(text, sizeof text, "Trigger Number %d of %d\r\rAccept This Trigger Event?", m_Run.m_BlocksAnalysed + 1,
                      m_RunControl.LimitFFT);
    else
        std::snprintf(text, sizeof text, "Trigger Number %d\r\rAccept This Trigger Event?", m_Run.m_BlocksAnalysed + 1);
    const platform::MessageBoxAnswer answer =
        platform::ShowMessageBox(text, std::string(FixedText(m_ProgramBaseName)), platform::MessageBoxIcon::Question,
                                 platform::MessageBoxButtons::YesNoCancel);
    // What arrived while the question was open is not searched.
    m_TriggerSearchIndex = input->GetWriteIndex();

    if (answer == platform::MessageBoxAnswer::Yes) return true;
    if (answer == platform::MessageBoxAnswer::No) {
        m_Run.m_bTriggerDetected = 0;
        if (m_pStatusbar) m_pStatusbar->Refresh(1);
        return false;
    }
    StopInput();
    return false;
}

float CMainFrame::TriggerDisplayWeight(int channel, uint32_t i) const {
    return channel == 0 || channel == 1 ? WindowWeight(m_Chain.Window(channel), i) : 0.0f;
}

void CMainFrame::ShowTriggeredBlock(bool stereo) {
    if (!m_Views.m_pSeriesPlot) OpenTimeSeriesView();
    ActivateTimeSeriesView();
    if (m_Views.m_pSeriesPlot) {
        const int16_t shown = m_SeriesOpts.PlotChannel;
        const bool otherChannelOnly = (shown == 0 && m_Trigger.Channel == kTriggerChannelRight) ||
                                      (shown == 1 && m_Trigger.Channel == kTriggerChannelLeft);
        if (stereo && otherChannelOnly) {
            m_SeriesOpts.PlotChannel = 2;
            m_Views.m_pSeriesPlot->RefreshPlot();
        }
    }
    ZoomTimeSeriesFull();
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->RedrawPlot(0.0f);
}

bool CMainFrame::ReadInputBlock(bool triggered) {
    const std::optional<InputFrames> frames = ReadInputFrames(triggered);
    if (frames) m_Chain.Feed(frames->left, frames->right, frames->count, frames->delays);
    return frames.has_value();
}

std::optional<CMainFrame::InputFrames> CMainFrame::ReadInputFrames(bool triggered) {
    if (m_OperatingMode == kModePostProcess) return std::nullopt;
    TSoundInput* input = m_SoundPorts.Input();
    if (!input) return std::nullopt;

    const ChannelDelays delays{ChannelDelaySamples(0), ChannelDelaySamples(1)};
    const int32_t total = InputBlockReadFrames();
    if (total <= 0 || input->GetFilledCount() < total) return std::nullopt;

    // The ring's frames go into the chain's own buffers, one conversion from the ring's bytes.
    float* left = m_Chain.Block(0) ? m_Chain.FrameBuffer(0, uint32_t(total)) : nullptr;
    float* right = m_Chain.Block(1) ? m_Chain.FrameBuffer(1, uint32_t(total)) : nullptr;
    if ((m_Chain.Block(0) && !left) || (m_Chain.Block(1) && !right)) return std::nullopt;
    // Without a trigger, the block a hop of the overlap after the last one, once the ring holds
    // it: each hop of input is analysed once, and a step without one takes no block and so
    // ends the tick.
    const bool read = triggered ? input->Read(m_TriggerBlockStart, total, left, right)
                                : input->ReadNextBlock(total, int32_t(LiveBlockAdvanceFrames()), left, right);
    if (!read) return std::nullopt;
    return InputFrames{left, right, uint32_t(total - delays.left - delays.right), delays};
}
