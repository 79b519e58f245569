// Fuzz target for the MP3 frame reader and Layer III decoder: the input bytes are written to a
// file, read frame by frame, every Layer III frame is decoded into a sink that discards the
// samples, and a few seeks (to frames derived from the input) are decoded from as well. The
// last input byte chooses the channel selection and the seeks, so the fuzzer reaches them too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

#include "mp3/TAudioSink.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"

namespace {

class DiscardingSink : public TAudioSink {
public:
    void PutSample(int channel, int16_t value) override { m_Sum += static_cast<unsigned>(channel + value); }
    void EndOfFrame() override { ++m_Frames; }
    void Reset() override {}
    void Abort() override {}

    unsigned m_Sum = 0;
    int m_Frames = 0;
};

const std::string& InputPath() {
    static const std::string path = fuzzing::Folder() + "/input.mp3";
    return path;
}

// Decodes frames until the stream ends or `limit` frames were read.
void DecodeFrames(TMpegFileStream& stream, TMpegHeader& header, TLayer3Decoder& decoder, int limit) {
    uint16_t checksum = 0;
    for (int n = 0; n < limit && header.Read(stream, checksum); ++n)
        if (header.Layer() == 3) decoder.DecodeFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::WriteInput(InputPath(), data, size)) return 0;
    const uint8_t control = size > 0 ? data[size - 1] : 0;
    try {
        TMpegFileStream stream(InputPath());
        TMpegHeader header;
        uint16_t checksum = 0;
        if (!header.Read(stream, checksum)) return 0;
        const int selection = control & 3;
        const bool twoOut = header.Mode() != 3 && selection == 0;
        DiscardingSink sink;
        TSynthesisFilter left(0);
        TSynthesisFilter right(1);
        TLayer3Decoder decoder(stream, header, &left, twoOut ? &right : nullptr, sink, selection);
        if (header.Layer() == 3) decoder.DecodeFrame();
        DecodeFrames(stream, header, decoder, 1 << 20);
        const int frames = std::max(1, stream.HighestFrame() + 1);

        // Seeks: into the frames read, past them, and back to the start.
        const int targets[] = {(control >> 2) % frames, frames + (control >> 5), 0};
        for (int target : targets) {
            decoder.Reset();
            left.Reset();
            right.Reset();
            if (header.Seek(stream, target)) DecodeFrames(stream, header, decoder, 8);
        }
        if (stream.Rewind()) DecodeFrames(stream, header, decoder, 4);
        (void)header.FrameCount(stream);
        (void)header.MillisecondsPerFrame();
    } catch (const TMp3Error&) {
        // The file could not be opened: nothing to decode.
    }
    return 0;
}
