#include "mp3/TWavFileSink.h"

#include "mp3/MPEG_Args.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kIoBufferBytes = 65536;

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

bool WriteAll(int file, const uint8_t* data, size_t bytes)
{
    while (bytes > 0) {
        const ssize_t done = ::write(file, data, bytes);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}

bool WriteAt(int file, off_t offset, const uint8_t* data, size_t bytes)
{
    return ::pwrite(file, data, bytes, offset) == static_cast<ssize_t>(bytes);
}

}  // namespace

TWavFileSink::TWavFileSink(int channels, MPEG_Args& args) : m_Channels(channels)
{
    const TMpegHeader* header = args.m_FrameHeader;
    const uint32_t rate = header != nullptr ? static_cast<uint32_t>(header->SamplingRate()) : 44100;
    const int samplesPerFrame = header != nullptr ? header->SamplesPerFrame() : 1152;
    m_Frame.assign(static_cast<size_t>(channels) * samplesPerFrame * 2, 0);
    m_IoBuffer.reserve(kIoBufferBytes + m_Frame.size());

    char name[sizeof args.m_OutputFileName + 1] = {};
    std::memcpy(name, args.m_OutputFileName, sizeof args.m_OutputFileName);
    m_File = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_File < 0)
        throw TMp3Error("Output device failure");

    uint8_t head[kHeaderBytes] = {};
    std::memcpy(head, "RIFF", 4);
    Put32(head + 4, kHeaderBytes - 8);
    std::memcpy(head + 8, "WAVE", 4);
    std::memcpy(head + 12, "fmt ", 4);
    Put32(head + 16, 18);
    Put16(head + 20, 1);
    Put16(head + 22, static_cast<uint32_t>(channels));
    Put32(head + 24, rate);
    Put32(head + 28, rate * static_cast<uint32_t>(channels) * 2);
    Put16(head + 32, static_cast<uint32_t>(channels) * 2);
    Put16(head + 34, 16);
    Put16(head + 36, 0);
    std::memcpy(head + 38, "data", 4);
    Put32(head + 42, 0);
    if (!WriteAll(m_File, head, sizeof head)) {
        ::close(m_File);
        throw TMp3Error("Output device failure");
    }
}

TWavFileSink::~TWavFileSink()
{
    if (Flush()) {
        uint8_t size[4];
        const uint64_t riff = std::min<uint64_t>(m_DataBytes + kHeaderBytes - 8, 0xFFFFFFFFu);
        Put32(size, static_cast<uint32_t>(riff));
        WriteAt(m_File, 4, size, 4);
        Put32(size, static_cast<uint32_t>(std::min<uint64_t>(m_DataBytes, 0xFFFFFFFFu - kHeaderBytes)));
        WriteAt(m_File, 42, size, 4);
    }
    ::close(m_File);
}

void TWavFileSink::PutSample(int channel, int16_t value)
{
    size_t& offset = m_Offset[channel & 1];
    if (offset + 2 > m_Frame.size())
        return;
    Put16(m_Frame.data() + offset, static_cast<uint16_t>(value));
    offset += static_cast<size_t>(m_Channels) * 2;
}

bool TWavFileSink::Flush()
{
    if (m_IoBuffer.empty())
        return true;
    const bool written = WriteAll(m_File, m_IoBuffer.data(), m_IoBuffer.size());
    m_IoBuffer.clear();
    return written;
}

void TWavFileSink::EndOfFrame()
{
    // Whole sample frames only: a channel that got fewer samples does not leave half a frame.
    const size_t frameBytes = static_cast<size_t>(m_Channels) * 2;
    size_t filled = m_Offset[0];
    for (int c = 1; c < m_Channels; ++c)
        filled = std::min(filled, m_Offset[c] - static_cast<size_t>(2 * c));
    filled = filled / frameBytes * frameBytes;
    m_IoBuffer.insert(m_IoBuffer.end(), m_Frame.begin(), m_Frame.begin() + static_cast<std::ptrdiff_t>(filled));
    m_DataBytes += filled;
    m_Offset[0] = 0;
    m_Offset[1] = 2;
    if (m_IoBuffer.size() >= kIoBufferBytes && !Flush())
        throw TMp3Error("Output device failure");
}
