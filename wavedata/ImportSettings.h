#pragma once
// The options of File › Import: what the source file holds (data type, header, channels), what
// the new wave is (rate, precision) and how values are scaled into it. One record lives in the
// frame for the program run; it is not saved to any file. A plain value record.
#include <cstdint>

// The six sample-file data types, shared by the import and the export. The list texts are
// also the dialogs' combo texts, in code order.
enum SampleFileDataType : uint16_t {
    kSampleAsciiInteger = 0,  // decimal integers, one frame per line
    kSampleAsciiFloat = 1,    // decimal numbers, one frame per line
    kSampleBinary8 = 2,       // unsigned bytes
    kSampleBinary16 = 3,      // signed 16-bit little-endian integers
    kSampleBinary32 = 4,      // signed 32-bit little-endian integers
    kSampleBinaryFloat = 5,   // 32-bit IEEE little-endian floats
};
inline constexpr int kSampleDataTypeCount = 6;
inline constexpr const char* kSampleDataTypeNames[kSampleDataTypeCount] = {
    "ASCII - integer", "ASCII - floating point", "Binary - 8 bit",
    "Binary - 16 bit", "Binary - 32 bit",        "Binary - floating point"};
inline constexpr bool IsTextDataType(unsigned type) { return type == kSampleAsciiInteger || type == kSampleAsciiFloat; }

enum ImportScaling : uint16_t {
    kImportTruncate = 0,       // values taken as they are
    kImportAutoRescale = 1,    // the values' range stretched over the precision's range
    kImportDefinedValues = 2,  // a data value equals so much of a unit: the wave is calibrated
};

struct ImportSettings {
    uint16_t DataType = kSampleAsciiInteger;
    int32_t SamplingRate = 48000;
    uint16_t BytesPerSample = 2;  // 1 to 4
    uint16_t NumChannels = 1;     // 1 or 2; also the values per frame in the source
    uint8_t HeaderPresent = 0;
    int32_t HeaderSize = 1;  // lines (text sources) or bytes (binary sources)
    uint16_t ScalingOption = kImportAutoRescale;
    float DataValue = 1.0f;    // "A data value of"
    float EqualsValue = 1.0f;  // "equals" this much of the unit
    uint16_t UnitCode = 0;     // a RefUnits code
    char LabelLinear[60] = "Volts";
    char LabelLog[60] = "dBV";
};
