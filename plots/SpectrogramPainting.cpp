// The spectrogram's painting: the pane pictures, titles, time and frequency axes, markers and
// the colour bar.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrogramLines.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/TSpectrogram.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr uint32_t kBlack = 0x000000;
// Colours here carry red in the low byte.
constexpr uint32_t kRed = 0x0000FF;
constexpr int kTimeTick = 6;
constexpr int kBarOffset = 10;
constexpr int kBarWidth = 8;

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// Plain drawing of black ticks and transparent text in the axis colour.
void BeginAxisText(Canvas& dc, const platform::FontSpec& font, bool printing) {
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetFont(font);
    // Print is black whatever the system colours are. Font, colours and pen stay changed on
    // return, so callers bracket this with Save and Restore.
    dc.SetTextColour(printing ? kBlack : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
}

}  // namespace

// Without a spectrum the base class paints alone. Otherwise frames, control strip and colour bar
// come first, then the axes, title, markers and picture of each pane, and last what lies on top.
// Any pane count other than 2 is painted as a single pane from the first picture.
void TSpectrogram::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    if (!m_pSpectrum) {
        TPlotBase::PaintPlot(dc, flag, update);
        return;
    }
    PaintPaneFrames(dc, flag, update);
    PaintControlStrip(dc, flag, update);
    DrawColorBar(dc, update);
    // Missing settings mean time along x, the same default the axis and marker methods use; they
    // have to agree or the axes would swap sides.
    const bool alongX = !m_pSettings || TimeAlongX(m_pSettings->Direction);
    if (m_PaneCount != 2) {
        DrawPaneTitle(dc, 0, update);
        DrawTimeAxis(dc, 0, update);
        DrawFrequencyAxis(dc, 0, update);
        DrawMarkers(dc, 0, update);
        BlitPaneBitmap(dc, m_PanePicture.Image(), PaneRect(0), update);
    } else {
        // Each pane has its own vertical axis at its left, while the horizontal one is drawn only
        // below pane 1. Which of the two is time and which is frequency depends on the direction.
        if (alongX) {
            DrawFrequencyAxis(dc, 0, update);
            DrawFrequencyAxis(dc, 1, update);
            DrawTimeAxis(dc, 1, update);
        } else {
            DrawTimeAxis(dc, 0, update);
            DrawTimeAxis(dc, 1, update);
            DrawFrequencyAxis(dc, 1, update);
        }
        DrawMarkers(dc, 0, update);
        DrawMarkers(dc, 1, update);
        DrawPaneTitle(dc, 0, update);
        BlitPaneBitmap(dc, m_PanePicture.Image(), PaneRect(0), update);
        DrawPaneTitle(dc, 1, update);
        BlitPaneBitmap(dc, m_PanePicture2.Image(), PaneRect(1), update);
    }
    // Drawn after the pictures, which would otherwise cover it, and left out of a print.
    if (!m_bPrinting) PaintSelection(dc, update);
    DrawWatermark(dc, m_WatermarkRect, update);
}

