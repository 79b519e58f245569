// Microphone-compensation (.mic) files: frequency and dB level lines, interpolated onto the bins.
// The FIR filter design reads its response files through the same reader.
#include <cstdio>
#include <string>

#include "analysis/OverlayTextLine.h"
#include "analysis/SpectralArrays.h"
#include "analysis/TSpectralData.h"
#include "platform/core/BoundedLineReader.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr unsigned kMaxTablePairs = 524288;

std::string Format(const char* pattern, const std::string& argument) {
    std::string text(std::string(pattern).size() + argument.size() + 1, '\0');
    int length = std::snprintf(text.data(), text.size(), pattern, argument.c_str());
    text.resize(length > 0 ? size_t(length) : 0);
    return text;
}

}  // namespace

bool TSpectralData::ReadCompensationTable(const char* name, float* out) {
    const std::string given = name ? name : "";
    const std::string path = ResolveDataFileName(given, GetMicCompensationFolder());
    // A FIFO or a device is no file: it is refused at once instead of waited on or read forever.
    platform::BoundedLineReader file(kOverlayReadChars);
    if (!file.Open(path)) {
        platform::ShowErrorMessage(Format("Failure opening mic compensation file: %s", path));
        return false;
    }
    float* pairs = nullptr;
    if (!AllocateArray(pairs, 2 * size_t(kMaxTablePairs))) {
        platform::ShowErrorMessage("SpectralData - Insufficient memory available for compensation data table");
        return false;
    }
    bool splineOff = false;
    unsigned count = 0;
    std::string line;
    // A long line counts by its start only, so a long comment stays one comment; name and
    // total-power lines are comments here.
    while (count < kMaxTablePairs && ReadOverlayLine(file, line)) {
        const OverlayTextLine classified = ClassifyOverlayLine(line);
        if (classified.kind == OverlayTextLine::Kind::SplineOff) {
            splineOff = true;
            continue;
        }
        if (classified.kind == OverlayTextLine::Kind::Other) break;
        if (classified.kind != OverlayTextLine::Kind::Point) continue;
        const float level = classified.level;
        pairs[2 * count] = classified.frequency;
        pairs[2 * count + 1] = level < -240.0f ? -240.0f : (level > 240.0f ? 240.0f : level);
        ++count;
    }
    bool ok = true;
    if (count <= 2) {
        platform::ShowErrorMessage(Format("INSUFFICIENT_TABLE_ENTRIES: %s", given));
        ok = false;
    } else {
        for (unsigned i = 0; i < count && ok; ++i) {
            if (pairs[2 * i] < 0.0f || (i > 0 && pairs[2 * i] < pairs[2 * (i - 1)])) {
                platform::ShowErrorMessage(Format("TABLE_NOT_ASCENDING: %s", given));
                ok = false;
            }
        }
    }
    if (ok) InterpolateTable(pairs, count, out, splineOff);
    FreeArray(pairs);
    return ok;
}

void TSpectralData::LoadMicCompensation(const char* name, bool enable) {
    FreeArray(m_pMicComp);
    if (enable && name && *name && m_NumBins > 0) {
        if (!AllocateArray(m_pMicComp, m_NumBins)) {
            ReportWorkingMemoryFailure();
            return;
        }
        if (ReadCompensationTable(name, m_pMicComp)) {
            for (unsigned k = 0; k < m_NumBins; ++k) {
                float factor = DbToAmplitudeRatio(m_pMicComp[k]);
                m_pMicComp[k] = factor == 0.0f ? 1.0f : factor;
            }
        } else {
            FreeArray(m_pMicComp);
        }
    }
    ComputeBinFactors();
}
