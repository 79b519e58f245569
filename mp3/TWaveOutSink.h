#pragma once
// The sound-card output of a playback run: samples fill blocks of 32 frames (about 0.84 s at
// 44.1 kHz); two full blocks are queued before sound starts, and from then on each full block is
// queued at once while the block that was queued earliest is refilled once it has played. So
// decoding runs at most about two blocks ahead of the sound.
//
// The device is a platform::PcmOutput opened for the file's rate and the sink's channel count;
// the sink owns it and publishes it in the player's wave-out handle. Waiting for a block is
// bounded by the queued audio's duration plus a margin; a device that never finishes a block
// is reset and its queue dropped. Used on the playback thread only.
//
// Sound cards by number: 0 (and -1) is the system's "default" PCM, listed or not; 1 and on are
// the other playable devices in the order of the device list. Without a "default" PCM (no
// sound card, only ALSA's "null" device) card 0 cannot be opened.
//
// Edges: construction throws TMp3Error("Output device failure") for a card number outside
// -1 .. CardCount() - 1 or a device that cannot be opened. Destruction after Abort drops the queued
// audio at once; otherwise the part-filled block is padded with zeros and queued, and the sink
// waits for everything queued to play out.
#include "mp3/TAudioSink.h"
#include "platform/audio/PcmOutput.h"

#include <memory>
#include <vector>

class MPEG_Args;

class TWaveOutSink : public TAudioSink {
public:
    static constexpr int kFramesPerBlock = 32;
    static constexpr int kWaitStepMs = 20;

    TWaveOutSink(int channels, MPEG_Args& args);
    ~TWaveOutSink() override;

    void PutSample(int channel, int16_t value) override;
    void PutSamples(int channel, const int16_t* values, int count) override;
    void EndOfFrame() override;
    void Reset() override;
    void Abort() override;

    size_t BlockBytes() const { return m_BlockBytes; }

    // The number of cards: "default" and the other playable devices.
    static int CardCount();

private:
    struct Block {
        std::vector<uint8_t> buffer;
        platform::PcmBlock pcm;
        bool queued = false;
    };

    void QueueBlock(int index);
    // Waits (bounded) until the device has finished block `index`; then it is free.
    void WaitForBlock(int index);
    void RestartOffsets();

    size_t m_Offset[2] = {0, 2};  // write offsets of the channels in the filling block
    int m_Channels;
    platform::PcmFormat m_Format;
    Block m_Blocks[3];
    platform::PcmOutput** m_Handle;  // the player's wave-out handle
    std::unique_ptr<platform::PcmOutput> m_Output;
    int m_FramesInBlock = 0;
    int m_BlocksSent = 0;  // 0, 1, then stays at 2
    int m_Filling = 0;     // block being filled
    size_t m_BlockBytes;
    bool m_Aborted = false;
};
