#pragma once
// The search of a stretch of one channel for impulse events for the peak export: a sample whose
// magnitude exceeds the threshold opens an event, which stays open for the hold-off time and
// keeps its largest sample; when it closes, the search goes on one hold-off after that peak.
// Also the rms of the window around a peak and the export's texts. Pure code; the caller reads
// the wave in chunks and writes the file.
#include <cstdint>
#include <string>
#include <vector>

#include "wavedata/CalibrationSettings.h"

struct PeakEvent {
    uint32_t frame = 0;  // q: the peak's frame
    float peak = 0.0f;   // m: its magnitude in the channel's unit
};

class PeakEventScan {
public:
    // Frames [start, end); an event closes at most `holdOff` frames (at least 1) after it opened.
    PeakEventScan(uint32_t start, uint32_t end, float threshold, uint32_t holdOff);

    // The next chunk's first frame: the search goes on from there.
    uint32_t Position() const { return m_Position; }
    bool Done() const { return m_Position > m_End; }
    // One chunk of `count` magnitudes, value j belonging to frame Position() + j (frames past the
    // stretch read as silence). Closed events are appended to `events`. The position moves to the
    // frame the search goes on at after the chunk.
    void ScanChunk(const float* magnitudes, uint32_t count, std::vector<PeakEvent>& events);

private:
    uint32_t m_Position;
    uint32_t m_End;
    float m_Threshold;
    uint32_t m_HoldOff;
    bool m_Open = false;
    float m_Max = 0.0f;
    uint32_t m_PeakFrame = 0;
    uint32_t m_CloseFrame = 0;
};

// The rms of the samples around a peak of magnitude m: from the first sample whose magnitude
// exceeds a tenth of m up to the last one (at most holdOff samples further), inclusive; `count`
// receives how many samples that is (0, and an rms of 0, when none exceeds it).
float PeakWindowRms(const float* values, uint32_t n, float m, uint32_t holdOff, uint32_t* count);

// The unit texts of the export's columns: linear and dB by RefUnits, "%Full Scale"/"dBFS" without
// calibration or for a code without a row.
struct PeakExportUnits {
    std::string linear;
    std::string db;
};
PeakExportUnits PeakValueUnits(const CalibrationSettings& cal);

// The captions of the threshold dialog's linear (2303) and dB (2304) edits.
PeakExportUnits PeakThresholdCaptions(const CalibrationSettings& cal);

// The file's six header lines.
std::string PeakExportHeader(const std::string& waveName, const CalibrationSettings& cal, float threshold,
                             float holdOffMs);
// One event's line: time of day, peak, peak dB, rms, rms dB and the exposure level.
std::string PeakExportLine(double seconds, float peak, float rms, uint32_t rmsCount, uint32_t rate,
                           const CalibrationSettings& cal);
