#include "plots/TOverlayData.h"

#include <algorithm>

#include "analysis/TSpectralData.h"

namespace {

// The three points that hold an octave band's level as a flat top.
constexpr float kBandBelow = 0.99999f;
constexpr float kBandAbove = 1.00001f;

}  // namespace

TOverlayData::~TOverlayData() = default;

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
    m_bBand = spectrum->IsOctaveMode() ? 1 : 0;
    const unsigned first = spectrum->GetFirstBin();
    const unsigned last = spectrum->GetLastBin();
    const unsigned bins = last >= first ? last - first + 1 : 0;
    const unsigned count = m_bBand ? 3 * bins : bins;
    // A table of another length is made anew, with its spline; the same length is refilled.
    const bool rebuild = !m_pSpline || count != m_PointCount;
    if (rebuild) {
        m_pSpline.reset();
        m_Points.assign(count, SplinePoint{0.0f, 0.0f});
        m_SplineScratch.assign(count > 0 ? count - 1 : 0, 0.0f);
    }
    m_PointCount = count;
    SplinePoint* p = m_Points.data();
    for (unsigned k = first; k <= last && bins > 0; ++k) {
        const float f = spectrum->BinToFrequency(k);
        const float level = peakHold ? spectrum->GetPeakHoldValue(k) : spectrum->GetValue(k, false);
        if (m_bBand) {
            *p++ = {f * kBandBelow, level};
            *p++ = {f, level};
            *p++ = {f * kBandAbove, level};
        } else {
            *p++ = {f, level};
        }
    }
    m_TotalPower = peakHold ? spectrum->m_HeldTotalPower : spectrum->m_TotalPower;
    if (rebuild) m_pSpline = std::make_unique<TCubicSpline>(m_Points.data(), count, TCubicSpline::kCubic);
    else if (count > 2) m_pSpline->ComputeSecondDerivatives(m_SplineScratch.data());
}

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