void TSpectrogram::DrawPaneTitle(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const TSpectralData* s = PaneSpectrum(pane);
    // Leaving before Save keeps Save and Restore paired; the early exits of the other drawing
    // methods follow the same order.
    if (!s || !PlotTitleShown(rect, update)) return;
    const PixelRect client = GetClientRect();
    const int y = rect.top - m_ReadoutFontHeight - 3;
    dc.Save();
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(m_bPrinting ? kBlack : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    // With spectral density on, the unit takes the right end of the title row and the name moves
    // to the left edge of the pane. Otherwise the name is centred on the client area, not on the
    // pane.
    if (m_Scaling.SpectralDensityFlag) {
        dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
        dc.TextOut(rect.right, y, m_Scaling.SpectralDensityType == 0 ? "PSD: Units^2/Hz" : "PSD: Units/sqrt(Hz)");
        dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        dc.TextOut(rect.left, y, s->m_Name);
    } else {
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut((client.left + client.right) / 2, y, s->m_Name);
    }
    dc.Restore();
}

// Draws the title, a labelled tick at the newest and the oldest end of m_TimeLabelSpan, and plain
// ticks where the history's stamps cross a division. Label positions come from the stored span,
// tick positions from the history itself.
void TSpectrogram::DrawTimeAxis(Canvas& dc, int pane, const PixelRect& update) {
    const PixelRect rect = PaneRect(pane);
    const PixelRect client = GetClientRect();
    const int direction = m_pSettings ? m_pSettings->Direction : 0;
    const bool alongX = TimeAlongX(direction);
    // The axis lies below the pane when time runs along x and to its left otherwise, so an update
    // that ends at the pane's edge cannot touch it. Printing ignores the update rectangle.
    if (!m_bPrinting && (alongX ? update.bottom <= rect.bottom : update.left >= rect.left)) return;
    const TimeDivision division = SpectrogramTimeDivision(double(m_TimeRangeEnd) - double(m_TimeRangeStart));
    const std::string title = "Time" + division.caption;
    dc.Save();
    BeginAxisText(dc, m_ReadoutFont, m_bPrinting);
    const bool newestLow = direction == 1 || direction == 3;  // newest at the left or top edge
    const int side = alongX ? rect.Width() : rect.Height();
    // A history record's distance from the left (or top) edge of the pane.
    const auto placeOf = [&](std::size_t k) {
        // Records beyond the pane are held at its old edge, and the inner max keeps an empty pane
        // from turning -1 into a huge unsigned limit. With side 200 and the newest at the right,
        // record 0 lands on 199 and record 250 on 0.
        const int column = int(std::min<std::size_t>(k, std::size_t(std::max(side - 1, 0))));
        return newestLow ? column : side - 1 - column;
    };
    const int newest = placeOf(m_TimeLabelSpan.newest), oldest = placeOf(m_TimeLabelSpan.oldest);
    // The oldest label gives way where a history just begun puts it on the newest one.
    const platform::TextSize first = dc.TextExtent(m_FirstTimeLabel), last = dc.TextExtent(m_LastTimeLabel);
    // Centred labels need half of each width between their centres plus 4 pixels; doubling the
    // distance avoids the halving. Widths of 40 and 50 need 49 pixels, as 98 >= 98. Along y one
    // text height plus 2 is enough.
    const bool lastApart = alongX ? std::abs(newest - oldest) * 2 >= first.width + last.width + 8
                                  : std::abs(newest - oldest) >= m_ReadoutFontHeight + 2;
    if (alongX) {
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut((client.left + client.right) / 2, client.bottom - m_ReadoutFontHeight, title);
        Line(dc, rect.left + newest, rect.bottom, rect.left + newest, rect.bottom + kTimeTick);
        Line(dc, rect.left + oldest, rect.bottom, rect.left + oldest, rect.bottom + kTimeTick);
        // The "first" label belongs to the newest record and the "last" one to the oldest,
        // whichever side they fall on.
        dc.TextOut(rect.left + newest, rect.bottom + 9, m_FirstTimeLabel);
        if (lastApart) dc.TextOut(rect.left + oldest, rect.bottom + 9, m_LastTimeLabel);
    } else {
        platform::FontSpec rotated = m_ReadoutFont;
        rotated.escapement = 900;
        dc.SetFont(rotated);
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut(8, (m_PlotArea.top + m_PlotArea.bottom) / 2, title);
        // Only the title is rotated; without setting the plain font again the time labels would
        // turn with it.
        dc.SetFont(m_ReadoutFont);
        dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
        Line(dc, rect.left - kTimeTick, rect.top + newest, rect.left, rect.top + newest);
        Line(dc, rect.left - kTimeTick, rect.top + oldest, rect.left, rect.top + oldest);
        dc.TextOut(rect.left - 8, rect.top + newest - m_ReadoutFontHeight / 2, m_FirstTimeLabel);
        if (lastApart) dc.TextOut(rect.left - 8, rect.top + oldest - m_ReadoutFontHeight / 2, m_LastTimeLabel);
    }
    // The size test protects the lookup of the reference record, since indexing an empty ring
    // would take a remainder by zero.
    if (division.step > 0.0 && m_History.Size() > 0) {
        // A tick wherever the stamp, in whole divisions, changes from one written column to the
        // next; unwritten columns hold no time.
        const SpectrogramHistory::Span span = m_History.WrittenSpan();
        // The inverse of placeOf: from a pixel back to the record shown there.
        const auto columnAt = [&](int p) { return newestLow ? p : side - 1 - p; };
        // Stamps are compared as whole divisions: with a step of 10, 19.5 gives 1 and 20.1 gives
        // 2, so a tick falls on the change. Rounding down rather than towards zero keeps the
        // division just below 0 apart from the one just above. With nothing written the loop skips
        // every column and this value goes unused.
        double reference = std::floor(m_History[span.newest].stamp / division.step);
        for (int p = 0; p < side; ++p) {
            const std::size_t k = std::size_t(columnAt(p));
            // The pane can be longer than the history. The size is tested first because IsWritten
            // wraps around the ring: with 100 records, k = 120 would answer for record 20.
            if (k >= m_History.Size() || !m_History.IsWritten(k)) continue;
            const double value = std::floor(m_History[k].stamp / division.step);
            if (value == reference) continue;
            reference = value;
            if (alongX)
                Line(dc, rect.left + p, rect.bottom, rect.left + p, rect.bottom + kTimeTick);
            else
                Line(dc, rect.left - kTimeTick, rect.top + p, rect.left, rect.top + p);
        }
    }
    dc.Restore();
}

void TSpectrogram::DrawFrequencyAxis(Canvas& dc, int pane, const PixelRect& update) {
    if (m_FreqLabels.empty()) return;
    const PixelRect rect = PaneRect(pane);
    const PixelRect client = GetClientRect();
    const bool freqAlongX = m_pSettings && !TimeAlongX(m_pSettings->Direction);
    if (!m_bPrinting && (freqAlongX ? update.bottom <= rect.bottom : update.left >= rect.left)) return;
    dc.Save();
    BeginAxisText(dc, m_ReadoutFont, m_bPrinting);
    // Positions are pixels from the low-frequency end, the left or the bottom edge. A label with
    // empty text still gets its tick.
    for (const AxisLabel& label : m_FreqLabels) {
        if (freqAlongX) {
            const int x = rect.left + label.Position;
            Line(dc, x, rect.bottom, x, rect.bottom + 3);
            dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
            if (!label.Text.empty()) dc.TextOut(x, rect.bottom + 4, label.Text);
        } else {
            // Position 0 is the pane's last row, bottom - 1, where LinePixelAt puts map entry 0 in
            // a picture as high as the pane.
            const int y = rect.bottom - 1 - label.Position;
            Line(dc, rect.left - 3, y, rect.left, y);
            dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
            if (!label.Text.empty()) dc.TextOut(rect.left - 4, y - m_ReadoutFontHeight / 2, label.Text);
        }
    }
    if (freqAlongX) {
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut((client.left + client.right) / 2, client.bottom - m_ReadoutFontHeight, "Frequency (Hz)");
    } else {
        platform::FontSpec rotated = m_ReadoutFont;
        rotated.escapement = 900;
        dc.SetFont(rotated);
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        dc.TextOut(8, (m_PlotArea.top + m_PlotArea.bottom) / 2, "Frequency (Hz)");
    }
    dc.Restore();
}

void TSpectrogram::DrawMarkers(Canvas& dc, int pane, const PixelRect& update) {
    if (!m_pMarkers || m_FreqMap.size() < 2) return;
    const PixelRect rect = PaneRect(pane);
    const bool freqAlongX = m_pSettings && !TimeAlongX(m_pSettings->Direction);
    if (!m_bPrinting && (freqAlongX ? update.bottom <= rect.bottom : update.left >= rect.left)) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{kRed, 1, platform::PenStyle::Solid});
    dc.SetBrush(platform::Brush::Solid(kRed));
    for (int n = 0; n < kMarkerCount; ++n) {
        if (!m_pMarkers->MarkerEnable[n]) continue;
        // The column is an offset along the frequency map, so markers follow a linear or a
        // logarithmic axis alike.
        const int p = FrequencyToColumn(m_FreqMap, m_pMarkers->MarkerFreq[n]);
        if (p == kNoColumn) continue;  // outside the map: not seen
        if (freqAlongX) {
            const int x = rect.left + p, b = rect.bottom;
            // An arrowhead pointing at the pane, its tip 2 pixels off the edge and its base at 8,
            // with a stem from there out to 16. The other orientation is the same shape turned to
            // the left side.
            const QPoint triangle[] = {{x, b + 2}, {x - 2, b + 8}, {x + 2, b + 8}};
            dc.Polygon(triangle, 3);
            Line(dc, x, b + 8, x, b + 16);
        } else {
            const int y = rect.bottom - p, l = rect.left;
            const QPoint triangle[] = {{l - 2, y}, {l - 8, y - 2}, {l - 8, y + 2}};
            dc.Polygon(triangle, 3);
            Line(dc, l - 8, y, l - 16, y);
        }
    }
    dc.Restore();
}

