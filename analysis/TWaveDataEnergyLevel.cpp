// TWaveData's energy level is the one sample-buffer operation that needs the level conversions;
// it is defined here so that the sample buffer's library does not depend on this one.
#include <cmath>

#include "analysis/LevelConversions.h"
#include "wavedata/TWaveData.h"

double TWaveData::GetEnergyLevel(int channel, const CalibrationSettings* calibration) const {
    if (!m_bEnergyOn || !calibration || (channel != 0 && channel != 1) || m_Format.SamplingRate == 0) return 0.0;
    const double sum = m_EnergySum[SampleChannel(channel)];
    if (!(sum > 0.0)) return 0.0;
    return LevelToDb(*calibration, static_cast<float>(std::sqrt(sum / m_Format.SamplingRate)));
}
