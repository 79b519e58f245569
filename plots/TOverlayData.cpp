#include "plots/TOverlayData.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

#include "analysis/OverlayTextLine.h"
#include "analysis/TSpectralData.h"
#include "platform/core/BoundedLineReader.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/SharedUtilities.h"

namespace {

// The three points that hold an octave band's level as a flat top.
constexpr float kBandBelow = 0.99999f;
constexpr float kBandAbove = 1.00001f;
// Below this many points a disorder refuses the file; from it on the table ends there.
constexpr std::size_t kOrderTolerantPoints = 100;
constexpr float kDifferenceLimit = 200.0f;

const char kTableMemoryMessage[] = "TOverlayData - Insufficient memory to create table";
const char kSpectrumMemoryMessage[] = "TOverlayData - insufficient memory to allocate internal table";
const char kOrderMessage[] = "Overlay data error - values must be in ascending order by frequency!";

std::string& OverlayFolder() {
    static std::string folder;
    return folder;
}

// The amplitude mean of dB values as dB, in double so that unknown (-999 dB) terms stay tiny
// instead of vanishing; 0 when the mean is not above 0.
float AmplitudeMeanDb(double amplitudeSum, int n) {
    const double mean = amplitudeSum / n;
    return mean > 0.0 ? float(20.0 * std::log10(mean)) : 0.0f;
}
double DbToAmplitude(float db) { return std::pow(10.0, double(db) / 20.0); }

// Whether the regular file `path` holds exactly `text`; what is read stops one byte past it.
bool HoldsText(const std::string& path, const std::string& text) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    std::string held(text.size() + 1, '\0');
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    return got == text.size() && held.compare(0, got, text) == 0;
}

}  // namespace

TOverlayData::TOverlayData(float offset, const std::string& path, int scaleKind, bool nameOnly, bool splineOff) {
    m_Offset = offset;
    m_bBand = scaleKind == kFreqScaleOctave ? 1 : 0;
    m_bSplineOff = splineOff ? 1 : 0;
    if (path.empty()) return;
    const std::string resolved = ResolveDataFileName(path, GetOverlayFolder());
    if (nameOnly) {
        ReadName(resolved);
        return;
    }
    if (!ReadFile(resolved, m_Points, m_PointCount, m_Name)) {
        // No table is kept for a file that could not be read.
        std::vector<SplinePoint>().swap(m_Points);
        m_PointCount = 0;
        return;
    }
    m_Points.shrink_to_fit();
    BuildSpline(m_bSplineOff ? TCubicSpline::kStraightLines : TCubicSpline::kCubic);
}

TOverlayData::~TOverlayData() = default;

void TOverlayData::SetOverlayFolder(const std::string& folder) { OverlayFolder() = folder; }
const std::string& TOverlayData::GetOverlayFolder() { return OverlayFolder(); }

std::string TOverlayData::Name() const { return std::string(m_Name, strnlen(m_Name, sizeof m_Name)); }

void TOverlayData::SetName(const std::string& name) {
    // A name is one line of the file: what a reader would keep of it.
    std::string kept = name.substr(0, std::min(name.find_first_of("\r\t\n"), name.size()));
    kept.resize(std::min(kept.size(), std::size_t(kNameChars - 1)));
    std::memset(m_Name, 0, sizeof m_Name);
    std::memcpy(m_Name, kept.data(), kept.size());
}

void TOverlayData::BuildSpline(unsigned char mode) {
    m_pSpline = std::make_unique<TCubicSpline>(m_Points.data(), m_PointCount, mode);
}

// ---- reading

void TOverlayData::ReadName(const std::string& path) {
    // A FIFO or a device is no file: it is refused at once instead of waited on or read forever.
    platform::BoundedLineReader file(kOverlayReadChars);
    if (!file.Open(path)) {
        m_bError = 1;
        return;
    }
    std::string line;
    while (ReadOverlayLine(file, line) && !line.empty() && line[0] == ';') {
        if (StartsWithNoCase(line, ";SPLINE") || StartsWithNoCase(line, ";TOTAL PWR")) continue;
        SetName(ClassifyOverlayLine(line).name);
    }
}

