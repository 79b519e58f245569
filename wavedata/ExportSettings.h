#pragma once
// The options of File › Export: the channel, the decimation ratio (no control changes it, so it
// stays 1) and the data format (a SampleFileDataType). One record lives in the frame for the
// program run; it is not saved to any file. A plain value record.
#include <cstdint>

struct ExportSettings {
    uint16_t Channel = 0;  // 0 left, 1 right
    uint16_t DecimationRatio = 1;
    uint16_t DataFormat = 0;  // a SampleFileDataType code
};
