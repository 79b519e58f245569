#pragma once
// TOverlayData: a reference curve drawn over a spectrum: a table of (frequency, level) points
// with an interpolating spline, a dB offset added to every level looked up, a name and a total
// power. The spectrum view builds one from a spectrum's live or peak-hold trace; an octave
// band is held as three points (just below, at and just above its centre) so that the spline
// draws it with a flat top.
//
// The table is refilled in place when a new trace has as many points as the last one, so that
// a live redraw that remakes its overlays allocates nothing. Each overlay remembers where its
// last range lookup ended, so that a left-to-right sweep over the screen columns stays linear
// in the number of points. GUI thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "wavedata/TCubicSpline.h"

class TSpectralData;

class TOverlayData {
public:
    static constexpr int kNameChars = 24;
    static constexpr float kUnknownPower = -999.0f;

    TOverlayData() = default;
    ~TOverlayData();
    TOverlayData(const TOverlayData&) = delete;
    TOverlayData& operator=(const TOverlayData&) = delete;

    // The curve of the spectrum's bins from its first to its last analysed bin (three points a
    // band on an octave scale): the live values, or with `peakHold` the held ones (-999 where
    // the spectrum keeps none), with the matching total power; a cubic spline over them.
    // Without a spectrum the overlay is left empty.
    void FromSpectrum(float offset, const TSpectralData* spectrum, bool peakHold);

    // The level at f: the first point's below the table, the last point's above it, the
    // spline's inside; plus the offset. 0 with the error flag or without a table.
    float LevelAt(float f) const;
    // The level a screen column covering f1 … f2 shows: the largest level of the points strictly
    // between them, or the spline's at f2 when none lies there; the end levels at or beyond the
    // table's ends; plus the offset. 0 with the error flag or without a table.
    float GetLevelInRange(float f1, float f2);

    bool HasCurve() const { return !m_bError && m_PointCount > 0 && m_pSpline; }

    // Fields, in the order of the data model.
    uint8_t m_bError = 0;
    uint8_t m_bBand = 0;
    uint32_t m_PointCount = 0;
    std::vector<SplinePoint> m_Points;  // m_PointCount points; the spline reads them
    std::unique_ptr<TCubicSpline> m_pSpline;
    char m_Name[kNameChars] = {};
    float m_Offset = 0.0f;
    float m_TotalPower = kUnknownPower;
    uint8_t m_bSplineOff = 0;

private:
    // Where the last range lookup ended: the point before the first one it found inside.
    uint32_t m_SearchPosition = 0;
    std::vector<float> m_SplineScratch;  // for refilling the spline without allocating
};