bool TOverlayData::ReadFile(const std::string& path, std::vector<SplinePoint>& table, uint32_t& count, char* name) {
    count = 0;
    table.clear();
    platform::BoundedLineReader file(kOverlayReadChars);
    if (!file.Open(path)) {
        m_bError = 1;
        return false;
    }
    const std::size_t perPoint = m_bBand ? 3 : 1;
    std::string line;
    try {
        while (ReadOverlayLine(file, line)) {
            const OverlayTextLine classified = ClassifyOverlayLine(line);
            if (classified.kind == OverlayTextLine::Kind::Other) break;
            switch (classified.kind) {
            case OverlayTextLine::Kind::SplineOff: m_bSplineOff = 1; continue;
            case OverlayTextLine::Kind::TotalPower:
                if (classified.totalPower) m_TotalPower = *classified.totalPower;
                continue;
            case OverlayTextLine::Kind::Name:
                if (name) {
                    std::memset(name, 0, kNameChars);
                    std::memcpy(name, classified.name.data(),
                                std::min(classified.name.size(), std::size_t(kNameChars - 1)));
                }
                continue;
            default: break;
            }
            if (table.size() + perPoint > kMaxFilePoints) break;
            const float f = classified.frequency;
            const float level = classified.level;
            if (m_bBand) {
                table.push_back({f * kBandBelow, level});
                table.push_back({f, level});
                table.push_back({f * kBandAbove, level});
            } else {
                table.push_back({f, level});
            }
        }
    } catch (const std::bad_alloc&) {
        std::vector<SplinePoint>().swap(table);
        platform::ShowErrorMessage(kTableMemoryMessage);
        m_bError = 1;
        return false;
    }
    const std::size_t read = table.size();
    if (read < 3) {
        m_bError = 1;
        return false;
    }
    std::size_t disorder = read;
    for (std::size_t i = 0; i < read; ++i) {
        if (table[i].x < 0.0f || (i > 0 && table[i].x < table[i - 1].x)) {
            disorder = i;
            break;
        }
    }
    if (disorder < read) {
        if (read < kOrderTolerantPoints) {
            platform::ShowErrorMessage(kOrderMessage);
            m_bError = 1;
            return false;
        }
        table.resize(disorder);
        // What is left before an early disorder is too short for a curve, like a short file.
        if (disorder < 3) {
            m_bError = 1;
            return false;
        }
    }
    count = uint32_t(table.size());
    return true;
}

// ---- writing

bool TOverlayData::WriteFile(const std::string& path, const std::string& name, bool keepSameFile) {
    if (m_PointCount == 0 || m_Points.size() < m_PointCount) return false;
    SetName(name);
    std::string text = ";" + Name() + "\n";
    if (m_bSplineOff) text += ";SPLINE OFF\n";
    text += ";TOTAL PWR " + FormatConfigReal(m_TotalPower) + "\n";
    auto point = [&text](float f, float level) {
        text += FormatOverlayNumber(f);
        text += '\t';
        text += FormatOverlayNumber(level);
        text += '\n';
    };
    if (m_bBand) {
        // The middle point of each band's three, at the level looked up there (offset included).
        for (uint32_t i = 1; i < m_PointCount; i += 3) point(m_Points[i].x, LevelAt(m_Points[i].x));
    } else {
        for (uint32_t i = 0; i < m_PointCount; ++i) point(m_Points[i].x, m_Points[i].y);
    }
    if (keepSameFile && HoldsText(path, text)) return true;
    return platform::ReplaceFileSafely(path, [&text](const std::string& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        return bool(out);
    });
}

// ---- from a spectrum and from other overlays

bool TOverlayData::TakeSpectrumFrequencies(const TSpectralData& spectrum) {
    m_bBand = spectrum.IsOctaveMode() ? 1 : 0;
    const unsigned first = spectrum.GetFirstBin();
    const unsigned last = spectrum.GetLastBin();
    const unsigned bins = last >= first ? last - first + 1 : 0;
    const unsigned count = m_bBand ? 3 * bins : bins;
    // A table of another length is made anew, with its spline; the same length is refilled
    // when its spline can be (a cubic one with its scratch table, as this function makes).
    const bool refillable = m_pSpline && count == m_PointCount && m_pSpline->m_Mode == TCubicSpline::kCubic &&
                            m_SplineScratch.size() + 1 >= count;
    if (!refillable) {
        m_pSpline.reset();
        try {
            m_Points.assign(count, SplinePoint{0.0f, 0.0f});
            m_SplineScratch.assign(count > 0 ? count - 1 : 0, 0.0f);
        } catch (const std::bad_alloc&) {
            std::vector<SplinePoint>().swap(m_Points);
            m_PointCount = 0;
            platform::ShowErrorMessage(kSpectrumMemoryMessage);
            m_bError = 1;
            return false;
        }
    }
    m_PointCount = count;
    SplinePoint* p = m_Points.data();
    for (unsigned k = first; k <= last && bins > 0; ++k) {
        const float f = spectrum.BinToFrequency(k);
        if (m_bBand) {
            *p++ = {f * kBandBelow, 0.0f};
            *p++ = {f, 0.0f};
            *p++ = {f * kBandAbove, 0.0f};
        } else {
            *p++ = {f, 0.0f};
        }
    }
    return true;
}

void TOverlayData::FromSpectrum(float offset, const TSpectralData* spectrum, bool peakHold) {
    m_Offset = offset;
    m_TotalPower = kUnknownPower;
    m_bSplineOff = 0;
    m_bError = 0;
    m_SearchPosition = 0;
    if (!spectrum) {
        m_PointCount = 0;
        m_pSpline.reset();
        return;
    }
    const bool refill = m_pSpline != nullptr;
    if (!TakeSpectrumFrequencies(*spectrum)) return;
    // The spectrum's getters give coherence results as ratios already.
    const unsigned first = spectrum->GetFirstBin();
    const unsigned perBin = m_bBand ? 3 : 1;
    for (uint32_t i = 0; i < m_PointCount; ++i) {
        const unsigned k = first + i / perBin;
        m_Points[i].y = peakHold ? spectrum->GetPeakHoldValue(k) : spectrum->GetValue(k, false);
    }
    m_TotalPower = peakHold ? spectrum->m_HeldTotalPower : spectrum->m_TotalPower;
    if (refill && m_pSpline) {
        if (m_PointCount > 2) m_pSpline->ComputeSecondDerivatives(m_SplineScratch.data());
    } else {
        BuildSpline(TCubicSpline::kCubic);
    }
}

