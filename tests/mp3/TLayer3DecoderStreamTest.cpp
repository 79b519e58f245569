// The decoder on real streams: signals synthesised here, encoded by the LAME encoder, decoded by
// our decoder and compared with the source PCM after alignment by cross-correlation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Mp3TestFiles.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"
#include "support/TestTempDir.h"

namespace {

const double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Signals, the encoder and our decoder

using Channels = std::vector<std::vector<double>>;  // [channel][sample], full scale ±1

struct Tone {
    double frequency;
    double amplitude;  // linear, full scale 1
};

std::vector<double> Tones(const std::vector<Tone>& tones, double rate, int samples) {
    std::vector<double> out(samples, 0.0);
    for (size_t t = 0; t < tones.size(); ++t)
        for (int n = 0; n < samples; ++n)
            out[n] += tones[t].amplitude * std::sin(2 * kPi * tones[t].frequency * n / rate + 0.7 * t);
    return out;
}

// Writes interleaved 16-bit little-endian PCM.
void WriteRaw(const std::string& path, const Channels& pcm) {
    std::ofstream file(path, std::ios::binary);
    for (size_t n = 0; n < pcm[0].size(); ++n)
        for (const auto& channel : pcm) {
            const long v = std::lround(std::clamp(channel[n], -1.0, 32767.0 / 32768.0) * 32768.0);
            const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
            file.write(bytes, 2);
        }
}

// The encoder attenuates its input by a fixed factor that depends on the bit rate (measured with
// streams decoded at 320 kbit/s, where it is 1): 0.95 up to 160 kbit/s, 0.97 at 192, 0.98 at 224.
// Encode() scales the input back by its inverse so that decoded levels compare with the source.
double EncoderGain(int kbps) {
    if (kbps <= 160) return 0.95;
    if (kbps <= 192) return 0.97;
    if (kbps <= 224) return 0.98;
    return 1.0;
}

// Encodes `pcm` at `rate` Hz with LAME: mode "s" stereo, "j" joint, "f" forced mid/side, "m" mono.
std::string Encode(const testing_support::TestTempDir& dir, const Channels& pcm, int rate, int kbps,
                   const std::string& mode, std::vector<std::string> extra = {}) {
    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%.6f", 1.0 / EncoderGain(kbps));
    const std::string raw = dir.File("source.raw");
    const std::string mp3 = dir.File("coded.mp3");
    WriteRaw(raw, pcm);
    char rateText[16];
    std::snprintf(rateText, sizeof rateText, "%g", rate / 1000.0);
    std::vector<std::string> args = {
        "-r", "-s", rateText, "--resample",         rateText, "--bitwidth", "16",      "--signed", "--little-endian",
        "-m", mode, "-b",     std::to_string(kbps), "--cbr",  "-t",         "--scale", scaleText};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(raw);
    args.push_back(mp3);
    EXPECT_TRUE(mp3test::RunLame(args)) << "the encoder failed";
    return mp3;
}

struct Decoded {
    Channels pcm;
    int framesRead = 0;
    int framesOut = 0;
    int mode = 0;
    int version = 1;
    int rate = 0;
};

// Decodes the whole file with channel selection `selection`.
Decoded Decode(const std::string& path, int selection = 0, mp3test::RecordingSink* keep = nullptr) {
    Decoded result;
    TMpegFileStream stream(path);
    TMpegHeader header;
    uint16_t checksum = 0;
    if (!header.Read(stream, checksum)) return result;
    result.mode = header.Mode();
    result.version = header.Version();
    result.rate = header.SamplingRate();
    const bool twoOut = header.Mode() != 3 && selection == 0;
    mp3test::RecordingSink sink;
    TSynthesisFilter left(0);
    TSynthesisFilter right(1);
    TLayer3Decoder decoder(stream, header, &left, twoOut ? &right : nullptr, sink, selection);
    do {
        ++result.framesRead;
        decoder.DecodeFrame();
    } while (header.Read(stream, checksum));
    result.framesOut = sink.frameEnds;
    if (keep != nullptr) *keep = sink;
    for (int ch = 0; ch < (twoOut ? 2 : 1); ++ch) {
        std::vector<double> channel;
        for (int16_t v : sink.samples[ch]) channel.push_back(v / 32768.0);
        result.pcm.push_back(channel);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Analysis

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * kPi / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The lag (decoded index - source index) that best lines the decoded signal up with the source.
int Align(const std::vector<double>& source, const std::vector<double>& decoded, int maxLag) {
    size_t n = 1;
    while (n < source.size() + decoded.size()) n <<= 1;
    std::vector<std::complex<double>> a(n), b(n);
    for (size_t i = 0; i < source.size(); ++i) a[i] = source[i];
    for (size_t i = 0; i < decoded.size(); ++i) b[i] = decoded[i];
    Fft(a);
    Fft(b);
    // r[lag] = sum of source[n] decoded[n + lag] = IFFT(conj(A) B), taken as Re FFT(A conj(B)) / n.
    for (size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
    Fft(a);
    int best = 0;
    double bestValue = -1e300;
    for (int lag = 0; lag <= maxLag; ++lag) {
        const double v = a[lag].real();
        if (v > bestValue) {
            bestValue = v;
            best = lag;
        }
    }
    return best;
}

// Power spectrum of `length` samples from `start`, 4-term Blackman-Harris window (sidelobes
// about -92 dB).
std::vector<double> PowerSpectrum(const std::vector<double>& x, size_t start, size_t length) {
    std::vector<std::complex<double>> a(length);
    for (size_t n = 0; n < length; ++n) {
        const double p = 2 * kPi * n / length;
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        a[n] = w * x[start + n];
    }
    Fft(a);
    std::vector<double> power(length / 2);
    for (size_t k = 0; k < length / 2; ++k) power[k] = std::norm(a[k]);
    return power;
}

double Db(double powerRatio) { return 10 * std::log10(powerRatio); }

// Power of the tone at `frequency`: the main lobe (±4 bins) around its bin.
double TonePower(const std::vector<double>& power, double frequency, double rate, size_t length) {
    const int bin = static_cast<int>(std::lround(frequency * length / rate));
    double sum = 0;
    for (int k = std::max(bin - 4, 0); k <= std::min<int>(bin + 4, static_cast<int>(power.size()) - 1); ++k)
        sum += power[k];
    return sum;
}

constexpr size_t kFftLength = 16384;

// Where a steady stretch of the decoded channel starts: past the encoder's and decoder's start.
struct Stretch {
    size_t source;
    size_t decoded;
};

Stretch SteadyStretch(const std::vector<double>& source, const std::vector<double>& decoded) {
    const int lag = Align(source, decoded, 4000);
    const size_t start = 4096;
    EXPECT_GE(source.size(), start + kFftLength + 2048);
    EXPECT_GE(decoded.size(), start + lag + kFftLength);
    return {start, start + lag};
}

// Level of every tone relative to the source, in dB.
std::vector<double> ToneLevels(const std::vector<double>& source, const std::vector<double>& decoded,
                               const std::vector<Tone>& tones, double rate) {
    const Stretch s = SteadyStretch(source, decoded);
    const auto ps = PowerSpectrum(source, s.source, kFftLength);
    const auto pd = PowerSpectrum(decoded, s.decoded, kFftLength);
    std::vector<double> levels;
    for (const Tone& t : tones)
        levels.push_back(
            Db(TonePower(pd, t.frequency, rate, kFftLength) / TonePower(ps, t.frequency, rate, kFftLength)));
    return levels;
}

// Residual of the aligned decoded signal against the source, in dB below the source.
double ResidualDb(const std::vector<double>& source, const std::vector<double>& decoded) {
    const Stretch s = SteadyStretch(source, decoded);
    double signal = 0;
    double error = 0;
    for (size_t n = 0; n < kFftLength; ++n) {
        const double a = source[s.source + n];
        const double d = decoded[s.decoded + n] - a;
        signal += a * a;
        error += d * d;
    }
    return Db(signal / std::max(error, 1e-300));
}

// ---------------------------------------------------------------------------------------------

TEST(TLayer3DecoderStream, SineAt192kbitIsCleanAndAtItsLevel) {
    testing_support::TestTempDir dir;
    const int rate = 44100;
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    const auto sine = Tones({{1000.0, amplitude}}, rate, 44100);
    const std::string mp3 = Encode(dir, {sine, sine}, rate, 192, "s");
    const Decoded d = Decode(mp3);
    ASSERT_EQ(d.pcm.size(), 2u);
    EXPECT_EQ(d.version, 1);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const Stretch s = SteadyStretch(sine, d.pcm[ch]);
        const auto ps = PowerSpectrum(sine, s.source, kFftLength);
        const auto pd = PowerSpectrum(d.pcm[ch], s.decoded, kFftLength);
        const double tone = TonePower(pd, 1000.0, rate, kFftLength);
        EXPECT_NEAR(Db(tone / TonePower(ps, 1000.0, rate, kFftLength)), 0.0, 0.1);
        const int bin = static_cast<int>(std::lround(1000.0 * kFftLength / rate));
        double worst = -1e9;
        int worstBin = 0;
        for (int k = 1; k < static_cast<int>(pd.size()); ++k) {
            if (std::abs(k - bin) <= 5) continue;
            const double level = Db(pd[k] / tone);
            if (level > worst) {
                worst = level;
                worstBin = k;
            }
        }
        EXPECT_LT(worst, -60.0) << "at " << worstBin * double(rate) / kFftLength << " Hz";
    }
}

struct StreamCase {
    const char* name;
    int rate;
    int kbps;
    const char* mode;
    int expectedVersion;
    double tolerance;      // dB per tone
    double minResidualDb;  // waveform match after alignment, 0 to skip
    std::vector<std::string> extra;
};

// gtest shows a case by its name, not as a dump of its bytes.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class TLayer3DecoderStreams : public testing::TestWithParam<StreamCase> {};

// Different tones left and right, all below the encoder's low-pass; each channel must carry its
// own tones at their level and not the other channel's.
TEST_P(TLayer3DecoderStreams, TonesArriveAtTheirLevelsInTheirChannels) {
    const StreamCase& c = GetParam();
    testing_support::TestTempDir dir;
    const bool mono = std::string(c.mode) == "m";
    const double top = c.rate >= 32000 ? 1.0 : 0.5;  // LSF streams are low-passed lower
    const std::vector<Tone> leftTones = {{220.0, 0.2}, {1234.0 * top, 0.15}, {3210.0 * top, 0.1}, {7020.0 * top, 0.05}};
    const std::vector<Tone> rightTones = {{330.0, 0.2}, {1870.0 * top, 0.15}, {4560.0 * top, 0.1}};
    const int samples = c.rate + c.rate / 2;
    Channels pcm = {Tones(leftTones, c.rate, samples)};
    if (!mono) pcm.push_back(Tones(rightTones, c.rate, samples));
    const Decoded d = Decode(Encode(dir, pcm, c.rate, c.kbps, c.mode, c.extra));
    ASSERT_EQ(d.pcm.size(), pcm.size());
    EXPECT_EQ(d.version, c.expectedVersion);
    EXPECT_EQ(d.rate, c.rate);
    EXPECT_EQ(d.mode, mono ? 3 : (std::string(c.mode) == "s" ? 0 : 1));
    for (size_t ch = 0; ch < pcm.size(); ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const auto& own = ch == 0 ? leftTones : rightTones;
        for (double level : ToneLevels(pcm[ch], d.pcm[ch], own, c.rate)) EXPECT_NEAR(level, 0.0, c.tolerance);
        if (!mono) {
            // The other channel's tones, relative to this channel's strongest tone.
            const Stretch s = SteadyStretch(pcm[ch], d.pcm[ch]);
            const auto power = PowerSpectrum(d.pcm[ch], s.decoded, kFftLength);
            const double reference = TonePower(power, own[0].frequency, c.rate, kFftLength);
            for (const Tone& t : ch == 0 ? rightTones : leftTones)
                EXPECT_LT(Db(TonePower(power, t.frequency, c.rate, kFftLength) / reference), -30.0) << t.frequency;
        }
        if (c.minResidualDb > 0) {
            EXPECT_GT(ResidualDb(pcm[ch], d.pcm[ch]), c.minResidualDb);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, TLayer3DecoderStreams,
                         testing::Values(StreamCase{"Mpeg1_44k_Stereo_128", 44100, 128, "s", 1, 0.5, 25, {}},
                                         StreamCase{"Mpeg1_48k_Joint_160", 48000, 160, "j", 1, 0.5, 25, {}},
                                         StreamCase{"Mpeg1_32k_MidSide_128", 32000, 128, "f", 1, 0.5, 25, {}},
                                         StreamCase{"Mpeg1_44k_Mono_128", 44100, 128, "m", 1, 0.5, 25, {}},
                                         StreamCase{"Mpeg1_44k_Joint_LowRate_48", 44100, 48, "j", 1, 3.0, 0, {}},
                                         StreamCase{"Mpeg2_22k_Joint_64", 22050, 64, "j", 0, 1.0, 0, {}},
                                         StreamCase{"Mpeg2_24k_Stereo_96", 24000, 96, "s", 0, 1.0, 0, {}},
                                         StreamCase{"Mpeg2_16k_Mono_32", 16000, 32, "m", 0, 1.5, 0, {}},
                                         StreamCase{"Mpeg2_24k_Mono_LowRate_16", 24000, 16, "m", 0, 3.0, 0, {}},
                                         StreamCase{"Mpeg2_22k_MidSide_64", 22050, 64, "f", 0, 1.5, 0, {}}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Channel selections, damaged and cut streams

// Two different tone sets left and right, stereo, steady (so both channels keep long blocks and
// mixing the two spectra is the same as mixing the two outputs).
std::string TwoToneStereo(const testing_support::TestTempDir& dir, int kbps = 128) {
    const int rate = 44100;
    const int samples = rate + rate / 2;
    return Encode(dir, {Tones({{440.0, 0.3}, {2500.0, 0.1}}, rate, samples), Tones({{660.0, 0.3}}, rate, samples)},
                  rate, kbps, "s");
}

std::vector<int> AsInts(const std::vector<int16_t>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(TLayer3DecoderStream, ChannelSelectionsPickOrMixTheChannels) {
    testing_support::TestTempDir dir;
    const std::string mp3 = TwoToneStereo(dir);
    mp3test::RecordingSink both, left, right, mixed;
    Decode(mp3, 0, &both);
    Decode(mp3, 1, &left);
    Decode(mp3, 2, &right);
    Decode(mp3, 3, &mixed);
    ASSERT_FALSE(both.samples[1].empty());
    for (const auto* one : {&left, &right, &mixed}) {
        EXPECT_TRUE(one->samples[1].empty());
        ASSERT_EQ(one->samples[0].size(), both.samples[0].size());
    }
    EXPECT_EQ(AsInts(left.samples[0]), AsInts(both.samples[0]));
    EXPECT_EQ(AsInts(right.samples[0]), AsInts(both.samples[1]));
    for (size_t n = 0; n < mixed.samples[0].size(); ++n) {
        const double mean = (both.samples[0][n] + both.samples[1][n]) / 2.0;
        ASSERT_NEAR(mixed.samples[0][n], mean, 1.5) << n;  // each output truncates on its own
    }
}

TEST(TLayer3DecoderStream, MonoFileFeedsOneChannel) {
    testing_support::TestTempDir dir;
    const auto tone = Tones({{440.0, 0.3}}, 44100, 22050);
    mp3test::RecordingSink sink;
    const Decoded d = Decode(Encode(dir, {tone}, 44100, 64, "m"), 0, &sink);
    EXPECT_EQ(d.mode, 3);
    EXPECT_TRUE(sink.samples[1].empty());
    EXPECT_EQ(sink.samples[0].size(), static_cast<size_t>(d.framesOut) * 1152);
}

// Frame starts of a constant-bit-rate Layer III file of either version.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& file) {
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 4 <= file.size() && file[at] == 0xFF && (file[at + 1] & 0xE0) == 0xE0) {
        starts.push_back(at);
        const int version = (file[at + 1] >> 3) & 1;
        const int bitrate = mp3test::PublishedBitrate(version, 3, file[at + 2] >> 4);
        const int rate = mp3test::PublishedSamplingRate(version, (file[at + 2] >> 2) & 3);
        at += (version ? 144 : 72) * bitrate / rate + ((file[at + 2] >> 1) & 1);
    }
    return starts;
}

// The last `count` samples of both sinks must agree. Not to the bit: the filterbank sums its
// window in an order that follows its write position, whose phase depends on how many slots
// came before, so a truncated output may differ by one step.
void ExpectSameTail(const mp3test::RecordingSink& a, const mp3test::RecordingSink& b, size_t count) {
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_GE(a.samples[ch].size(), count);
        ASSERT_GE(b.samples[ch].size(), count);
        const size_t ia = a.samples[ch].size() - count;
        const size_t ib = b.samples[ch].size() - count;
        int worst = 0;
        size_t where = 0;
        for (size_t i = 0; i < count; ++i) {
            const int d = std::abs(a.samples[ch][ia + i] - b.samples[ch][ib + i]);
            if (d > worst) {
                worst = d;
                where = i;
            }
        }
        EXPECT_LE(worst, 1) << "channel " << ch << " at sample " << where << " of the last " << count;
    }
}

TEST(TLayer3DecoderStream, DamagedFramesDecodeBoundedAndTheStreamGoesOn) {
    testing_support::TestTempDir dir;
    const std::string mp3 = TwoToneStereo(dir);
    const std::vector<uint8_t> clean = mp3test::ReadBytes(mp3);
    const std::vector<size_t> starts = FrameStarts(clean);
    ASSERT_GT(starts.size(), 40u);
    mp3test::RecordingSink reference;
    Decode(mp3, 0, &reference);

    struct Damage {
        const char* what;
        size_t from;  // bytes after the frame start
        size_t to;
        int flips;  // bits flipped per frame; 0: every byte random
    };
    const Damage damages[] = {
        {"main data bits", 36, 400, 40},
        {"side information bits", 4, 36, 6},
        {"side information bytes", 4, 36, 0},
        {"whole payload", 4, 400, 0},
    };
    std::mt19937 random(11);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<uint8_t> bytes = clean;
            for (size_t f = 10; f < 16; ++f) {
                const size_t base = starts[f];
                if (damage.flips == 0) {
                    for (size_t i = damage.from; i < damage.to; ++i) bytes[base + i] = static_cast<uint8_t>(random());
                } else {
                    for (int k = 0; k < damage.flips; ++k) {
                        const size_t i = damage.from + random() % (damage.to - damage.from);
                        bytes[base + i] ^= static_cast<uint8_t>(1u << (random() % 8));
                    }
                }
            }
            const std::string damaged = dir.File("damaged.mp3");
            mp3test::WriteBytes(damaged, bytes);
            mp3test::RecordingSink sink;
            const Decoded d = Decode(damaged, 0, &sink);
            // Random payload may look like a header to the sync search; never fewer frames.
            EXPECT_GE(d.framesRead, static_cast<int>(starts.size()));
            EXPECT_LE(sink.samples[0].size(), static_cast<size_t>(d.framesRead) * 1152);
            EXPECT_EQ(sink.samples[0].size(), sink.samples[1].size());
            // Frames well after the damage decode as in the clean stream.
            ExpectSameTail(sink, reference, 1152 * 10);
        }
    }
}

TEST(TLayer3DecoderStream, StreamCutInTheMiddleWaitsForItsMainData) {
    testing_support::TestTempDir dir;
    const std::string mp3 = TwoToneStereo(dir, 48);
    const std::vector<uint8_t> clean = mp3test::ReadBytes(mp3);
    const std::vector<size_t> starts = FrameStarts(clean);
    ASSERT_GT(starts.size(), 30u);
    mp3test::RecordingSink reference;
    Decode(mp3, 0, &reference);

    int skipped = 0;
    for (size_t cut = 5; cut < 25; ++cut) {
        SCOPED_TRACE(cut);
        const std::string path = dir.File("cut.mp3");
        mp3test::WriteBytes(path, std::vector<uint8_t>(clean.begin() + starts[cut], clean.end()));
        mp3test::RecordingSink sink;
        const Decoded d = Decode(path, 0, &sink);
        EXPECT_EQ(d.framesRead, static_cast<int>(starts.size() - cut));
        // A frame whose main data began before the cut gives nothing, not garbage.
        EXPECT_LE(d.framesOut, d.framesRead);
        skipped += d.framesRead - d.framesOut;
        EXPECT_EQ(sink.samples[0].size(), static_cast<size_t>(d.framesOut) * 1152);
        ExpectSameTail(sink, reference, 1152 * 3);
    }
    EXPECT_GT(skipped, 0) << "the encoder never used its reservoir at this rate";
}

// After a seek the playback thread resets the decoder and the filters: the frames whose main
// data began before the new position give nothing, and the rest decode as without the seek.
TEST(TLayer3DecoderStream, ResetForgetsTheReservoirAndTheOverlap) {
    testing_support::TestTempDir dir;
    const std::string mp3 = TwoToneStereo(dir, 48);
    mp3test::RecordingSink reference;
    const Decoded whole = Decode(mp3, 0, &reference);
    int skipped = 0;
    for (int resetAt = 5; resetAt < 25; resetAt += 3) {
        SCOPED_TRACE(resetAt);
        TMpegFileStream stream(mp3);
        TMpegHeader header;
        uint16_t checksum = 0;
        ASSERT_TRUE(header.Read(stream, checksum));
        mp3test::RecordingSink sink;
        TSynthesisFilter left(0);
        TSynthesisFilter right(1);
        TLayer3Decoder decoder(stream, header, &left, &right, sink, 0);
        int frame = 0;
        int endsBeforeReset = 0;
        do {
            if (frame == resetAt) {
                decoder.Reset();
                left.Reset();
                right.Reset();
                endsBeforeReset = sink.frameEnds;
            }
            decoder.DecodeFrame();
            ++frame;
        } while (header.Read(stream, checksum));
        EXPECT_EQ(frame, whole.framesRead);
        EXPECT_EQ(endsBeforeReset, resetAt);
        skipped += whole.framesOut - sink.frameEnds;
        ExpectSameTail(sink, reference, 1152 * 3);
    }
    EXPECT_GT(skipped, 0);
}

// Granules with short blocks in the file, from its side information.
int ShortGranules(const std::vector<uint8_t>& file) {
    int count = 0;
    for (size_t start : FrameStarts(file)) {
        const bool mpeg1 = (file[start + 1] >> 3) & 1;
        const int channels = (file[start + 3] >> 6) == 3 ? 1 : 2;
        size_t bit = (start + 4) * 8;
        auto getBits = [&](int n) {
            unsigned v = 0;
            for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((file[bit / 8] >> (7 - bit % 8)) & 1u);
            return v;
        };
        Layer3SideInfo si;
        if (!TLayer3Decoder::ReadSideInfo(getBits, mpeg1, channels, si)) continue;
        for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
            for (int ch = 0; ch < channels; ++ch)
                if (si.granule[gr][ch].window_switching_flag && si.granule[gr][ch].block_type == 2) ++count;
    }
    return count;
}

// Castanet-like clicks (decaying bursts with abrupt onsets) over a steady tone make the encoder
// switch to short blocks; the decoded waveform must still follow the source.
TEST(TLayer3DecoderStream, TransientsDecodeThroughShortBlocks) {
    struct Case {
        int rate;
        int kbps;
        const char* mode;
        double minResidualDb;
    };
    // Every rate has its own short-block band edges, so every rate is decoded through short blocks.
    for (const Case& c : {Case{44100, 192, "j", 15.0}, Case{48000, 128, "s", 12.0}, Case{32000, 160, "j", 12.0},
                          Case{22050, 64, "m", 12.0}, Case{24000, 96, "s", 12.0}, Case{16000, 64, "j", 12.0}}) {
        SCOPED_TRACE(c.rate);
        testing_support::TestTempDir dir;
        const int samples = c.rate + c.rate / 2;
        std::vector<double> signal = Tones({{500.0, 0.1}}, c.rate, samples);
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0.0, 0.25);
        for (int onset = c.rate / 20; onset < samples; onset += c.rate / 7)
            for (int n = 0; n < c.rate / 50 && onset + n < samples; ++n)
                signal[onset + n] += noise(random) * std::exp(-n * 400.0 / c.rate);
        const Channels pcm = std::string(c.mode) == "m" ? Channels{signal} : Channels{signal, signal};
        const std::string mp3 = Encode(dir, pcm, c.rate, c.kbps, c.mode);
        EXPECT_GT(ShortGranules(mp3test::ReadBytes(mp3)), 10);
        const Decoded d = Decode(mp3);
        ASSERT_EQ(d.pcm.size(), pcm.size());
        for (size_t ch = 0; ch < pcm.size(); ++ch) EXPECT_GT(ResidualDb(pcm[ch], d.pcm[ch]), c.minResidualDb) << ch;
    }
}

}  // namespace