void TSpectrogram::DrawColorBar(Canvas& dc, const PixelRect& update) {
    if (!m_pSpectrum || m_LevelLabels.empty() || m_Colors.empty()) return;
    const PixelRect bar{m_PlotArea.right + kBarOffset, m_PlotArea.top, m_PlotArea.right + kBarOffset + kBarWidth,
                        m_PlotArea.bottom};
    // The area tested against the update is wider than the bar: it takes in the right margin with
    // the labels, and 4 pixels above and below for text at the ends.
    const PixelRect region{m_PlotArea.right, m_PlotArea.top - 4, m_PlotArea.right + m_RightMargin,
                           m_PlotArea.bottom + 4};
    if (!m_bPrinting && !region.Intersects(update)) return;
    const int h = bar.Height();
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    for (int k = 0; k < h; ++k) {
        // Spreads the palette over the bar with its first colour at the bottom. Multiplying before
        // dividing keeps the steps even, and k < h keeps the index in range: with 256 colours and
        // 200 rows, row 100 takes colour 128 and row 199 colour 254.
        const std::size_t index = std::size_t(k) * m_Colors.size() / std::size_t(h);
        dc.FillRect({bar.left, bar.bottom - 1 - k, bar.right, bar.bottom - k}, m_Colors[index]);
    }
    // The frame lies one pixel outside the bar, so it covers none of the colours.
    dc.FrameRect({bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1}, kBlack);
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(m_bPrinting ? kBlack : platform::SystemColour(platform::SystemColourRole::ButtonText));
    dc.SetBackTransparent(true);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    for (const AxisLabel& label : m_LevelLabels) {
        // Level positions count down from the top of the plot area, unlike frequency positions,
        // which count up from the bottom.
        const int y = m_PlotArea.top + label.Position;
        Line(dc, bar.right, y, bar.right + 2, y);
        if (!label.Text.empty()) dc.TextOut(bar.right + 4, y - m_ReadoutFontHeight / 2 - 1, label.Text);
    }
    DrawColourBarUnits(dc, m_pSpectrum->GetUnitsLabel(false));
    dc.Restore();
}

void TSpectrogram::BlitPaneBitmap(Canvas& dc, const QImage& bitmap, const PixelRect& pane, const PixelRect& update) {
    if (bitmap.isNull() || (!m_bPrinting && !pane.Intersects(update))) return;
    // On screen the picture is copied pixel for pixel to the pane's corner. In print it is
    // stretched to the pane's rectangle, whose size can differ from the picture's, and framed
    // afterwards so that the image does not cover the frame.
    if (!m_bPrinting) {
        dc.CopyFrom(bitmap, PixelRect{0, 0, bitmap.width(), bitmap.height()}, pane.left, pane.top);
        return;
    }
    dc.Painter().drawImage(QRect(pane.left, pane.top, pane.Width(), pane.Height()), bitmap);
    dc.FrameRect(pane, kBlack);
}