void TOverlayData::MakeComposite(const TSpectralData* spectrum, TOverlayData* const* overlays,
                                 CompositeOverlaySettings settings) {
    m_bError = 0;
    m_PointCount = 0;
    m_pSpline.reset();
    std::vector<SplinePoint>().swap(m_Points);
    m_Offset = 0.0f;
    m_TotalPower = kUnknownPower;
    m_bSplineOff = 0;
    m_SearchPosition = 0;
    if (!spectrum) return;
    const TOverlayData* first = nullptr;
    const TOverlayData* second = nullptr;
    int included = 0;
    if (settings.CompositeType == 1) {
        const int a = settings.FirstIndex;
        const int b = settings.SecondIndex;
        const bool valid = a >= 0 && a < kCompositeSources && b >= 0 && b < kCompositeSources && a != b;
        if (valid) {
            first = overlays[a];
            second = overlays[b];
        }
        if (!first || !second) {
            m_bError = 1;
            return;
        }
    } else {
        int loaded = 0;
        for (int n = 0; n < kCompositeSources; ++n) {
            included += settings.Include[n] ? 1 : 0;
            loaded += settings.Include[n] && overlays[n] ? 1 : 0;
        }
        // With none of the included overlays loaded there is nothing to average.
        if (included < 2 || loaded == 0) {
            m_bError = 1;
            return;
        }
    }
    if (!TakeSpectrumFrequencies(*spectrum)) return;
    if (first) {
        for (uint32_t i = 0; i < m_PointCount; ++i) {
            const float f = m_Points[i].x;
            m_Points[i].y = std::clamp(first->LevelAt(f) - second->LevelAt(f), -kDifferenceLimit, kDifferenceLimit);
        }
        // A difference of totals is known only when both are.
        if (first->m_TotalPower > kUnknownPower && second->m_TotalPower > kUnknownPower)
            m_TotalPower = first->m_TotalPower - second->m_TotalPower;
    } else {
        // An included slot that is not loaded adds nothing but still counts.
        for (uint32_t i = 0; i < m_PointCount; ++i) {
            const float f = m_Points[i].x;
            double sum = 0.0;
            for (int n = 0; n < kCompositeSources; ++n)
                if (settings.Include[n] && overlays[n]) sum += DbToAmplitude(overlays[n]->LevelAt(f));
            m_Points[i].y = AmplitudeMeanDb(sum, included);
        }
        double sum = 0.0;
        for (int n = 0; n < kCompositeSources; ++n)
            if (settings.Include[n] && overlays[n]) sum += DbToAmplitude(overlays[n]->m_TotalPower);
        m_TotalPower = AmplitudeMeanDb(sum, included);
    }
    BuildSpline(TCubicSpline::kCubic);
}

// ---- looking levels up

float TOverlayData::LevelAt(float f) const {
    if (!HasCurve()) return 0.0f;
    const SplinePoint* p = m_Points.data();
    if (f <= p[0].x) return p[0].y + m_Offset;
    if (f >= p[m_PointCount - 1].x) return p[m_PointCount - 1].y + m_Offset;
    return m_pSpline->Evaluate(f) + m_Offset;
}

float TOverlayData::GetLevelInRange(float f1, float f2) {
    if (!HasCurve()) return 0.0f;
    const SplinePoint* p = m_Points.data();
    const uint32_t n = m_PointCount;
    if (f1 <= p[0].x || f2 <= p[0].x) return p[0].y + m_Offset;
    if (f1 >= p[n - 1].x || f2 >= p[n - 1].x) return p[n - 1].y + m_Offset;
    // Each overlay keeps its own position; one past f1 (another sweep, another column order)
    // would lose the points before it, so the scan then starts over.
    uint32_t i = m_SearchPosition;
    if (i >= n || p[i].x > f1) i = 0;
    bool found = false;
    float best = 0.0f;
    uint32_t firstInside = 0;
    uint32_t lastAtOrBelow = i;
    for (; i < n && p[i].x <= f2; ++i) {
        if (p[i].x <= f1) {
            lastAtOrBelow = i;
            continue;
        }
        if (p[i].x >= f2) continue;
        if (!found || p[i].y > best) best = p[i].y;
        if (!found) firstInside = i;
        found = true;
    }
    if (found) {
        m_SearchPosition = firstInside > 0 ? firstInside - 1 : 0;
        return best + m_Offset;
    }
    // Nothing inside: the next column starts from the last point at or below f1, which keeps
    // the sweep linear and finds what a scan from the first point would.
    m_SearchPosition = lastAtOrBelow;
    return m_pSpline->Evaluate(f2) + m_Offset;
}
