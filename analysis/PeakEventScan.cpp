/*
 * Finds impulse events in magnitudes handed over chunk by chunk and turns them into the text of an
 * export. PeakEventScan keeps its position and the open event between ScanChunk calls, so chunks
 * must follow in order, each starting at Position(). For an event found, PeakWindowRms gives the
 * rms and sample count that PeakExportLine needs, and the header, lines and captions take their
 * units from the same calibration settings.
 */
#include "analysis/PeakEventScan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/LevelConversions.h"
#include "wavedata/SharedUtilities.h"

// The hold-off is raised to at least 1 because with 0 the search would resume on the peak's own
// frame, open the same event again and never advance.
PeakEventScan::PeakEventScan(uint32_t start, uint32_t end, float threshold, uint32_t holdOff)
    : m_Position(start), m_End(end), m_Threshold(threshold), m_HoldOff(std::max(holdOff, 1u)) {}

// An event still open when the chunk ends is not lost: its maximum, peak frame and close frame
// stay in the members, and it is appended by the later chunk that reaches the close frame.
void PeakEventScan::ScanChunk(const float* magnitudes, uint32_t count, std::vector<PeakEvent>& events) {
    // Frames are counted in 64 bits so that sums near the top of the 32-bit range don't wrap.
    const uint64_t chunkEnd = uint64_t(m_Position) + count;
    uint64_t frame = m_Position;
    while (frame < chunkEnd) {
        const float v = magnitudes[frame - m_Position];
        // Strictly greater, so of several equal maxima the first gives the peak frame.
        if (v > m_Threshold && v > m_Max) {
            m_Max = v;
            m_PeakFrame = uint32_t(frame);
            if (!m_Open) {
                m_Open = true;
                // The close frame is fixed at the opening; a later, larger sample moves the peak
                // but doesn't extend the event.
                m_CloseFrame = uint32_t(std::min<uint64_t>(frame + m_HoldOff, m_End));
            }
        }
        // Tested after the maximum is updated, so the sample on the close frame can still become
        // the peak.
        if (m_Open && frame >= m_CloseFrame) {
            events.push_back({m_PeakFrame, m_Max});
            m_Max = 0.0f;
            m_Open = false;
            // With a hold-off of 100, an event opened at 1000 and peaking at 1040 closes at 1100,
            // and the search goes on at 1140. The target may lie beyond this chunk; the position
            // then carries the jump over to the next call.
            frame = uint64_t(m_PeakFrame) + m_HoldOff;  // the hold-off after the peak
            continue;
        }
        ++frame;
    }
    m_Position = uint32_t(std::min<uint64_t>(frame, UINT32_MAX));
}

float PeakWindowRms(const float* values, uint32_t n, float m, uint32_t holdOff, uint32_t* count) {
    const float floor = m * 0.1f;
    int64_t first = -1, last = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (std::fabs(values[i]) > floor) {
            if (first < 0) first = i;
            last = i;
        }
    *count = 0;
    if (first < 0) return 0.0f;
    // Caps the window: with samples above the floor at 10 and 90 and a hold-off of 50, the sum
    // covers 10 to 60, which is 51 samples, quieter ones in between included.
    last = std::min<int64_t>(last, first + holdOff);
    double sum = 0.0;
    for (int64_t i = first; i <= last; ++i) sum += double(values[i]) * values[i];
    *count = uint32_t(last - first + 1);
    return sum > 0.0 ? float(std::sqrt(sum / *count)) : 0.0f;
}

PeakExportUnits PeakValueUnits(const CalibrationSettings& cal) {
    // RefUnits counts only while calibration is enabled.
    if (!cal.IsEnabled) return {"%Full Scale", "dBFS"};
    switch (cal.RefUnits) {
    case 0:
    case 5:
    case 7: return {"Volts", "dBV"};
    case 1:
    case 6: return {"Millivolts", "dBmV"};
    case 2:
    case 8: return {"Pa", "SPL dB re 20uPa"};
    case 10:
    case 11: return {"Pa", "SPL dB re 1uPa"};
    case 3: return {"G", "G(dB)"};
    case 9: return {"psi", "psi(dB)"};
    case 12: return {"N", "dB re 1uN)"};
    case 14: return {"in/sec", "in/sec(dB)"};
    case 17: return {"mm/sec", "dB re 1nm/s"};
    case 18: return {"m/s^2", "dB re 1um/s^2"};
    case 19: return {"lb-ft", "lb-ft(dB)"};
    default: return {"%Full Scale", "dBFS"};
    }
}

