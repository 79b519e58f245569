/*
 * Turns decoded samples into a 16-bit PCM WAV file. The constructor writes the header and leaves
 * the data chunk open. Samples are placed by channel into a one-frame buffer, EndOfFrame moves its
 * complete part to a larger write buffer, and the destructor writes the rest and closes the
 * chunks. The put methods and EndOfFrame share the channel offsets, so each frame needs its
 * EndOfFrame call before samples of the next one arrive.
 */
#include "mp3/TWavFileSink.h"

#include "mp3/MPEG_Args.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegHeader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kIoBufferBytes = 65536;

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

}  // namespace

TWavFileSink::TWavFileSink(int channels, MPEG_Args& args) : m_Channels(channels) {
    const TMpegHeader* header = args.m_FrameHeader;
    const uint32_t rate = header != nullptr ? static_cast<uint32_t>(header->SamplingRate()) : 44100;
    const int samplesPerFrame = header != nullptr ? header->SamplesPerFrame() : 1152;
    m_Frame.assign(static_cast<size_t>(channels) * samplesPerFrame * 2, 0);
    // At most 65535 bytes are waiting before an append, and a frame adds at most m_Frame.size(),
    // so the buffer does not reallocate during playback.
    m_IoBuffer.reserve(kIoBufferBytes + m_Frame.size());

    // One zeroed byte more than the field, so a name that fills the field still ends in a null.
    char name[sizeof args.m_OutputFileName + 1] = {};
    std::memcpy(name, args.m_OutputFileName, sizeof args.m_OutputFileName);

    // "fmt ": PCM, channels, rate, bytes per second, block alignment, 16 bits, no extra bytes.
    uint8_t format[18] = {};
    Put16(format, 1);
    Put16(format + 2, static_cast<uint32_t>(channels));
    Put32(format + 4, rate);
    // Stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes per second and a block alignment of 4.
    Put32(format + 8, rate * static_cast<uint32_t>(channels) * 2);
    Put16(format + 12, static_cast<uint32_t>(channels) * 2);
    Put16(format + 14, 16);
    Put16(format + 16, 0);

    platform::RiffChunk fmt;
    fmt.id = platform::FourCC("fmt ");
    m_Riff.formType = platform::FourCC("WAVE");
    m_Data.id = platform::FourCC("data");
    // "fmt " is closed before "data" is created, so the two are siblings inside RIFF; "data" stays
    // open to take the samples.
    const bool created = m_File.Open(name, platform::RiffFile::Mode::Create) &&
                         m_File.CreateChunk(m_Riff, platform::RiffFile::Find::Riff) && m_File.CreateChunk(fmt) &&
                         m_File.Write(format, sizeof format) == sizeof format && m_File.Ascend(fmt) &&
                         m_File.CreateChunk(m_Data);
    if (!created) throw TMp3Error("Output device failure");
}

TWavFileSink::~TWavFileSink() {
    // Failures here cannot be reported: the file keeps the sizes it had.
    if (Flush() && m_File.Ascend(m_Data)) m_File.Ascend(m_Riff);
    m_File.Close();
}

void TWavFileSink::PutSample(int channel, int16_t value) {
    size_t& offset = m_Offset[channel & 1];
    if (offset + 2 > m_Frame.size()) return;
    Put16(m_Frame.data() + offset, static_cast<uint16_t>(value));
    offset += static_cast<size_t>(m_Channels) * 2;
}

void TWavFileSink::PutSamples(int channel, const int16_t* values, int count) {
    // The run in one go: as many samples as still fit, every channel-th pair of bytes.
    size_t& offset = m_Offset[channel & 1];
    const size_t stride = static_cast<size_t>(m_Channels) * 2;
    const size_t size = m_Frame.size();
    // With 4608 bytes, offset 2 and stride 4 this is 4604 / 4 + 1 = 1152 samples. The test before
    // it keeps the unsigned subtraction from wrapping.
    const size_t room = offset + 2 <= size ? (size - offset - 2) / stride + 1 : 0;
    const size_t n = std::min(static_cast<size_t>(count > 0 ? count : 0), room);
    uint8_t* at = m_Frame.data() + offset;
    // A sample's bytes in memory are its little-endian bytes in the file.
    static_assert(std::endian::native == std::endian::little);
    if (stride == 2)
        std::memcpy(at, values, 2 * n);
    else
        for (size_t i = 0; i < n; ++i, at += stride) std::memcpy(at, values + i, 2);
    offset += n * stride;
}

bool TWavFileSink::Flush() {
    if (m_IoBuffer.empty()) return true;
    const bool written = m_File.Write(m_IoBuffer.data(), m_IoBuffer.size()) == static_cast<int64_t>(m_IoBuffer.size());
    // Cleared after a failed write too, so the destructor does not write the same bytes again.
    m_IoBuffer.clear();
    return written;
}

void TWavFileSink::EndOfFrame() {
    // Whole sample frames only: a channel that got fewer samples does not leave half a frame.
    const size_t frameBytes = static_cast<size_t>(m_Channels) * 2;
    size_t filled = m_Offset[0];
    // Subtracting the channel's start makes offsets comparable: 4608 and 4606 in stereo give 4608
    // and 4604, so 1151 sample frames are kept.
    for (int c = 1; c < m_Channels; ++c) filled = std::min(filled, m_Offset[c] - static_cast<size_t>(2 * c));
    filled = filled / frameBytes * frameBytes;
    m_IoBuffer.insert(m_IoBuffer.end(), m_Frame.begin(), m_Frame.begin() + static_cast<std::ptrdiff_t>(filled));
    m_Offset[0] = 0;
    m_Offset[1] = 2;
    if (m_IoBuffer.size() >= kIoBufferBytes && !Flush()) throw TMp3Error("Output device failure");
}
