// The reverberation-time window's picture: the strip's label and progress caption, the plot's
// background, titles and axis labels, and the three views (bars, decay, 3-D surface) or the
// message that there is nothing to show.
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Canvas.h"
#include "utilities/ReverbSettings.h"
#include "utilities/ReverbViewGeometry.h"
#include "utilities/TReverb.h"

using platform::Canvas;
using platform::PixelRect;
using platform::TextHAlign;
using platform::TextVAlign;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr const char* kNoData = "Reverberation data not available.  Press Start to begin.";
constexpr const char* kInProgress = "Reverb measurement in progress. Press <Esc> to cancel.";
constexpr const char* kHint =
    "Adjust decay cutoff point by right clicking on the trace and selecting \"Set Decay Start Time\"";

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// The format must take exactly one double; text beyond 63 characters is cut off by snprintf.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Both PaintPlot and SetProgress draw through here, so the caption lands in the same place either
// way. Its box reaches from 18 pixels above the bar's top to 2 below it: 2 to 22 for a top of 20.
void TReverb::DrawProgressCaption(Canvas& dc) {
    const PixelRect bar{364, 20, 574, 34};
    DrawCaption(dc, PixelRect{bar.left, bar.top - 16 - 2, bar.right, bar.top + 2});
}

void TReverb::PaintMessage(Canvas& dc, const char* text, bool opaque) {
    const PixelRect& p = m_PlotArea;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    // The opaque form puts white behind the text, which keeps the hint readable on top of the
    // decay trace and grid.
    dc.SetBackTransparent(!opaque);
    dc.SetBackColour(kWhite);
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    // One font height above the middle: a plot from 40 to 440 with a 14-pixel font puts the text's
    // top at 226.
    dc.TextOut((p.left + p.right) / 2, (p.top + p.bottom) / 2 - m_ReadoutFontHeight, text);
    dc.Restore();
}

// Font, colour and centred alignment are the caller's to set before the call; this picks just the
// row.
void TReverb::DrawFrequencyLabel(Canvas& dc, int x, int index, const std::string& text) {
    // Neighbouring labels alternate between two rows, the even ones higher.
    dc.TextOut(x, m_PlotArea.bottom + (index % 2 == 0 ? 2 : 16), text);
}

void TReverb::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    // The base class paints first, so what follows lies on top of its picture.
    TPlotBase::PaintPlot(dc, flag, update);
    const ReverbSettings& s = Settings();
    const PixelRect& p = m_PlotArea;
    const PixelRect client = GetClientRect();
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    // The label belongs to the offset edit and takes its place from it. It is left out while a
    // measurement runs, on paper and when the window has no controls.
    if (m_ViewMode >= 1 && m_ViewMode <= 3 && !m_bMeasuring && !m_bPrinting && m_pOffsetEdit) {
        dc.SetTextAlign(TextHAlign::Right, TextVAlign::Top);
        const QRect edit = m_pOffsetEdit->geometry();
        // The text ends 4 pixels left of the edit and is centred on its height: an edit 20 high
        // with a 14-pixel font starts it 3 pixels down.
        dc.TextOut(edit.left() - 4, edit.top() + (edit.height() - m_ReadoutFontHeight) / 2, "Start Offset:");
    }
    // SetProgress draws the caption straight into the window; drawing it here too brings it back
    // after a repaint.
    if (m_bMeasuring && !m_ProgressCaption.empty()) DrawProgressCaption(dc);
    // A printout keeps the paper's own colour behind the plot.
    if (!m_bPrinting) dc.FillRect(p, s.BackgroundColor);

    // The names are read from the first slice, so without slices the list stays empty and the
    // title code below must cope with that.
    const std::vector<std::string> bands = m_Data.m_Slices.Exists() && m_Data.m_SliceCount > 0
                                               ? reverb_view::BandNames(m_Data.m_Slices[0], m_Data.m_BandCount)
                                               : std::vector<std::string>{};
    std::string title;
    if (m_ViewMode == 1) {
        const std::vector<std::string> kinds = reverb_view::ReverbTimeKinds();
        // The clamp keeps a stored setting outside 0 to 5 from indexing past the list of kinds.
        title = kinds[size_t(std::clamp(s.DisplayedRTTime, 0, 5))] + " Reverberation Time versus Frequency";
    } else if (m_ViewMode == 2) {
        // The inner max keeps the upper bound at 0 for an empty list; std::clamp needs a low bound
        // that is not above the high one.
        const int band = std::clamp(s.DisplayedDecayBand, 0, std::max(int(bands.size()) - 1, 0));
        title = (bands.empty() ? std::string() : bands[size_t(band)]) + " Reverberation Decay Plot";
    } else if (m_ViewMode == 3) {
        title = "Reverberation 3-D Surface Plot";
    }
    if (!title.empty() && PlotTitleShown(p, update)) {
        dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
        dc.TextOut((p.left + p.right) / 2, p.top - 3 - m_ReadoutFontHeight, title);
    }
    if (m_ViewMode == 1 || m_ViewMode == 2) {
        platform::FontSpec rotated{"Arial", m_ReadoutFontHeight};
        // Escapement counts tenths of a degree, so 900 turns the text a quarter turn for the
        // vertical axis.
        rotated.escapement = 900;
        dc.SetFont(rotated);
        dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
        dc.TextOut(4, (p.top + p.bottom) / 2 + 6, m_ViewMode == 1 ? "Reverberation Time (seconds)" : "Amplitude (dB)");
        dc.SetFont(m_ReadoutFont);
    }
    if (m_ViewMode >= 1 && m_ViewMode <= 3) {
        dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
        // Centred on the whole client area and set at its bottom edge, unlike the title, which is
        // centred on the plot.
        dc.TextOut(client.Width() / 2, client.bottom - m_ReadoutFontHeight,
                   m_ViewMode == 2 ? "Time (seconds)" : "Frequency (Hz)");
    }
    // The state is given back before the views paint; each of them saves and sets its own fonts,
    // pens and alignment.
    dc.Restore();

    switch (m_ViewMode) {
    case 1: PaintBars(dc); break;
    case 2:
        PaintDecay(dc);
        // Drawn after the trace so that it covers it. MeasureSegment raises the flag for a strong
        // wideband level; a new run, a load or a save takes it down.
        if (m_Data.m_bDecayStartHint) PaintMessage(dc, kHint, true);
        break;
    case 3: PaintSurface(dc); break;
    default: PaintMessage(dc, m_bMeasuring ? kInProgress : kNoData, false); break;
    }
    // Last of all, since the views fill the plot area and would paint over it.
    DrawWatermark(dc, m_WatermarkRect, update);
}

