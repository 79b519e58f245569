/*
 * Builds MP3 frames and WAV files for tests, runs the encoder, and reads back what the encoder
 * recorded. The published tables give a frame's length, which sizes the buffer, and the header
 * bits are packed from the same fields, so header and size agree. WAV data is assembled in memory
 * in little-endian order and then written in one go, while the encoder's record is read
 * big-endian.
 */
#include "Mp3TestFiles.h"

#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace mp3test {

// Arguments are not checked: layer must be 1 to 3 and bitrateIndex 0 to 14. Version 1, layer 3,
// index 9 picks 128 and returns 128000.
int PublishedBitrate(int version, int layer, int bitrateIndex) {
    // kbit/s from ISO/IEC 11172-3 and 13818-3: one row a layer, indexes 0 to 14.
    static const int mpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    };
    static const int mpeg2[3][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    return 1000 * (version == 1 ? mpeg1 : mpeg2)[layer - 1][bitrateIndex];
}

int PublishedSamplingRate(int version, int rateIndex) {
    // The version is the row number, so the MPEG-2 rates come first.
    static const int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    return rates[version][rateIndex];
}

int FrameBytes(const FrameFields& fields) {
    const long long bitrate = PublishedBitrate(fields.version, fields.layer, fields.bitrateIndex);
    const long long rate = PublishedSamplingRate(fields.version, fields.rateIndex);
    // Slots are whole, so the division must truncate before the multiplication by 4: 32000 bit/s
    // at 44100 Hz gives 8 slots, 32 bytes, or 36 with padding.
    if (fields.layer == 1) return static_cast<int>(4 * (bitrate * 12 / rate + fields.padding));
    const long long perByte = (fields.layer == 3 && fields.version == 0) ? 72 : 144;
    // 128000 bit/s at 44100 Hz in MPEG-1 Layer III gives 417 bytes, the fraction dropped, or 418
    // with padding.
    return static_cast<int>(bitrate * perByte / rate + fields.padding);
}

std::vector<uint8_t> MakeFrame(const FrameFields& fields, uint16_t marker) {
    std::vector<uint8_t> frame(static_cast<size_t>(FrameBytes(fields)));
    frame[0] = 0xFF;
    // The layer is stored as 4 - layer; the default fields give 0xFB here and 0x90 in the next
    // byte.
    frame[1] = static_cast<uint8_t>(0xF0 | (fields.version << 3) | ((4 - fields.layer) << 1) | fields.protection);
    frame[2] = static_cast<uint8_t>((fields.bitrateIndex << 4) | (fields.rateIndex << 2) | (fields.padding << 1));
    frame[3] = static_cast<uint8_t>(fields.mode << 6);
    size_t at = 4;
    // These two bytes are fixed, not computed from the frame; they move the marker from offset 4
    // to 6.
    if (fields.protection == 0) {
        frame[at++] = 0x12;
        frame[at++] = 0x34;
    }
    frame[at++] = static_cast<uint8_t>(marker >> 8);
    frame[at++] = static_cast<uint8_t>(marker & 0xFF);
    // The remainder is at most 0xEF, so no filler byte can pass for the 0xFF that starts a header.
    for (; at < frame.size(); ++at) frame[at] = static_cast<uint8_t>((at * 37 + marker) % 0xF0);
    return frame;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed too, so this one check covers both steps.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an exception as in WriteBytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    // Low half first keeps the whole value little-endian: 0x00010002 becomes 02 00 01 00.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutText(std::vector<uint8_t>& b, const char* text) { b.insert(b.end(), text, text + 4); }
}  // namespace

void WriteWav16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    PutText(b, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36.
    Put32(b, 36 + dataBytes);
    PutText(b, "WAVE");
    PutText(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint32_t>(channels * 2));
    Put16(b, 16);
    PutText(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
    WriteBytes(path, b);
}

std::vector<int16_t> Sine(int rate, int channels, int frames, double frequency, double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    // At amplitude 0.5 the first frame is 0 on channel 0 and 16384 on channel 1. Amplitude must
    // stay within 1, or the value no longer fits 16 bits.
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(
                std::lround(32767.0 * amplitude * std::sin(2 * M_PI * frequency * n / rate + c * M_PI / 2))));
    return samples;
}

bool RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput) {
    return testing_support::RunProgram(arguments, standardOutput) == 0;
}

bool RunLame(const std::vector<std::string>& arguments) {
    std::vector<std::string> args{QUORVEX_LAME, "--quiet"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return RunProgram(args);
}

LameInfo ReadLameInfo(const std::vector<uint8_t>& whole) {
    LameInfo info;
    // An ID3v2 tag first: "ID3", version, flags, then its size in four 7-bit bytes.
    size_t first = 0;
    // Size bytes 0, 0, 2, 1 mean 257, so the first frame starts at 267 with the 10-byte tag header
    // counted.
    if (whole.size() >= 10 && whole[0] == 'I' && whole[1] == 'D' && whole[2] == '3')
        first = 10 + ((size_t(whole[6]) << 21) | (size_t(whole[7]) << 14) | (size_t(whole[8]) << 7) | whole[9]);
    if (first >= whole.size()) return info;
    const std::vector<uint8_t> file(whole.begin() + static_cast<std::ptrdiff_t>(first), whole.end());
    // 64 bytes cover the furthest tag name looked at below, which ends at offset 42.
    if (file.size() < 64 || file[0] != 0xFF) return info;
    const bool mpeg1 = (file[1] >> 3) & 1;
    const bool mono = (file[3] >> 6) == 3;
    const bool crc = (file[1] & 1) == 0;
    // The encoder places its record right after the side information, not counting the
    // checksum of a protected frame; look at both places.
    size_t at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    auto isTag = [&](size_t p) {
        const std::string text(file.begin() + p, file.begin() + p + 4);
        return text == "Info" || text == "Xing";
    };
    if (!isTag(at) && crc) at += 2;
    auto be32 = [&](size_t p) {
        return (uint32_t(file[p]) << 24) | (uint32_t(file[p + 1]) << 16) | (uint32_t(file[p + 2]) << 8) | file[p + 3];
    };
    // 120 bytes hold the name, the flags and all four optional fields (4 + 4 + 4 + 4 + 100 + 4),
    // so the reads up to the extension need no further check.
    if (!isTag(at) || at + 120 > file.size()) return info;
    const uint32_t flags = be32(at + 4);
    at += 8;
    if (flags & 1) {
        info.frames = be32(at);
        at += 4;
    }
    if (flags & 2) {
        info.bytes = be32(at);
        at += 4;
    }
    if (flags & 4) at += 100;
    if (flags & 8) at += 4;
    // Returning here leaves found false even though frames and bytes may already be filled in.
    if (at + 36 > file.size()) return info;
    // The encoder's extension: 9 bytes of version text, then revision, low-pass, peak, two
    // gains, flags, bit rate, and 12 bits each of encoder delay and padding.
    at += 9 + 1 + 1 + 4 + 2 + 2 + 1 + 1;
    // Three bytes hold both numbers: 0x24 0x04 0xD1 gives a delay of 0x240 = 576 and a padding of
    // 0x4D1 = 1233.
    info.encoderDelay = (file[at] << 4) | (file[at + 1] >> 4);
    info.encoderPadding = ((file[at + 1] & 0x0F) << 8) | file[at + 2];
    info.found = true;
    return info;
}

}  // namespace mp3test
