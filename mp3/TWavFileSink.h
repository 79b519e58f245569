#pragma once
// The WAV-file output of a playback run: each decoded frame is appended to a 16-bit PCM
// RIFF/WAVE file with an 18-byte "fmt " chunk, so the samples start at byte 46. The file is
// written through the RIFF chunk writer; the sizes of the "data" and RIFF chunks are written
// when the sink is destroyed. Used on the playback thread only.
//
// Edges: construction throws TMp3Error("Output device failure") when the output file name
// cannot be created or written; EndOfFrame throws the same when a write fails. Destruction
// never throws: a file whose sizes cannot be written is left with the sizes it had.
#include "mp3/TAudioSink.h"
#include "platform/core/RiffFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MPEG_Args;

class TWavFileSink : public TAudioSink {
public:
    static constexpr size_t kHeaderBytes = 46;

    TWavFileSink(int channels, MPEG_Args& args);
    ~TWavFileSink() override;

    void PutSample(int channel, int16_t value) override;
    void PutSamples(int channel, const int16_t* values, int count) override;
    void EndOfFrame() override;
    void Reset() override {}
    void Abort() override {}

private:
    bool Flush();

    size_t m_Offset[2] = {0, 2};
    int m_Channels;
    std::vector<uint8_t> m_Frame;  // one frame of interleaved samples
    platform::RiffFile m_File;
    platform::RiffChunk m_Riff, m_Data;
    std::vector<uint8_t> m_IoBuffer;  // frames waiting to be written
};
