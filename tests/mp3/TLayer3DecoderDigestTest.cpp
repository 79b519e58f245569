// The decoder's samples, to the bit, on a corpus of streams: music-like signals encoded by the
// LAME encoder at every sampling rate the decoder plays, in every channel mode it makes, and
// streams damaged on purpose or made of random frames (which reach the paths no encoder takes:
// intensity stereo, mixed blocks, forbidden fields, codes that run off the end). Each stream's
// samples were recorded as a 64-bit digest; any change to the decoding arithmetic, even in the
// last bit of a float before it is cut to 16 bits, changes one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Mp3TestFiles.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"
#include "support/MusicLikeSignal.h"
#include "support/TestTempDir.h"

namespace {

using testing_support::music_like::Noise;

// FNV-1a, 64 bits.
class Digest {
public:
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < bytes; ++i) m_Value = (m_Value ^ p[i]) * 0x100000001B3ull;
    }
    void AddSamples(const std::vector<int16_t>& samples) {
        for (int16_t s : samples) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(s & 0xFF), static_cast<uint8_t>((s >> 8) & 0xFF)};
            Add(bytes, 2);
        }
    }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0xCBF29CE484222325ull;
};

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

uint64_t DigestOf(const std::vector<uint8_t>& bytes) {
    Digest d;
    d.Add(bytes.data(), bytes.size());
    return d.Value();
}

// ---------------------------------------------------------------------------------------------
// The streams

// The music-like signal at `rate` encoded with `lameArgs`.
std::vector<uint8_t> Encoded(const testing_support::TestTempDir& dir, int rate, int channels, double seconds,
                             const std::vector<std::string>& lameArgs) {
    const std::string wav = dir.File("source.wav"), mp3 = dir.File("coded.mp3");
    mp3test::WriteWav16(wav, rate, channels, testing_support::MusicLikeSignal(rate, channels, seconds));
    char rateText[16];
    std::snprintf(rateText, sizeof rateText, "%g", rate / 1000.0);
    std::vector<std::string> args = {"--resample", rateText};
    if (channels == 1) args.insert(args.end(), {"-m", "m"});
    args.insert(args.end(), lameArgs.begin(), lameArgs.end());
    args.insert(args.end(), {wav, mp3});
    EXPECT_TRUE(mp3test::RunLame(args)) << "the encoder failed";
    return mp3test::ReadBytes(mp3);
}

// Byte offsets of the frame headers of a file without damage: each header's frame length leads
// to the next.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& file) {
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 4 <= file.size()) {
        if (!TMpegFileStream::CanBeHeader(&file[at])) {
            ++at;
            continue;
        }
        const uint32_t word =
            uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
        const int bytes = MpegFrameBytes(word);
        if (bytes <= 4) break;
        starts.push_back(at);
        at += static_cast<size_t>(bytes);
    }
    return starts;
}

// The file with damage a transmission could leave: in every fifth frame bytes of the main data
// overwritten, in every eleventh the side information too, in one frame a run of zeros, one
// frame dropped, and the last frame cut short.
std::vector<uint8_t> Damaged(std::vector<uint8_t> file, uint64_t seed) {
    Noise noise(seed);
    const std::vector<size_t> starts = FrameStarts(file);
    for (size_t f = 1; f + 1 < starts.size(); ++f) {
        const size_t start = starts[f], end = starts[f + 1];
        if (f % 5 == 0)
            for (int i = 0; i < 40; ++i) file[start + 40 + noise.Next() % (end - start - 40)] = uint8_t(noise.Next());
        if (f % 11 == 0)
            for (size_t i = start + 6; i < start + 36; ++i) file[i] = uint8_t(noise.Next());
        if (f == 23)
            for (size_t i = start + 4; i < end; ++i) file[i] = 0;
    }
    if (starts.size() > 40) file.erase(file.begin() + starts[30], file.begin() + starts[31]);
    file.resize(file.size() - 100);
    return file;
}

