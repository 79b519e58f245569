// The frame's file steps that only the automation object takes: closing the wave without a
// question, and copying a range of samples to the clipboard.
#include "automation/MainFrameAutomationWave.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "automation/client/IQuorvia_KV.h"
#include "platform/core/FixedText.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

// The wave goes first and the refresh comes last, so the analysis is refreshed with the wave
// already gone. In real-time mode the open file name is kept.
void DiscardWaveFile(CMainFrame& frame) {
    frame.DestroyCurrentWave();
    if (frame.m_OperatingMode != kModeRealTime) SetFixedText(frame.m_OpenFileName, "");
    frame.RefreshAnalysis();
}

int32_t CopySegmentToClipboard(CMainFrame& frame, int32_t startSample, int32_t endSample) {
    if (!frame.m_pWaveFile) return quorvia_kv::E_FAIL;
    uint32_t start = uint32_t(std::max(startSample, 0));
    // Tested while still signed: cast to unsigned, -1 would become 4294967295 and be cut to the
    // file's length, selecting everything up to its end.
    if (endSample <= 0) return quorvia_kv::E_INVALIDARG;
    uint32_t end = std::min(uint32_t(endSample), frame.m_pWaveFile->m_Length);
    if (start >= end) return quorvia_kv::E_INVALIDARG;

    if (frame.m_SeriesOpts.SourceKind == 1) {
        const TSampleBlock* block = frame.m_Chain.Block(0);
        if (!block) return quorvia_kv::S_OK;
        const uint32_t count = block->m_Count;
        // The range was checked against the file, but the block may be shorter. With 4096 samples
        // in the block, 5000 to 6000 becomes 0 to 4096.
        if (start > count) start = 0;
        end = std::min(end, count);
        if (start >= end) return quorvia_kv::S_OK;
        TWaveFile copy(end - start, frame.m_pWaveFile->m_Format, GetFolder(frame.m_DataPaths, kTempFolder));
        copy.SetChannelCalibrations(frame.m_Calibration[0], frame.m_Calibration[1]);
        // Samples are shifted to begin at 0 in the temporary wave.
        for (uint32_t i = start; i < end; ++i) copy.WriteSample(i - start, 0, block->ReadSample(i, false));
        copy.CopyToClipboard(0, copy.m_Length);
        return quorvia_kv::S_OK;
    }
    frame.m_pWaveFile->CopyToClipboard(start, end);
    return quorvia_kv::S_OK;
}
