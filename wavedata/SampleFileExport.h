#pragma once
// The writing of one channel of a wave into a sample file for File › Export, block by block.
// The file is written as a temporary beside the target and takes the target's place only when
// it is complete, so a failure or a cancel leaves an existing target as it was.
//
// Integer formats carry the raw sample relative to the zero level; where the output is narrower
// than the wave's samples, or the wave is float, the value is rescaled to the output's full scale
// (v × output's ÷ wave's), truncated toward zero and held to the output's range. The floating-
// point formats carry normalised values: the channel's calibrated unit, or fractions of full
// scale. Text lines end with "\n" and numbers are written in the C locale. Pure code; one thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wavedata/ImportSettings.h"
#include "wavedata/TSampleBlock.h"

class TWaveFile;

class SampleFileExport {
public:
    enum class Step { Written, ReadFailed, WriteFailed };
    static constexpr uint32_t kBlockFrames = 8192;

    // `wave` is not owned and must outlive the export; a channel above 1, or any channel of a
    // mono wave, becomes 0. The export covers the wave's valid length.
    SampleFileExport(const TWaveFile& wave, int channel, int ratio, int format);
    ~SampleFileExport();
    SampleFileExport(const SampleFileExport&) = delete;
    SampleFileExport& operator=(const SampleFileExport&) = delete;

    // False when the work block could not be made.
    bool HasBlock() const { return !m_Block.m_bError; }
    // Makes the temporary file beside `target`; false when it cannot be made.
    bool Open(const std::string& target);
    // The next block: up to 8192 frames from the frames done, decimated by the ratio and written.
    // The frames done advance only when the block was written.
    Step WriteNextBlock();
    // The complete file in the target's place; false, with the temporary gone, when it could not
    // be written to the end or moved there.
    bool Finish();
    // Removes the temporary; the target is not touched.
    void Abandon();

    uint32_t FramesDone() const { return m_FramesDone; }
    uint32_t TotalFrames() const { return m_TotalFrames; }
    int Channel() const { return m_Channel; }

private:
    void AppendValue(uint32_t i);

    const TWaveFile& m_Wave;
    int m_Channel;
    int m_Ratio;
    int m_DataFormat;
    uint32_t m_TotalFrames;
    uint32_t m_FramesDone = 0;
    TSampleBlock m_Block;
    std::string m_Target;
    std::string m_TempPath;
    std::FILE* m_File = nullptr;
    std::vector<char> m_Bytes;  // one block's output
};