// `frames` frames of valid headers over random bytes: version 1 (MPEG-1) or 0 (MPEG-2), the
// channel modes in turn (or single channel), every mode extension, padding at random.
std::vector<uint8_t> RandomFrames(int version, int rateIndex, bool singleChannel, int frames, uint64_t seed) {
    Noise noise(seed);
    std::vector<uint8_t> file;
    for (int f = 0; f < frames; ++f) {
        mp3test::FrameFields fields;
        fields.version = version;
        fields.rateIndex = rateIndex;
        fields.bitrateIndex = version == 1 ? 9 : 8;
        fields.padding = static_cast<int>(noise.Next() & 1);
        fields.mode = singleChannel ? 3 : static_cast<int>((f / 4) % 3);
        std::vector<uint8_t> frame = mp3test::MakeFrame(fields, 0);
        frame[3] = static_cast<uint8_t>(frame[3] | ((f % 4) << 4));
        for (size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(noise.Next());
        // Now and then a small main_data_begin, so that frames find their main data buffered.
        if (f % 3 == 0) frame[4] = static_cast<uint8_t>(frame[4] & 0x03);
        mp3test::Append(file, frame);
    }
    return file;
}

// ---------------------------------------------------------------------------------------------
// Decoding

struct Decoded {
    std::vector<int16_t> samples[2];
    int frameEnds = 0;
    uint64_t Value() const {
        Digest d;
        const int32_t ends = frameEnds;
        d.Add(&ends, sizeof ends);
        d.AddSamples(samples[0]);
        d.AddSamples(samples[1]);
        return d.Value();
    }
};

// Calls onFrame(stream, header) for each frame of `bytes` but the encoder's Info frame, with the
// frame's header read and its side information next.
template <typename OnFrame>
void EachAudioFrame(const testing_support::TestTempDir& dir, const std::vector<uint8_t>& bytes, OnFrame onFrame) {
    const std::string path = dir.File("stream.mp3");
    mp3test::WriteBytes(path, bytes);
    TMpegFileStream stream(path);
    TMpegHeader header;
    uint16_t checksum = 0;
    while (header.Read(stream, checksum))
        if (!(stream.FrameNumber() == 0 && stream.FirstFrameIsInfoTag())) onFrame(stream, header);
}

Decoded Decode(const testing_support::TestTempDir& dir, const std::vector<uint8_t>& bytes, int selection) {
    mp3test::RecordingSink sink;
    TSynthesisFilter left(0);
    TSynthesisFilter right(1);
    std::optional<TLayer3Decoder> decoder;
    EachAudioFrame(dir, bytes, [&](TMpegFileStream& stream, TMpegHeader& header) {
        const bool twoOut = header.Mode() != 3 && selection == 0;
        if (!decoder) decoder.emplace(stream, header, &left, twoOut ? &right : nullptr, sink, selection);
        if (header.Layer() == 3) decoder->DecodeFrame();
    });
    Decoded result;
    result.samples[0] = std::move(sink.samples[0]);
    result.samples[1] = std::move(sink.samples[1]);
    result.frameEnds = sink.frameEnds;
    return result;
}

// What the side information of a stream's frames uses, to show that the corpus reaches it.
struct Census {
    int frames = 0, shortGranules = 0, mixedGranules = 0, startStopGranules = 0, midSideFrames = 0, intensityFrames = 0,
        escapeTables = 0, count1B = 0, scfsi = 0, preflag = 0, forbidden = 0;
    void Add(const Census& o) {
        frames += o.frames;
        shortGranules += o.shortGranules;
        mixedGranules += o.mixedGranules;
        startStopGranules += o.startStopGranules;
        midSideFrames += o.midSideFrames;
        intensityFrames += o.intensityFrames;
        escapeTables += o.escapeTables;
        count1B += o.count1B;
        scfsi += o.scfsi;
        preflag += o.preflag;
        forbidden += o.forbidden;
    }
};

Census Count(const testing_support::TestTempDir& dir, const std::vector<uint8_t>& bytes) {
    Census c;
    EachAudioFrame(dir, bytes, [&](TMpegFileStream& stream, TMpegHeader& header) {
        const bool mpeg1 = header.Version() == 1;
        const int channels = header.Mode() == 3 ? 1 : 2;
        ++c.frames;
        if (header.Mode() == 1 && (header.ModeExtension() & 2)) ++c.midSideFrames;
        if (header.Mode() == 1 && (header.ModeExtension() & 1)) ++c.intensityFrames;
        Layer3SideInfo si;
        if (!TLayer3Decoder::ReadSideInfo([&](int n) { return stream.GetBits(n); }, mpeg1, channels, si)) {
            ++c.forbidden;
            return;
        }
        for (int ch = 0; ch < channels; ++ch)
            for (int g = 0; g < 4; ++g) c.scfsi += si.scfsi[ch][g] ? 1 : 0;
        for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
            for (int ch = 0; ch < channels; ++ch) {
                const Layer3GranuleInfo& g = si.granule[gr][ch];
                if (g.window_switching_flag && g.block_type == 2)
                    ++(g.mixed_block_flag ? c.mixedGranules : c.shortGranules);
                if (g.window_switching_flag && g.block_type != 2) ++c.startStopGranules;
                for (unsigned t : g.table_select) c.escapeTables += t >= 16 ? 1 : 0;
                c.count1B += g.count1table_select ? 1 : 0;
                c.preflag += g.preflag ? 1 : 0;
            }
    });
    return c;
}

// ---------------------------------------------------------------------------------------------
// The corpus and its digests

struct Stream {
    const char* name;
    // Encoded: the signal's rate and channels, its length and the encoder's options.
    int rate;
    int channels;
    double seconds;
    std::vector<std::string> lameArgs;
    // Else damaged: the encoded stream of this name, with the damage of this seed; or random
    // frames of this version, rate index and channel count (rate 0).
    const char* damagedFrom = nullptr;
    int randomVersion = -1;
    int randomRateIndex = 0;
};

const std::vector<Stream>& Corpus() {
    static const std::vector<Stream> corpus = {
        {"44k1 joint 128 CBR", 44100, 2, 6.0, {"-m", "j", "-b", "128", "--cbr"}},
        {"44k1 joint VBR V2", 44100, 2, 6.0, {"-m", "j", "-V", "2"}},
        {"44k1 mono 96", 44100, 1, 4.0, {"-b", "96"}},
        {"44k1 stereo 320 with checksums", 44100, 2, 3.0, {"-m", "s", "-b", "320", "-p"}},
        {"48k stereo 192", 48000, 2, 4.0, {"-m", "s", "-b", "192"}},
        {"32k forced mid/side 128", 32000, 2, 4.0, {"-m", "f", "-b", "128"}},
        {"44k1 joint 160 without reservoir", 44100, 2, 3.0, {"-m", "j", "-b", "160", "--nores"}},
        {"22k05 joint 64", 22050, 2, 4.0, {"-m", "j", "-b", "64"}},
        {"24k joint VBR V4", 24000, 2, 4.0, {"-m", "j", "-V", "4"}},
        {"16k mono 32", 16000, 1, 4.0, {"-b", "32"}},
        {"16k joint 48", 16000, 2, 4.0, {"-m", "j", "-b", "48"}},
        {"44k1 damaged", 0, 0, 0, {}, "44k1 joint 128 CBR"},
        {"22k05 damaged", 0, 0, 0, {}, "22k05 joint 64"},
        {"random MPEG-1 44k1", 0, 2, 0, {}, nullptr, 1, 0},
        {"random MPEG-1 32k mono", 0, 1, 0, {}, nullptr, 1, 2},
        {"random MPEG-2 22k05", 0, 2, 0, {}, nullptr, 0, 0},
        {"random MPEG-2 16k mono", 0, 1, 0, {}, nullptr, 0, 2},
    };
    return corpus;
}

// The streams, made once for the whole program.
const std::vector<uint8_t>& Bytes(const std::string& name) {
    static testing_support::TestTempDir dir;
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> made;
    for (const auto& [n, b] : made)
        if (n == name) return b;
    for (const Stream& s : Corpus()) {
        if (name != s.name) continue;
        std::vector<uint8_t> bytes;
        if (s.damagedFrom != nullptr)
            bytes = Damaged(Bytes(s.damagedFrom), 77);
        else if (s.randomVersion >= 0)
            bytes = RandomFrames(s.randomVersion, s.randomRateIndex, s.channels == 1, 300, 1234 + s.randomRateIndex);
        else
            bytes = Encoded(dir, s.rate, s.channels, s.seconds, s.lameArgs);
        made.emplace_back(name, std::move(bytes));
        return made.back().second;
    }
    ADD_FAILURE() << "no stream " << name;
    static const std::vector<uint8_t> none;
    return none;
}

struct Expected {
    const char* stream;
    int selection;     // channel selection: 0 both, 1 left, 2 right, 3 mixed
    uint64_t file;     // digest of the stream's bytes
    uint64_t samples;  // digest of the frame ends and the decoded samples
};

// clang-format off
const Expected kExpected[] = {
    {"44k1 joint 128 CBR",               0, 0xda58fbf4bf366fac, 0x7bd0019ec115407f},
    {"44k1 joint 128 CBR",               1, 0xda58fbf4bf366fac, 0x5503d7c7fc57f825},
    {"44k1 joint 128 CBR",               2, 0xda58fbf4bf366fac, 0x3e5600e32966ce14},
    {"44k1 joint 128 CBR",               3, 0xda58fbf4bf366fac, 0xe6079a6835eb669e},
    {"44k1 joint VBR V2",                0, 0x6088ebb6f4c8ae76, 0xdfc2efde31dfb044},
    {"44k1 mono 96",                     0, 0xb81788044911529c, 0x8f245f3d8514e46c},
    {"44k1 stereo 320 with checksums",   0, 0x1c0026ed159e4f02, 0x0c2381fc6fb4e37f},
    {"48k stereo 192",                   0, 0xcd8921c7dd245c70, 0x49056646d573d367},
    {"32k forced mid/side 128",          0, 0x5d26ced8cfd312f7, 0xe433d74d2e7f2e6f},
    {"44k1 joint 160 without reservoir", 0, 0xbb5ed1109e8a4a87, 0xc449e6a68db1b912},
    {"22k05 joint 64",                   0, 0x7578b344ae1fce76, 0xd678be8ece541232},
    {"22k05 joint 64",                   3, 0x7578b344ae1fce76, 0xf50fa699ac086d9a},
    {"24k joint VBR V4",                 0, 0x629611e7092d5203, 0x073c6e836d5237ba},
    {"16k mono 32",                      0, 0x49a297fbde3dfeeb, 0x10801a8a018d5397},
    {"16k joint 48",                     0, 0xcc43872eeff88640, 0x448f84833133a7bc},
    {"44k1 damaged",                     0, 0x25608fd894392695, 0x5decf6f6a231e221},
    {"22k05 damaged",                    0, 0x562deb9eb1150ea7, 0x5ae0dbc8a37b9904},
    {"random MPEG-1 44k1",               0, 0x30e737fa5645e521, 0x55164d95bd96ec0f},
    {"random MPEG-1 44k1",               2, 0x30e737fa5645e521, 0x27c08fa7cba95ba4},
    {"random MPEG-1 44k1",               3, 0x30e737fa5645e521, 0xa4241e549fce0aab},
    {"random MPEG-1 32k mono",           0, 0x174a5cb64f8743fa, 0x1a375c6f5993f56c},
    {"random MPEG-2 22k05",              0, 0xd360ffa0d84706b6, 0xfaff297f04eb3b93},
    {"random MPEG-2 22k05",              3, 0xd360ffa0d84706b6, 0x54c05fe1e725c5ab},
    {"random MPEG-2 16k mono",           0, 0xa33e2b130e147657, 0xde4669695b985706},
};
// clang-format on

TEST(TLayer3DecoderDigest, EveryStreamDecodesToTheRecordedSamples) {
    testing_support::TestTempDir dir;
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(std::string(e.stream) + ", selection " + std::to_string(e.selection));
        const std::vector<uint8_t>& bytes = Bytes(e.stream);
        // Another build of the encoder may write other bytes: then the samples recorded for the
        // old ones say nothing about the decoder.
        ASSERT_EQ(Hex(DigestOf(bytes)), Hex(e.file)) << "the stream is not the one the samples were recorded from";
        const Decoded d = Decode(dir, bytes, e.selection);
        EXPECT_GT(d.frameEnds, 0);
        EXPECT_EQ(Hex(d.Value()), Hex(e.samples));
    }
}

// The corpus reaches what it is meant to: without these, a digest that holds would prove less.
TEST(TLayer3DecoderDigest, CorpusReachesEveryKindOfGranule) {
    testing_support::TestTempDir dir;
    Census encoded, made;
    for (const Stream& s : Corpus()) (s.rate > 0 ? encoded : made).Add(Count(dir, Bytes(s.name)));
    // What the encoder writes: short blocks and their start and stop windows, mid/side frames,
    // escape tables, count1 table B, reused scale factors and preflag.
    EXPECT_GT(encoded.shortGranules, 50);
    EXPECT_GT(encoded.startStopGranules, 50);
    EXPECT_GT(encoded.midSideFrames, 100);
    EXPECT_GT(encoded.escapeTables, 100);
    EXPECT_GT(encoded.count1B, 50);
    EXPECT_GT(encoded.scfsi, 50);
    EXPECT_GT(encoded.preflag, 10);
    // What only damage reaches: intensity stereo, mixed blocks, the forbidden block type 0.
    EXPECT_GT(made.intensityFrames, 50);
    EXPECT_GT(made.mixedGranules, 50);
    EXPECT_GT(made.forbidden, 10);
}

}  // namespace
