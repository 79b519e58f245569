#pragma once
// TOverlayData: a reference curve drawn over a spectrum: a table of (frequency, level) points
// with an interpolating spline, a dB offset added to every level looked up, a name and a total
// power. It comes from an overlay text file (.ovl; microphone-compensation files share the
// format, analysis/OverlayTextLine.h), from a spectrum's live or peak-hold trace, or as the
// average or difference of other overlays. An octave band is held as three points (just below,
// at and just above its centre) so that the spline draws it with a flat top.
//
// An overlay that could not be built has its error flag set: it draws nothing and every level
// looked up is 0; callers test the flag and treat the overlay as absent. Only an out-of-order
// file of fewer than 100 points and a failed allocation show a message box.
//
// The table of a spectrum's trace is refilled in place when the new trace has as many points
// as the last one, so that a live redraw that remakes its overlays allocates nothing. Each
// overlay remembers where its last range lookup ended, so that a left-to-right sweep over the
// screen columns stays linear in the number of points. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plots/SpectrumPlotSettings.h"
#include "wavedata/TCubicSpline.h"

class TSpectralData;

class TOverlayData {
public:
    static constexpr int kNameChars = 24;  // 23 characters and a terminator
    static constexpr float kUnknownPower = -999.0f;
    static constexpr uint32_t kMaxFilePoints = 0x80000;  // a table read from a file holds no more
    static constexpr int kCompositeSources = 12;         // the overlays a composite is made from

    TOverlayData() = default;
    // From an overlay file, with `offset` dB added to every level. Scale kind 2 (octave) reads
    // the file's points as band levels. An empty path gives an empty overlay without error.
    // With `nameOnly` only the name is read; otherwise the curve, interpolated by straight
    // lines when `splineOff` is set or the file says so. A file that cannot be read, holds
    // fewer than 3 points or is out of order sets the error flag. A name without a folder is
    // looked up in the overlay folder (SetOverlayFolder).
    TOverlayData(float offset, const std::string& path, int scaleKind, bool nameOnly, bool splineOff);
    ~TOverlayData();
    TOverlayData(const TOverlayData&) = delete;
    TOverlayData& operator=(const TOverlayData&) = delete;

    // The folder in which overlay files named without one are found; the frame sets it from
    // its data folders. Process-wide.
    static void SetOverlayFolder(const std::string& folder);
    static const std::string& GetOverlayFolder();

    // Reads an overlay file's points into `table` (grown as read, up to kMaxFilePoints points;
    // three a band with the band flag), its name into `name` (kNameChars) and its spline-off and
    // total-power lines into the overlay. False, with the error flag set, when the file cannot
    // be opened, holds fewer than 3 points, or is out of order before its 100th point (told to
    // the user); a disorder further on only ends the table there.
    bool ReadFile(const std::string& path, std::vector<SplinePoint>& table, uint32_t& count, char* name);
    // Writes the overlay as an overlay text file named `name` (cut to 23 characters, which
    // becomes the overlay's name): the name, spline-off and total-power lines, then one
    // "frequency<TAB>level" line a point; band data one line a band at its centre with the level
    // there (offset included), other data their stored levels. The new file replaces the old
    // one only once it is complete; with `keepSameFile` a file that holds these very lines
    // already is left alone. False without a table or when the file cannot be written.
    bool WriteFile(const std::string& path, const std::string& name, bool keepSameFile = false);

    // The curve of the spectrum's bins from its first to its last analysed bin (three points a
    // band on an octave scale): the live values, or with `peakHold` the held ones (-999 where
    // the spectrum keeps none), with the matching total power; a cubic spline over them.
    // Without a spectrum the overlay is left empty.
    void FromSpectrum(float offset, const TSpectralData* spectrum, bool peakHold);
    // The average or difference (settings.CompositeType 0 or 1) of the loaded overlays among
    // `overlays` (kCompositeSources of them, null where a slot is not loaded), at the spectrum's
    // frequencies. The error flag when the settings name too few overlays, equal or missing
    // ones, or an average none of whose overlays is loaded; left empty without a spectrum.
    void MakeComposite(const TSpectralData* spectrum, TOverlayData* const* overlays, CompositeOverlaySettings settings);

    // The level at f: the first point's below the table, the last point's above it, the
    // spline's inside; plus the offset. 0 with the error flag or without a table.
    float LevelAt(float f) const;
    // The level a screen column covering f1 … f2 shows: the largest level of the points strictly
    // between them, or the spline's at f2 when none lies there; the end levels at or beyond the
    // table's ends; plus the offset. 0 with the error flag or without a table.
    float GetLevelInRange(float f1, float f2);

    bool HasCurve() const { return !m_bError && m_PointCount > 0 && m_pSpline; }
    std::string Name() const;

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
    void ReadName(const std::string& path);
    // The spectrum's frequencies from its first to its last analysed bin (three a band), every
    // level 0; false (error flag set, told to the user) when the table cannot be had.
    bool TakeSpectrumFrequencies(const TSpectralData& spectrum);
    void SetName(const std::string& name);
    void BuildSpline(unsigned char mode);

    // Where the last range lookup ended: the point before the first one it found inside.
    uint32_t m_SearchPosition = 0;
    std::vector<float> m_SplineScratch;  // for refilling the spline without allocating
};