PeakExportUnits PeakThresholdCaptions(const CalibrationSettings& cal) {
    // The -1 matches no case, so a disabled calibration reaches the default captions. The codes
    // are grouped as in PeakValueUnits; a new code needs a row in both, or dialog and export name
    // different units.
    const int units = cal.IsEnabled ? cal.RefUnits : -1;
    switch (units) {
    case 0:
    case 5:
    case 7: return {"Threshold value in \"Volts\"", "Threshold value in \"dBV\""};
    case 1:
    case 6: return {"Threshold value in \"Millivolts\"", "Threshold value in \"dBmV\""};
    case 2:
    case 8: return {"Threshold value in \"Pascals (Pa)\"", "Threshold value in \"SPL dB re 20uPa\""};
    case 10:
    case 11: return {"Threshold value in \"Pascals (Pa)\"", "Threshold value in \"SPL dB re 1uPa\""};
    case 3: return {"Threshold value in \"Acceleration (G)\"", "Threshold value in \"Acceleration dB re 1G\""};
    case 9: return {"Threshold in \"Pressure (psi)\"", "Threshold value in \"Pressure dB re 1 psi\""};
    case 12: return {"Threshold value in \"Force (N)\"", "Threshold value in \"Force dB re 1 uN\""};
    case 14: return {"Threshold value in \"Velocity (in/sec)\"", "Threshold value in \"Velocity (dB re in/sec)\""};
    case 17: return {"Threshold value in \"Velocity (mm/sec)\"", "Threshold value in \"Velocity (dB re 1nm/sec)\""};
    case 18:
        return {"Threshold value in \"Acceleration (m/s^2)\"", "Threshold value in \"Acceleration (dB re 1um/s^2\""};
    case 19: return {"Threshold value in \"Force (lb-ft)\"", "Threshold value in \"Force dB re 1 lb-ft\""};
    default:
        return {"Enter Threshold value in \"Percent Full Scale\"",
                "Enter Threshold value in \"Relative dB Full Scale\""};
    }
}

std::string PeakExportHeader(const std::string& waveName, const CalibrationSettings& cal, float threshold,
                             float holdOffMs) {
    const PeakExportUnits u = PeakValueUnits(cal);
    // Bounded by the array size, since the name may fill it without a terminating zero.
    const std::string channel(cal.ChannelName, strnlen(cal.ChannelName, sizeof cal.ChannelName));
    char text[2048];
    // The column titles must stay in the order in which PeakExportLine prints its values.
    std::snprintf(text, sizeof text,
                  "Peak values from wave file: %s\nChannel: %s\nPeak Threshold (%s): %f\nPeak Threshold (%s): %f\n"
                  "Hold Off Time (msec): %6.2f\nTime\tPeak (%s)\tPeak (%s)\tRMS (%s)\tRMS (%s)\tSEL (dB re 1uPa^2.s)\n",
                  waveName.c_str(), channel.c_str(), u.linear.c_str(), threshold, u.db.c_str(),
                  LevelToDb(cal, threshold), holdOffMs, u.linear.c_str(), u.db.c_str(), u.linear.c_str(), u.db.c_str());
    return text;
}

std::string PeakExportLine(double seconds, float peak, float rms, uint32_t rmsCount, uint32_t rate,
                           const CalibrationSettings& cal) {
    // A rate of 0 gives a duration of 0 instead of a division by zero.
    const double duration = rate ? double(rmsCount) / rate : 0.0;
    // Scales the window's energy to one second and takes the root, since LevelToDb expects an
    // amplitude: 12000 samples at 48000 per second are 0.25 s, so an rms of 2 gives sqrt(0.25 * 4)
    // = 1.
    const float exposure = LevelToDb(cal, float(std::sqrt(duration * double(rms) * rms)));
    char text[512];
    std::snprintf(text, sizeof text, "%s\t%f\t%f\t%f\t%f\t%f\n", FormatSeconds(true, true, seconds, 0), peak,
                  LevelToDb(cal, peak), rms, LevelToDb(cal, rms), exposure);
    return text;
}
