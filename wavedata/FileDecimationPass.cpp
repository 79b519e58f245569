#include "wavedata/FileDecimationPass.h"

#include <algorithm>
#include <memory>

#include "wavedata/NewWaveSave.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

DecimationResult DecimateWaveFile(TWaveFile* source, const DecimationRequest& request,
                                  const DecimationProgress& progress) {
    const int ratio = request.ratio;
    if (!source || ratio < kMinDecimationRatio || ratio > kMaxDecimationRatio) return DecimationResult::NothingToDo;
    const TWaveFormat format = source->GetFormat();
    const bool stereo = format.NumChannels == 2;
    TWaveFormat outFormat = format;
    outFormat.SamplingRate = format.SamplingRate / unsigned(ratio);

    auto target = std::make_unique<TWaveFile>(outFormat, false, request.tempFolder, WorkingFileKind::Output);
    if (target->m_bError) return DecimationResult::NoWorkspace;

    const uint32_t B = kDecimationBlockOutputs * uint32_t(ratio);
    // Over the frames the wave holds, not its capacity: a recording in memory keeps room for an
    // hour whatever its length.
    const uint32_t N = source->GetLength();
    const uint32_t K = N / B;
    const uint32_t R = N % B;

    TWaveData work(B, format);
    TSampleBlock left(B, format, uint32_t(ratio), request.lowPass);
    std::unique_ptr<TSampleBlock> right;
    if (stereo) right = std::make_unique<TSampleBlock>(B, format, uint32_t(ratio), request.lowPass);
    if (work.m_bError || left.m_bError || (right && right->m_bError)) return DecimationResult::NoWorkspace;

    source->Rewind();
    const uint32_t frameBytes = uint32_t(outFormat.NumChannels) * outFormat.BytesPerSample;

    // Reads `count` frames from S into each channel's block (silence after them), decimates the
    // blocks and appends their first `outputs` frames to the new wave.
    auto decimateBlock = [&](uint32_t S, uint32_t count, uint32_t outputs) {
        TSampleBlock* blocks[2] = {&left, right.get()};
        for (int c = 0; c < (stereo ? 2 : 1); ++c) {
            TSampleBlock& block = *blocks[c];
            block.FillZero();
            if (!source->ReadBlock(block.m_pSamples, S, count, c)) return DecimationResult::ReadFailed;
            block.Decimate();
            work.WriteBlock(block.m_pSamples, 0, outputs, c);
        }
        if (!target->AppendNext(work.m_pData, outputs * frameBytes)) return DecimationResult::WriteFailed;
        return DecimationResult::Written;
    };

    if (progress.started) progress.started();
    for (uint32_t k = 0; k < K; ++k) {
        if (progress.step) progress.step(int(uint64_t(k) * 100 / K));
        const uint32_t S = k * B;
        // The filter reads past the block's end: the frames that follow, as far as the wave has
        // them; the block's silence stands for what lies beyond the end.
        const uint32_t count = std::min(left.m_Count, N - S);
        const DecimationResult step = decimateBlock(S, count, kDecimationBlockOutputs);
        if (step != DecimationResult::Written) return step;
    }
    if (R > uint32_t(ratio)) {
        const DecimationResult step = decimateBlock(K * B, R, R / uint32_t(ratio));
        if (step != DecimationResult::Written) return step;
    }

    target->SetFileName(request.targetName);
    if (request.calibration) {
        target->SetChannelCalibrations(request.calibration[0], request.calibration[1]);
        target->SetChannelScales(request.calibration[0].CalRatio, request.calibration[1].CalRatio);
    }
    return SaveNewWave(*target) ? DecimationResult::Written : DecimationResult::SaveFailed;
}
