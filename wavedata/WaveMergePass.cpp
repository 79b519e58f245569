/*
 * Joins two mono files into one stereo wave in a single forward pass. Both sources are opened and
 * compared first, so a mismatch is refused before a new wave exists. Each block is then read from
 * the left and the right, interleaved in memory and appended, with every file advancing from its
 * own current position. The new wave belongs to this function until the end and reaches the caller
 * only after a complete or cancelled pass.
 */
#include "wavedata/WaveMergePass.h"

#include <algorithm>
#include <cstring>

#include "platform/core/UserHooks.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileLayout.h"

namespace {

// Each frame of the stereo block takes the left sample and then the right one, byte for byte:
// the raw value of a sample of one form is its bytes.
void Interleave(const uint8_t* left, const uint8_t* right, uint8_t* stereo, uint32_t frames, unsigned bytes) {
    // With 2-byte samples, frame 3 is read at byte 6 of each source and written at bytes 12 and
    // 14.
    for (uint32_t i = 0; i < frames; ++i) {
        std::memcpy(stereo + size_t(i) * 2 * bytes, left + size_t(i) * bytes, bytes);
        std::memcpy(stereo + (size_t(i) * 2 + 1) * bytes, right + size_t(i) * bytes, bytes);
    }
}

}  // namespace

MergeResult MergeMonoWaveFiles(const MergeRequest& request, std::unique_ptr<TWaveFile>* merged,
                               const MergeProgress& progress) {
    // The caller's earlier wave is released first, so every failing return leaves `merged` empty.
    merged->reset();
    TWaveFile left(request.leftPath, TWaveFile::kFileMode, false, request.tempFolder);
    if (left.m_bError) return MergeResult::LeftOpenFailed;
    TWaveFile right(request.rightPath, TWaveFile::kFileMode, false, request.tempFolder);
    if (right.m_bError) return MergeResult::RightOpenFailed;

    const TWaveFormat& l = left.m_Format;
    const TWaveFormat& r = right.m_Format;
    if (l.NumChannels != 1 || r.NumChannels != 1) return MergeResult::NotMono;
    if (l.SamplingRate != r.SamplingRate) return MergeResult::RatesDiffer;
    if (l.BytesPerSample != r.BytesPerSample || l.IsFloat != r.IsFloat) return MergeResult::PrecisionsDiffer;

    const uint32_t length = std::min(left.GetLength(), right.GetLength());
    const unsigned bytes = l.BytesPerSample;
    // The product is 64-bit because it could wrap in 32: 1,200,000,000 frames of 4 bytes would
    // come out as 505,032,704 and pass.
    if (uint64_t(length) * 2 * bytes > wavefile::kMaxNewDataBytes) return MergeResult::TooLong;
    TWaveFormat format;
    format.Set(l.SamplingRate, 2, bytes, l.IsFloat != 0);

    std::unique_ptr<TWaveFile> target =
        request.fileMode ? std::make_unique<TWaveFile>(format, request.makeBackup, request.tempFolder,
                                                       WorkingFileKind::Output)
                         : std::make_unique<TWaveFile>(length, format, request.tempFolder);
    if (target->m_bError) return MergeResult::NoTarget;
    target->SetChannelScales(request.scale[0], request.scale[1]);

    TWaveData leftBlock(kMergeBlockFrames, l);
    TWaveData rightBlock(kMergeBlockFrames, r);
    TWaveData stereoBlock(kMergeBlockFrames, format);
    if (leftBlock.m_bError || rightBlock.m_bError || stereoBlock.m_bError) return MergeResult::NoTarget;

    if (progress.started) progress.started();
    // One block of `frames` from each source where it stands, appended as stereo frames.
    auto mergeBlock = [&](uint32_t frames) {
        if (!left.ReadNext(leftBlock.m_pData, frames * bytes)) return MergeResult::LeftReadFailed;
        if (!right.ReadNext(rightBlock.m_pData, frames * bytes)) return MergeResult::RightReadFailed;
        Interleave(leftBlock.m_pData, rightBlock.m_pData, stereoBlock.m_pData, frames, bytes);
        if (!target->AppendNext(stereoBlock.m_pData, frames * 2 * bytes)) return MergeResult::WriteFailed;
        return MergeResult::Merged;
    };

    // 40000 frames make 2 full blocks, reported as 0 and 50 percent, and a rest of 7232. Under
    // 16384 frames there are 0 blocks, and the loop with its division never runs.
    const uint32_t blocks = length / kMergeBlockFrames;
    MergeResult result = MergeResult::Merged;
    for (uint32_t b = 0; b < blocks && result == MergeResult::Merged; ++b) {
        if (progress.step) progress.step(int(uint64_t(b) * 100 / blocks));
        result = mergeBlock(kMergeBlockFrames);
        // Asked only after the append, so a cancelled wave ends on a whole block. A cancel at the
        // last full block still drops the rest.
        if (result == MergeResult::Merged && platform::CancelRequested(platform::CancelKind::EscapeOnly))
            result = MergeResult::Cancelled;
    }
    const uint32_t rest = length - blocks * kMergeBlockFrames;
    if (result == MergeResult::Merged && rest > 0) result = mergeBlock(rest);
    // A failed read or write returns here and the partial wave is destroyed with `target`; a
    // cancelled one goes on and is kept.
    if (result != MergeResult::Merged && result != MergeResult::Cancelled) return result;

    // The stereo wave is the user's now, found nowhere else until it is saved.
    target->SetWorkingFileKind(WorkingFileKind::Unsaved);
    target->m_bModified = 1;
    target->Rewind();
    target->SetPosition(0);
    *merged = std::move(target);
    return result;
}
