// The file steps that only the automation object takes: closing the wave without a question,
// and copying a range of samples to the clipboard.
#include "automation/AxnWaveSteps.h"

#include <algorithm>

#include "analysis/OperatingMode.h"
#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "automation/client/IQuorvia_KV.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

void DiscardWaveFile(AnalyzerCommands& analyzer) {
    analyzer.DestroyCurrentWave();
    // The mode is read at this moment, so a caller that wants the name forgotten must leave Real
    // Time mode beforehand, as OpenWaveFile does.
    if (analyzer.GetOperatingMode() != kModeRealTime) analyzer.SetOpenFileName("");
    analyzer.RefreshAnalysis();
}

int32_t CopySegmentToClipboard(AnalyzerCommands& analyzer, int32_t startSample, int32_t endSample) {
    TWaveFile* wave = analyzer.CurrentWave();
    if (!wave) return quorvia_kv::E_FAIL;
    uint32_t start = uint32_t(std::max(startSample, 0));
    // The end is tested while still signed: as unsigned, -1 would be 4294967295 and the limit
    // below would turn it into the whole wave.
    if (endSample <= 0) return quorvia_kv::E_INVALIDARG;
    uint32_t end = std::min(uint32_t(endSample), wave->m_Length);
    if (start >= end) return quorvia_kv::E_INVALIDARG;

    if (analyzer.GetTimeSeriesPlotSettings().SourceKind == 1) {
        const TSampleBlock* block = analyzer.AnalysedBlock(0);
        if (!block) return quorvia_kv::S_OK;
        const uint32_t count = block->m_Count;
        // A start beyond the block falls back to its beginning: with 4096 samples in the block,
        // 5000 to 6000 becomes 0 to 4096.
        if (start > count) start = 0;
        end = std::min(end, count);
        if (start >= end) return quorvia_kv::S_OK;
        // A temporary wave holds just the range, in the open wave's format; it lives until this
        // branch returns, after the clipboard copy.
        TWaveFile copy(end - start, wave->m_Format, GetFolder(analyzer.GetDataPaths(), kTempFolder));
        copy.SetChannelCalibrations(analyzer.GetCalibration(0), analyzer.GetCalibration(1));
        // Subtracting `start` makes the copy begin at frame 0.
        for (uint32_t i = start; i < end; ++i) copy.WriteSample(i - start, 0, block->ReadSample(i, false));
        copy.CopyToClipboard(0, copy.m_Length);
        return quorvia_kv::S_OK;
    }
    wave->CopyToClipboard(start, end);
    return quorvia_kv::S_OK;
}
