/*
 * Reads a file of bare sample values, text or binary, and turns them into frames of a wave format.
 * The work takes two passes over one open file: Examine runs to the end to count frames and find
 * the value range, then ConvertFrames reads again and stores. Between them the caller must call
 * Rewind and SkipHeader, and ComputeScaling must run after Examine because it uses the range found
 * there. Both passes read through ReadValues or ReadBinaryValues, so they agree on where the data
 * ends. The file position and m_bAtEnd are shared by all the reading methods.
 */
#include "wavedata/SampleFileImport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveData.h"

namespace {

// A longer line is split: 300 characters before the newline are read as two lines, each scanned
// for its own value.
constexpr size_t kLineChars = 255;  // a text line is read in pieces of at most this many
constexpr int16_t kCalibrationVersion = 5100;

// EOF is neither a blank nor a digit, so the loops built on these two tests stop at the end of the
// source.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A source of characters for the number scanners: a line, or the file itself.
class LineCursor {
public:
    explicit LineCursor(const std::string& text) : m_Text(text) {}
    // The cast keeps a byte of 0xFF from looking like EOF. Only a reference to the text is held,
    // so the string must outlive the cursor.
    int Peek() const { return m_At < m_Text.size() ? static_cast<unsigned char>(m_Text[m_At]) : EOF; }
    int Get() { return m_At < m_Text.size() ? static_cast<unsigned char>(m_Text[m_At++]) : EOF; }

private:
    const std::string& m_Text;
    size_t m_At = 0;
};

// A decimal integer as "%d" reads it: blanks, a sign, at least one digit. Values beyond the
// 32-bit range are held at its limits.
template <class Source>
bool ScanIntegerFrom(Source& in, double* value) {
    while (IsBlank(in.Peek())) in.Get();
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') negative = in.Get() == '-';
    if (!IsDigit(in.Peek())) return false;
    int64_t magnitude = 0;
    while (IsDigit(in.Peek())) {
        // Capping at 2^32 on each digit keeps a long run of digits from overflowing, yet stays
        // beyond both 32-bit limits. 99999999999 therefore ends as 2147483647.
        magnitude = std::min<int64_t>(magnitude * 10 + (in.Get() - '0'), int64_t(1) << 32);
    }
    const int64_t v = negative ? -magnitude : magnitude;
    *value = double(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

// A decimal number as "%f" reads it into a float: blanks, a sign, digits with a point and an
// exponent, or "inf"/"nan". Not-a-number and infinite values give 0, as does a value beyond the
// float's range.
template <class Source>
bool ScanRealFrom(Source& in, double* value) {
    while (IsBlank(in.Peek())) in.Get();
    std::string token;
    if (in.Peek() == '+' || in.Peek() == '-') token += char(in.Get());
    const int first = in.Peek();
    if (first == 'i' || first == 'I' || first == 'n' || first == 'N') {
        std::string word;
        while (std::isalpha(in.Peek())) word += char(std::tolower(in.Get()));
        if (word == "inf" || word == "infinity" || word == "nan") {
            *value = 0.0;
            // Success with 0 lets the import go on past such a value; a false result would end it
            // there.
            return true;
        }
        return false;
    }
    bool digits = false;
    int previous = 0;
    for (;;) {
        const int c = in.Peek();
        // A sign belongs to the number only right after the exponent letter: 1e-5 is taken whole,
        // while 1-5 stops at the minus and gives 1.
        const bool exponentSign = (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
        if (!(IsDigit(c) || c == '.' || c == 'e' || c == 'E' || exponentSign)) break;
        digits = digits || IsDigit(c);
        token += char(in.Get());
        previous = c;
    }
    if (!digits) return false;
    // from_chars accepts a leading minus but not a leading plus. The token is not empty here,
    // since it holds a digit.
    const char* begin = token.data() + (token[0] == '+' ? 1 : 0);
    float parsed = 0.0f;
    // Parsing ignores the locale and stops at the first character that does not fit, so 1.2.3
    // gives 1.2.
    const auto result = std::from_chars(begin, token.data() + token.size(), parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        parsed = 0.0f;
    else if (result.ec != std::errc())
        return false;
    *value = std::isfinite(parsed) ? double(parsed) : 0.0;
    return true;
}

}  // namespace

SampleFileImport::SampleFileImport(const ImportSettings& settings) : m_Settings(settings) {
    // m_Format describes the wave to be made. A negative rate is raised to 0, as the cast would
    // turn it into a huge one.
    m_Format.Set(uint32_t(std::max(settings.SamplingRate, 0)), settings.NumChannels, settings.BytesPerSample, false);
    // m_ValueForm describes one value in the source file, and ReadBinaryValues takes its step
    // through the bytes from it.
    const unsigned valueBytes = settings.DataType == kSampleBinary8 ? 1 : settings.DataType == kSampleBinary16 ? 2 : 4;
    m_ValueForm.Set(48000, 1, valueBytes, settings.DataType == kSampleBinaryFloat);
}

SampleFileImport::~SampleFileImport() { Close(); }

bool SampleFileImport::Open(const std::string& path) {
    // Closing first lets one object open several files in turn without leaking a handle.
    Close();
    // Only a regular file is read: a named pipe or a device cannot hold the program.
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    m_File = ::fdopen(fd, "rb");
    if (!m_File) {
        ::close(fd);
        // When fdopen fails the descriptor is still ours to close.
        return false;
    }
    // The larger buffer has to be set before the first read from the stream.
    std::setvbuf(m_File, nullptr, _IOFBF, 1 << 20);
    m_bAtEnd = false;
    return true;
}

void SampleFileImport::Close() {
    if (m_File) std::fclose(m_File);
    m_File = nullptr;
}

void SampleFileImport::Rewind() {
    if (!m_File) return;
    std::rewind(m_File);
    // The flag is kept apart from the stream's own end mark, so it has to be cleared here too;
    // otherwise ReadValues would refuse pairs in the second pass.
    m_bAtEnd = false;
}

int SampleFileImport::Get() {
    // The unlocked read saves a lock for each character, so one object must not be read from two
    // threads at once.
    const int c = getc_unlocked(m_File);
    if (c == EOF) m_bAtEnd = true;
    return c;
}

int SampleFileImport::Peek() {
    const int c = getc_unlocked(m_File);
    if (c == EOF) {
        // Looking past the last character counts as reaching the end; ReadValues relies on this
        // after a pair.
        m_bAtEnd = true;
        return EOF;
    }
    ungetc(c, m_File);
    return c;
}

// HeaderSize counts lines in a text file and bytes in a binary one. Lines are counted from the
// current position, so this must directly follow Open or Rewind.
void SampleFileImport::SkipHeader() {
    if (!m_File || !m_Settings.HeaderPresent || m_Settings.HeaderSize <= 0) return;
    if (IsTextDataType(m_Settings.DataType)) {
        for (int32_t lines = 0; lines < m_Settings.HeaderSize;) {
            const int c = Get();
            if (c == EOF) return;
            if (c == '\n') ++lines;
        }
    } else {
        std::fseek(m_File, long(m_Settings.HeaderSize), SEEK_SET);
    }
}

bool SampleFileImport::ReadTextLine(std::string* line) {
    line->clear();
    while (line->size() < kLineChars) {
        const int c = Get();
        if (c == EOF) break;
        line->push_back(char(c));
        if (c == '\n') return true;
    }
    // Reached with a full piece of a long line or at the end of the file. Only the full piece
    // counts; characters after the last newline are not returned as a line.
    return !line->empty() && !m_bAtEnd;
}

void SampleFileImport::SkipBlanks() {
    while (IsBlank(Peek())) Get();
}

// The file as a source of characters for the scanners.
struct SampleFileImport::FileCursor {
    SampleFileImport& file;
    int Peek() { return file.Peek(); }
    int Get() { return file.Get(); }
};

bool SampleFileImport::ScanInteger(double* value) {
    FileCursor cursor{*this};
    return ScanIntegerFrom(cursor, value);
}

bool SampleFileImport::ScanReal(double* value) {
    FileCursor cursor{*this};
    return ScanRealFrom(cursor, value);
}

// Returns the number of whole values read; a partial value at the end of the file is dropped.
// Entries of values beyond that number are left as they were.
size_t SampleFileImport::ReadBinaryValues(double* values, size_t count) {
    const size_t size = m_ValueForm.BytesPerSample;
    m_Bytes.resize(count * size);
    const size_t got = std::fread(m_Bytes.data(), size, count, m_File);
    if (got < count) m_bAtEnd = true;
    const uint8_t* p = m_Bytes.data();
    // One loop per type, so that the decoding of each value is a load, not a call.
    auto decode = [&](auto read) {
        for (size_t i = 0; i < got; ++i, p += size) {
            const double v = read(p);
            // A NaN or an infinity from a float file becomes 0, as in the text scanners, so it
            // cannot upset the range or the scaling.
            values[i] = std::isfinite(v) ? v : 0.0;
        }
    };
    switch (m_Settings.DataType) {
    case kSampleBinary8: decode([](const uint8_t* b) { return double(b[0]); }); break;
    // The low byte comes first, and the cast through int16_t restores the sign: FF FF gives -1.
    case kSampleBinary16: decode([](const uint8_t* b) { return double(int16_t(uint16_t(b[0] | (b[1] << 8)))); }); break;
    case kSampleBinary32:
        decode([](const uint8_t* b) {
            int32_t v;
            // The bytes are copied because p need not be aligned for a 32-bit load.
            std::memcpy(&v, b, 4);
            return double(v);
        });
        break;
    default:
        decode([](const uint8_t* b) {
            float v;
            std::memcpy(&v, b, 4);
            return double(v);
        });
        break;
    }
    return got;
}

// Reads a pair for two-channel text and one value otherwise, so values needs room for two. A false
// result means the end or something that is not a number, and callers stop at either.
bool SampleFileImport::ReadValues(double* values) {
    const bool stereo = m_Settings.NumChannels == 2;
    switch (m_Settings.DataType) {
    case kSampleAsciiInteger:
    case kSampleAsciiFloat: {
        const bool real = m_Settings.DataType == kSampleAsciiFloat;
        if (stereo) {
            if (!(real ? ScanReal(&values[0]) : ScanInteger(&values[0]))) return false;
            // The comma must follow the first number directly, while blanks before the second are
            // skipped. The line end after a pair is left for the next scan to skip.
            if (Peek() != ',') return false;
            Get();
            if (!(real ? ScanReal(&values[1]) : ScanInteger(&values[1]))) return false;
            // The pair counts only when the file goes on after it.
            Peek();
            return !m_bAtEnd;
        }
        std::string line;
        if (!ReadTextLine(&line)) return false;
        // A decimal comma is accepted only here, with one number to a line; in pairs the comma
        // separates the channels.
        if (real) std::replace(line.begin(), line.end(), ',', '.');
        LineCursor cursor(line);
        return real ? ScanRealFrom(cursor, &values[0]) : ScanIntegerFrom(cursor, &values[0]);
    }
    default: return ReadBinaryValues(values, 1) == 1;
    }
}

void SampleFileImport::Examine() {
    m_TotalFrames = 0;
    // The limits start crossed, so that the first ordinary value sets both.
    m_Smallest = 1e13;
    m_Largest = -1e13;
    if (!m_File) return;
    const bool pairs = IsTextDataType(m_Settings.DataType) && m_Settings.NumChannels == 2;
    const unsigned perRead = pairs ? 2 : 1;
    uint64_t reads = 0;
    if (!IsTextDataType(m_Settings.DataType)) {
        std::vector<double> block(65536);
        for (;;) {
            const size_t n = ReadBinaryValues(block.data(), block.size());
            for (size_t i = 0; i < n; ++i) {
                m_Smallest = std::min(m_Smallest, block[i]);
                m_Largest = std::max(m_Largest, block[i]);
            }
            reads += n;
            // A short block means the end of the file, since ReadBinaryValues fills the block
            // whenever it can.
            if (n < block.size()) break;
        }
    }
    double values[2] = {};
    while (IsTextDataType(m_Settings.DataType) && ReadValues(values)) {
        for (unsigned i = 0; i < perRead; ++i) {
            m_Smallest = std::min(m_Smallest, values[i]);
            m_Largest = std::max(m_Largest, values[i]);
        }
        ++reads;
    }
    // Binary sources count values, two a frame for two channels.
    if (!IsTextDataType(m_Settings.DataType) && m_Settings.NumChannels == 2) reads /= 2;
    m_TotalFrames = uint32_t(std::min<uint64_t>(reads, UINT32_MAX));
    // With no values, or all of them equal, the range would be empty and the automatic scaling
    // would divide by zero.
    if (!(m_Smallest < m_Largest)) {
        m_Smallest = -1.0;
        m_Largest = 1.0;
    }
}

// Sets the m_Scale and m_Offset that ConvertFrames applies as (value - offset) × scale + zero
// level. A null calibration is allowed and skips only the copying out.
void SampleFileImport::ComputeScaling(CalibrationBlock* calibration) {
    const double maxSample = m_Format.MaxSample;
    const double minSample = m_Format.MinSample;
    const double zero = m_Format.ZeroLevel;
    // Binary bytes are unsigned, so 127 is taken as their middle and moved to the zero level.
    const double byteOffset = m_Settings.DataType == kSampleBinary8 ? 127.0 : 0.0;
    CalibrationSettings cal{};
    switch (m_Settings.ScalingOption) {
    case kImportAutoRescale:
        // The source range is stretched over the whole sample range. Values from -1 to 3 in a
        // format of -32768 to 32767 get scale 16383.75 and offset 1, so 3 is stored as 32767.
        m_Scale = (maxSample - minSample) / (m_Largest - m_Smallest);
        m_Offset = (m_Largest + m_Smallest) / 2.0;
        break;
    case kImportDefinedValues: {
        double peak = std::max(m_Largest, std::fabs(m_Smallest));
        // A source of zeros has no peak to divide by.
        if (peak == 0.0) peak = 1.0;
        m_Scale = (maxSample - zero) / peak;
        m_Offset = byteOffset;
        // This reduces to DataValue ÷ peak, the part of full scale that the reference value takes.
        // With peak 2, DataValue 1 and EqualsValue 94, r is 0.5 and CalRatio 188, the units at
        // full scale.
        double r = m_Scale * double(m_Settings.DataValue) / (maxSample - zero);
        // A DataValue of 0 would otherwise make CalRatio divide by zero.
        if (r == 0.0) r = 1.0;
        cal.IsEnabled = 1;
        cal.RefLevel = m_Settings.EqualsValue;
        cal.RefType = 0;
        cal.RefUnits = m_Settings.UnitCode;
        SetFixedText(cal.LabelLinear, FixedText(m_Settings.LabelLinear));
        SetFixedText(cal.LabelLog, FixedText(m_Settings.LabelLog));
        cal.LabelType = 1;
        cal.PctFullScale = float(r);
        cal.CalRatio = float(double(m_Settings.EqualsValue) / r);
        cal.ConversionType = 0;
        cal.IntegrationType = 0;
        cal.CalCreateMode = 0;
        cal.CalVersion = kCalibrationVersion;
        break;
    }
    default:
        m_Scale = 1.0;
        m_Offset = byteOffset;
        break;
    }
    if (calibration) {
        // Both channels are overwritten whatever the scaling option, but the text is cleared only
        // when a calibration was made.
        calibration->Left = cal;
        calibration->Right = cal;
        if (cal.IsEnabled) std::memset(calibration->Text, 0, sizeof calibration->Text);
    }
}

// Continues from the current file position, so repeated calls convert a long file piece by piece.
// A result below the frames asked for means that the buffer was smaller, the source ended or a
// value could not be read.
uint32_t SampleFileImport::ConvertFrames(TWaveData& buffer, uint32_t maxFrames) {
    if (!m_File || !buffer.m_pData) return 0;
    const unsigned channels = m_Format.NumChannels;
    const unsigned bytes = m_Format.BytesPerSample;
    const bool pairs = IsTextDataType(m_Settings.DataType) && channels == 2;
    const double zero = m_Format.ZeroLevel;
    const double maxSample = m_Format.MaxSample;
    const double minSample = m_Format.MinSample;
    // Keeps the writes inside the buffer. Their positions are computed from m_Format, so the
    // buffer must be laid out in that format.
    maxFrames = std::min(maxFrames, buffer.m_FrameCapacity);
    auto store = [&](uint32_t frame, unsigned c, double value) {
        // The fraction is cut toward zero and the value is held to the sample range before it is
        // encoded. With scale 16383.75, offset 1 and zero level 0, a value of 2 gives 16383.
        const double sample = std::clamp(std::trunc((value - m_Offset) * m_Scale + zero), minSample, maxSample);
        EncodeSampleClipped(buffer.m_pData + (size_t(frame) * channels + c) * bytes, m_Format, sample);
    };
    if (!IsTextDataType(m_Settings.DataType)) {
        m_Values.resize(size_t(maxFrames) * channels);
        // Values are interleaved by channel; a last frame lacking a channel is dropped by the
        // division.
        const uint32_t frames = uint32_t(ReadBinaryValues(m_Values.data(), m_Values.size()) / channels);
        for (uint32_t f = 0; f < frames; ++f)
            for (unsigned c = 0; c < channels; ++c) store(f, c, m_Values[size_t(f) * channels + c]);
        return frames;
    }
    uint32_t frame = 0;
    for (; frame < maxFrames; ++frame) {
        double values[2] = {};
        if (pairs) {
            if (!ReadValues(values)) break;
        } else {
            bool read = true;
            for (unsigned c = 0; c < channels && read; ++c) read = ReadValues(&values[c]);
            // A frame is stored only once all its channels are read, so a partial one is neither
            // written nor counted.
            if (!read) break;
        }
        for (unsigned c = 0; c < channels; ++c) store(frame, c, values[c]);
    }
    return frame;
}
