#pragma once
// The conversion of a sample file into wave frames for File › Import: the source read twice,
// once to count its frames and find the range of its values (the examination), then frame by
// frame into a buffer of the destination's format. Text sources hold one frame per line (two
// channels as "a,b"); lines end with LF or CR LF, numbers are read in the C locale whatever the
// process's locale is, and a mono floating-point line may use a decimal comma. Binary sources
// hold little-endian values, two channels interleaved. NaN and infinite values read as 0.
//
// Reading stops at the first value that cannot be read; a text value whose read reaches the end
// of the file (a last line without its line feed) does not count. Pure code; one thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wavedata/CalibrationBlock.h"
#include "wavedata/ImportSettings.h"
#include "wavedata/TWaveFormat.h"

class TWaveData;

class SampleFileImport {
public:
    explicit SampleFileImport(const ImportSettings& settings);
    ~SampleFileImport();
    SampleFileImport(const SampleFileImport&) = delete;
    SampleFileImport& operator=(const SampleFileImport&) = delete;

    // The new wave's format: the record's rate, channels and bytes per sample, integer samples.
    const TWaveFormat& Format() const { return m_Format; }

    // Opens the source for reading; false when it cannot be opened or is not a regular file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    // Back to the start of the file.
    void Rewind();
    // With a header to skip (flag set, size above 0): past that many line feeds of a text source
    // (or to its end), to that byte offset of a binary one.
    void SkipHeader();
    // Reads to the end from where the source stands: the frame count and the range of the values.
    // Without any value the range is −1 … 1.
    void Examine();
    // The scale and offset of the scaling option; for defined values also both channels'
    // calibration in `calibration` (else both disabled). The block's text stays as it is.
    void ComputeScaling(CalibrationBlock* calibration);

    // Converts up to `maxFrames` frames from where the source stands into frames 0 … of
    // `buffer` (the destination's format): (v − offset) × scale + ZeroLevel, truncated toward
    // zero and held to MinSample … MaxSample. Returns the frames converted; fewer than asked
    // when the source ended or held a value that could not be read.
    uint32_t ConvertFrames(TWaveData& buffer, uint32_t maxFrames);

    uint32_t TotalFrames() const { return m_TotalFrames; }
    double Smallest() const { return m_Smallest; }
    double Largest() const { return m_Largest; }
    double Scale() const { return m_Scale; }
    double Offset() const { return m_Offset; }

private:
    struct FileCursor;
    int Get();   // the next byte, or EOF
    int Peek();  // the next byte without taking it, or EOF
    // One source value (a frame's pair for two-channel text). False when it could not be read or
    // (text) its read reached the end of the file.
    bool ReadValues(double* values);
    bool ReadTextLine(std::string* line);
    bool ScanInteger(double* value);
    bool ScanReal(double* value);
    // Up to `count` binary values; fewer at the end of the file.
    size_t ReadBinaryValues(double* values, size_t count);
    void SkipBlanks();

    ImportSettings m_Settings;
    TWaveFormat m_Format;
    TWaveFormat m_ValueForm;  // how one binary value is stored
    std::FILE* m_File = nullptr;
    bool m_bAtEnd = false;  // a read reached the end of the file
    uint32_t m_TotalFrames = 0;
    double m_Smallest = 1e13;
    double m_Largest = -1e13;
    double m_Scale = 1.0;
    double m_Offset = 0.0;
    std::vector<uint8_t> m_Bytes;  // binary values as read
    std::vector<double> m_Values;  // and decoded
};
