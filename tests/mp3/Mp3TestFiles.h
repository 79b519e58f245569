#pragma once
// Test material for the MP3 library: frames built byte by byte from the header layout of the
// MPEG audio standards, WAV files of synthesised PCM, MP3 files made from them by the LAME
// encoder, the encoder's own record of what it wrote (its Info frame), and a sink that keeps
// the samples it is given.
#include "mp3/TAudioSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mp3test {

struct FrameFields {
    int version = 1;       // 1 MPEG-1, 0 MPEG-2
    int layer = 3;         // 1 to 3
    int bitrateIndex = 9;  // 1 to 14
    int rateIndex = 0;     // 0 to 2
    int padding = 0;
    int mode = 0;        // 3 single channel
    int protection = 1;  // 0: a 16-bit checksum follows the header
};

// Bit rate (bit/s) and sampling rate (Hz) from the published tables.
int PublishedBitrate(int version, int layer, int bitrateIndex);
int PublishedSamplingRate(int version, int rateIndex);

// Bytes of a whole frame, header included: slots of 4 bytes in Layer I (12 x bit rate / rate),
// bytes otherwise (144 x bit rate / rate, 72 for MPEG-2 Layer III), plus the padding slot.
int FrameBytes(const FrameFields& fields);

// A frame of `fields` whose payload starts (after the checksum, if any) with the 16-bit
// `marker` and is filled with bytes that never contain 0xFF.
std::vector<uint8_t> MakeFrame(const FrameFields& fields, uint16_t marker);

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A 16-bit PCM WAV file of interleaved samples.
void WriteWav16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples);
// `channels` x `frames` samples of a sine of `frequency` Hz at `amplitude` (of full scale);
// channel c is shifted by c quarter periods.
std::vector<int16_t> Sine(int rate, int channels, int frames, double frequency, double amplitude);

// Runs a program (an argument vector, no shell; argv[0] a full path), its standard output into
// the file `standardOutput` when one is named; true on exit code 0.
bool RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput = "");
// Runs the LAME encoder with `arguments`; true on exit code 0.
bool RunLame(const std::vector<std::string>& arguments);

// What the encoder recorded in its Info (or Xing) frame, the first frame of its files (after
// an ID3v2 tag, if any).
struct LameInfo {
    bool found = false;
    uint32_t frames = 0;     // audio frames after the Info frame
    uint32_t bytes = 0;      // file bytes, Info frame included
    int encoderDelay = 0;    // samples added before the PCM
    int encoderPadding = 0;  // samples added after it
};
LameInfo ReadLameInfo(const std::vector<uint8_t>& file);

// Keeps every sample per channel and counts the frame ends.
class RecordingSink : public TAudioSink {
public:
    void PutSample(int channel, int16_t value) override { samples[channel & 1].push_back(value); }
    void EndOfFrame() override { ++frameEnds; }
    void Reset() override { ++resets; }
    void Abort() override { aborted = true; }

    std::vector<int16_t> samples[2];
    int frameEnds = 0;
    int resets = 0;
    bool aborted = false;
};

}  // namespace mp3test