// The result has one entry for each band, empty text included when the centres are not known,
// because PaintBars indexes it by band without a check.
std::vector<std::string> TReverb::BarLabels() const {
    std::vector<std::string> labels;
    // The band count is capped here and in the three views, so that a larger count cannot lead
    // past the per-band arrays.
    const int32_t bands = std::min(m_Data.m_BandCount, kReverbMaxBands);
    const bool known = m_Data.m_Slices.Exists() && m_Data.m_SliceCount > 0;
    for (int32_t i = 0; i < bands; ++i)
        labels.push_back(i == bands - 1 ? std::string("Wide")
                         : known        ? reverb_view::FrequencyLabel(m_Data.m_Slices[0].Frequency[i])
                                        : std::string());
    return labels;
}

void TReverb::PaintBars(Canvas& dc) {
    const int32_t bands = std::min(m_Data.m_BandCount, kReverbMaxBands);
    // The bars need just the computed times, not the slices, so unlike the other two views this
    // one does not ask for slices.
    if (bands <= 0) return;
    const ReverbSettings& s = Settings();
    const PixelRect& p = m_PlotArea;
    const float displayed = s.DisplayedDecayTime;
    const int divisions = reverb_view::TimeDivisions(displayed);
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    dc.SetPen(platform::Pen{s.GridColor, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(TextHAlign::Right, TextVAlign::Top);
    // The loop includes both ends: four divisions give five lines, from 0 s to the full displayed
    // time.
    for (int k = 0; k <= divisions; ++k) {
        const int y = reverb_view::GridRowY(p, k, divisions);
        Line(dc, p.left, y, p.right, y);
        // With 4 s displayed over 8 divisions, the line for k = 2 is labelled as 1 s.
        dc.TextOut(p.left - 6, y - 6, reverb_view::TimeLabel(double(k) * displayed / divisions, displayed));
    }
    const int kind = std::clamp(s.DisplayedRTTime, 0, 5);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    const std::vector<std::string> labels = BarLabels();
    for (int32_t i = 0; i < bands; ++i) {
        // An empty rectangle is not filled, but its left and right still place the tick and label,
        // so a band without a bar keeps its place on the axis.
        const PixelRect bar = reverb_view::BarRect(p, i, bands, m_Data.m_Results[i].RT[kind], displayed);
        if (!bar.IsEmpty()) dc.FillRect(bar, s.BarColor);
        const int centre = (bar.left + bar.right) / 2;
        Line(dc, centre, p.bottom, centre, p.bottom + 3);
        DrawFrequencyLabel(dc, centre, i, labels[size_t(i)]);
    }
    dc.SetTextAlign(TextHAlign::Left, TextVAlign::Top);
    dc.TextOut(p.left + 4, p.top + 2, reverb_view::StartOffsetText(s.StartTimeOffsetMsec));
    dc.Restore();
}

void TReverb::PaintDecay(Canvas& dc) {
    const int32_t bands = std::min(m_Data.m_BandCount, kReverbMaxBands);
    if (bands <= 0 || !m_Data.m_Slices.Exists() || m_Data.m_SliceCount <= 0) return;
    ReverbSettings& s = Settings();
    // The clamped band is written back to the settings: the trace and the results are indexed with
    // it below, and a new measurement may have fewer bands than the last.
    s.DisplayedDecayBand = std::clamp(s.DisplayedDecayBand, 0, int(bands) - 1);
    const PixelRect& p = m_PlotArea;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    dc.SetPen(platform::Pen{s.GridColor, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(TextHAlign::Right, TextVAlign::Top);
    // One row for each 10 dB: a range of 60 gives 6 rows and 7 lines.
    const int rows = int(s.PlotRange / 10.0f);
    for (int k = 0; k <= rows; ++k) {
        const int y = reverb_view::GridRowY(p, k, rows);
        Line(dc, p.left, y, p.right, y);
        // Row 0 carries the lowest level: with a top of 90 and a range of 60 the labels run from
        // 30 up to 90.
        dc.TextOut(p.left - 6, y - 6, Printf("%6.1f", double(s.PlotTop) - s.PlotRange + 10.0 * k));
    }
    const float displayed = s.DisplayedDecayTime;
    const int divisions = reverb_view::TimeDivisions(displayed);
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    for (int k = 0; k <= divisions; ++k) {
        const int x = reverb_view::GridColumnX(p, k, divisions);
        Line(dc, x, p.top, x, p.bottom);
        dc.TextOut(x, p.bottom + 2, reverb_view::TimeLabel(double(k) * displayed / divisions, displayed));
    }
    // DecayStart is held at 0 or above before it serves as a slice index; the surface does the
    // same.
    const std::vector<reverb_view::Point> trace =
        reverb_view::DecayTrace(p, m_Data.m_Slices.Data(), m_Data.m_SliceCount, s.DisplayedDecayBand, displayed,
                                m_Data.m_SliceInterval, std::max(DecayStart(), 0), s.PlotTop, s.PlotRange);
    dc.SetPen(platform::Pen{s.DecayColor, 1, platform::PenStyle::Solid});
    // front() must not be called on an empty trace; then the grid and the texts stand alone.
    if (!trace.empty()) {
        dc.MoveTo(trace.front().x, trace.front().y);
        for (size_t i = 1; i < trace.size(); ++i) dc.LineTo(trace[i].x, trace[i].y);
    }
    dc.SetTextAlign(TextHAlign::Left, TextVAlign::Top);
    dc.TextOut(p.left + 4, p.top + 2, reverb_view::StartOffsetText(s.StartTimeOffsetMsec));
    const int kind = std::clamp(s.DisplayedRTTime, 0, 5);
    char text[64];
    // The kind index turns into the method's number: 0 gives RT-10, 2 gives RT-30.
    std::snprintf(text, sizeof text, "RT-%d = %6.2f secs", (kind + 1) * 10,
                  double(m_Data.m_Results[s.DisplayedDecayBand].RT[kind]));
    dc.TextOut(p.left + 4, p.top + 18, text);
    dc.Restore();
}

void TReverb::PaintSurface(Canvas& dc) {
    const int32_t bands = std::min(m_Data.m_BandCount, kReverbMaxBands);
    if (bands <= 0 || !m_Data.m_Slices.Exists() || m_Data.m_SliceCount <= 0) return;
    const ReverbSettings& s = Settings();
    const PixelRect& p = m_PlotArea;
    const float displayed = s.DisplayedDecayTime;
    const reverb_view::SurfaceGeometry g = reverb_view::Surface(p, bands, displayed, m_Data.m_SliceInterval);
    const int32_t j0 = std::max(DecayStart(), 0);
    dc.Save();
    // White replaces the background colour PaintPlot laid down, because here that colour fills the
    // rows' polygons and they must stand out from what surrounds them.
    dc.FillRect(p, kWhite);
    dc.SetPen(platform::Pen{s.SurfaceColor, 1, platform::PenStyle::Solid});
    dc.SetBrush(platform::Brush::Solid(s.BackgroundColor));
    // Rows go from the back, row 0, to the front. Each polygon is filled, so a nearer row hides
    // the parts of the rows behind it; another order would spoil the depth.
    for (int j = 0; j < g.rows; ++j) {
        const int32_t slice = reverb_view::SurfaceRowSlice(g, j, j0);
        // The displayed time may reach past the last slice; the drawing of rows stops there.
        if (slice < 0 || slice >= m_Data.m_SliceCount) break;
        const std::vector<reverb_view::Point> polygon =
            reverb_view::SurfaceRowPolygon(p, g, j, m_Data.m_Slices[slice], bands, s.PlotTop, s.PlotRange);
        std::vector<QPoint> points;
        points.reserve(polygon.size());
        for (const reverb_view::Point& q : polygon) points.emplace_back(q.x, q.y);
        dc.Polygon(points.data(), int(points.size()));
    }

    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    // The last band, the wideband one, gets no tick or label here.
    for (int32_t j = 0; j < bands - 1; ++j) {
        // The tick sits in the middle of its band: with a spacing of 30 the first two lie 15 and
        // 45 pixels from the left edge.
        const int x = p.left + j * g.spacing + g.spacing / 2;
        Line(dc, x, p.bottom, x, p.bottom + 3);
        DrawFrequencyLabel(dc, x, j, reverb_view::FrequencyLabel(m_Data.m_Slices[0].Frequency[j]));
    }

    // The time axis along the rows' right ends, from the back row (0 s) to the front row.
    const int width = (bands - 1) * g.spacing;
    const reverb_view::Point back = reverb_view::SurfaceRowOrigin(p, g, 0);
    // The max keeps the row index at 0 when the geometry has no rows.
    const reverb_view::Point front = reverb_view::SurfaceRowOrigin(p, g, std::max(g.rows - 1, 0));
    const int backX = back.x + width;
    const int frontX = front.x + width;
    // Three strokes form the axis: a short tick at the front, the slanted line, and a short tick
    // at the back, all 4 to 8 pixels right of the rows.
    Line(dc, frontX + 4, front.y, frontX + 8, front.y);
    Line(dc, frontX + 8, front.y, backX + 8, back.y);
    Line(dc, backX + 8, back.y, backX + 4, back.y);
    platform::FontSpec slanted{"Arial", m_ReadoutFontHeight - 2};
    // The axis climbs two pixels for each one sideways. atan(2) is 1.107 radians, and 572.9 tenths
    // of a degree per radian make 634, so the word runs along the line at 63.4 degrees.
    slanted.escapement = int(std::atan(2.0) * 572.9);
    dc.SetFont(slanted);
    dc.TextOut((frontX + backX) / 2 + 8 + 32, (front.y + back.y) / 2, "Seconds");
    dc.SetFont(m_ReadoutFont);
    dc.SetTextAlign(TextHAlign::Left, TextVAlign::Top);
    const int divisions = reverb_view::TimeDivisions(displayed);
    for (int k = 0; k <= divisions; ++k) {
        // Rounded to the nearest pixel: 100 pixels over 4 divisions put k = 1 at 25 down, and the
        // halving below moves it 12 to the left.
        const int offset = int(k * double(front.y - back.y) / divisions + 0.5);
        const int y = back.y + offset;
        const int x = backX - offset / 2;
        Line(dc, x + 8, y, x + 4, y);
        // The 0 s tick stays unlabelled; it lies at the back row, where the level axis starts.
        if (k > 0) dc.TextOut(x + 6, y - 6, reverb_view::TimeLabel(double(k) * displayed / divisions, displayed));
    }

    // The level axis rising from the back row's baseline.
    const int axisX = backX + 8;
    const int levels = int(s.PlotRange) / 10;
    // The second condition keeps a range below 10 dB, which gives no levels, from dividing by
    // zero.
    for (int k = 0; k <= levels && levels > 0; ++k) {
        // With a half height of 120 and 6 levels, k = 2 lies 40 pixels above the baseline.
        const int y = back.y - int(k * double(g.halfHeight) / levels + 0.5);
        Line(dc, axisX, y, axisX + 4, y);
        // Each pass draws from its tick down to the baseline, so the last one completes the axis.
        Line(dc, axisX, y, axisX, back.y);
        dc.TextOut(axisX - 4, k == levels ? y - 1 : y - 4, Printf("%6.0f", double(s.PlotTop) - s.PlotRange + 10.0 * k));
    }
    platform::FontSpec upright{"Arial", m_ReadoutFontHeight};
    upright.escapement = 900;
    dc.SetFont(upright);
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    // Halfway up the level axis, near the plot's right edge.
    dc.TextOut(p.right - 15, back.y - g.halfHeight / 2, "Amplitude (dB)");
    dc.SetFont(m_ReadoutFont);
    dc.SetTextAlign(TextHAlign::Left, TextVAlign::Top);
    dc.TextOut(p.left + 4, p.top + 2, reverb_view::StartOffsetText(s.StartTimeOffsetMsec));
    dc.Restore();
}
