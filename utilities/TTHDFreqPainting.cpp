// The THD-versus-frequency window's picture: the progress caption, the one or two panes with
// their backgrounds, titles, grids, axes and status message, the limit curves and the results.
#include <algorithm>
#include <vector>

#include "platform/ui/Canvas.h"
#include "plots/TOverlayData.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqSettings.h"

using platform::Canvas;
using platform::PixelRect;
using platform::TextHAlign;
using platform::TextVAlign;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPrintGrey = 0x808080;
constexpr uint32_t kWarningRed = 0x0000C8;  // RGB 200, 0, 0

const char* ValueAxisTitle(const ThdFreqSettings& s) {
    static const char* const kThdN[] = {"THD+N %", "THD+N (A) %", "THD+N (B) %", "THD+N (C) %"};
    static const char* const kThd[] = {"THD %", "THD (A) %", "THD (B) %", "THD (C) %"};
    // An out-of-range weighting takes the nearest entry instead of reading past the arrays: 7
    // gives the (C) title, -1 the plain one.
    const int w = std::clamp<int>(s.StandardWeighting, 0, 3);
    return s.THD_only ? kThd[w] : kThdN[w];
}

}  // namespace

// Later tests override earlier ones, so overload wins over too low, and both win over the progress
// text. A first run without results shows kInProgress, not kNoData. PaintPane compares the
// returned pointer with the constants, so the constants themselves must be returned, not copies.
const char* TTHDFreq::StatusMessage() const {
    const char* text = nullptr;
    if (!m_Data.HasResults()) text = kNoData;
    if (m_bMeasuring) text = kInProgress;
    if (m_Data.m_bTooLow) text = kTooLow;
    if (m_Data.m_bOverload) text = kOverload;
    return text;
}

void TTHDFreq::DrawProgressCaption(Canvas& dc) {
    // Matches the progress bar's rectangle in PlaceControls. The caption comes out at 94, 2, 304,
    // 20, ending where the bar begins.
    const PixelRect bar{94, 20, 304, 34};
    DrawCaption(dc, PixelRect{bar.left, bar.top - 16 - 2, bar.right, bar.bottom - 16 + 2});
}

void TTHDFreq::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    PaintPaneFrames(dc, flag, update);
    PaintControlStrip(dc, flag, update);
    if (m_bMeasuring && !m_ProgressCaption.empty()) DrawProgressCaption(dc);
    // The limit files are read at every paint, so an edited file shows at once; one that cannot
    // be read draws its curve at 0 %.
    const std::unique_ptr<TOverlayData> limitA = ReadLimit(0);
    // With one pane the right channel is not drawn, so its file is not read.
    const std::unique_ptr<TOverlayData> limitB = m_PaneCount == 2 ? ReadLimit(1) : nullptr;
    if (m_PaneCount == 2) {
        PaintPane(dc, m_UpperPaneRect, 0, false, limitA.get());
        PaintPane(dc, m_LowerPaneRect, 1, true, limitB.get());
    } else {
        // A single pane plays both roles: channel 0 gives it the title and message, and the lower
        // flag gives it the frequency axis.
        PaintPane(dc, m_PlotArea, 0, true, limitA.get());
    }
    if (!m_bMeasuring) DrawWatermark(dc, m_WatermarkRect, update);
    (void)update;
}

// Paints from back to front: background, title, grid, axes and message, then the curves on top.
// Save and Restore keep the fonts, pens and colours set here from leaking into the next pane.
void TTHDFreq::PaintPane(Canvas& dc, const PixelRect& pane, int channel, bool lower, const TOverlayData* limit) {
    const ThdFreqSettings& s = Settings();
    const PixelRect client = GetClientRect();
    dc.Save();
    // Printing leaves out the fill, so the screen's background colour does not reach the paper.
    if (!m_bPrinting) dc.FillRect(pane, s.BackgroundColor);
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(kBlack);
    dc.SetBackTransparent(true);
    // Title: the upper (or only) pane says what is measured, the lower one a blank.
    const bool upper = channel == 0;
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    // The centre is worked out from the left margin, not from pane.left: a pane 600 wide with a
    // margin of 80 is centred on 380.
    dc.TextOut(pane.Width() / 2 + m_LeftMargin, pane.top - m_ReadoutFontHeight - 3,
               upper ? (s.THD_only ? "THD vs Frequency" : "THD+N vs Frequency") : " ");

    // Grids.
    dc.SetPen(platform::Pen{m_bPrinting ? kPrintGrey : s.GridColor, 1, platform::PenStyle::Solid});
    for (const ThdFreqLabel& l : m_FreqLabels) {
        dc.MoveTo(pane.left + l.Offset, pane.top);
        dc.LineTo(pane.left + l.Offset, pane.bottom);
    }
    for (const ThdFreqLabel& l : m_ValueLabels) {
        // Value offsets count upwards from the bottom edge, as the rows of the value table do,
        // whereas y grows downwards.
        dc.MoveTo(pane.left, pane.bottom - l.Offset);
        dc.LineTo(pane.right, pane.bottom - l.Offset);
    }

    // Value axis: the rotated title, ticks and labels.
    platform::FontSpec rotated{"Arial", m_ReadoutFontHeight};
    rotated.escapement = 900;
    dc.SetFont(rotated);
    dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
    dc.TextOut(4, (pane.top + pane.bottom) / 2 + 6, ValueAxisTitle(s));
    dc.SetFont(m_ReadoutFont);
    dc.SetPen(platform::Pen{kBlack, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(TextHAlign::Right, TextVAlign::Top);
    for (const ThdFreqLabel& l : m_ValueLabels) {
        const int y = pane.bottom - l.Offset;
        dc.MoveTo(pane.left, y);
        dc.LineTo(pane.left - 3, y);
        // Labels without text still get a tick. Text is aligned by its top, so moving it up half
        // the font height centres it on the tick.
        if (!l.Text.empty()) dc.TextOut(pane.left - 6, y - m_ReadoutFontHeight / 2, l.Text);
    }

    // Frequency axis under the lower (or only) pane.
    if (lower) {
        dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
        for (const ThdFreqLabel& l : m_FreqLabels) {
            const int x = pane.left + l.Offset;
            // A label beyond the pane gets neither tick nor text: with a pane from 80 to 680, an
            // offset of 610 is skipped.
            if (x < pane.left || x > pane.right) continue;
            dc.MoveTo(x, pane.bottom);
            dc.LineTo(x, pane.bottom + 3);
            if (!l.Text.empty()) dc.TextOut(x, pane.bottom + 3, l.Text);
        }
        dc.TextOut(client.Width() / 2, client.bottom - m_ReadoutFontHeight, "Frequency (Hz)");
    }

    // The status message in the upper (or only) pane.
    if (upper) {
        if (const char* message = StatusMessage()) {
            // Compares addresses, not text, which works because StatusMessage returns these very
            // constants.
            const bool warning = message == kTooLow || message == kOverload;
            dc.SetTextColour(warning ? kWarningRed : kBlack);
            // An opaque white ground keeps the message readable across the grid lines.
            dc.SetBackTransparent(false);
            dc.SetBackColour(kWhite);
            dc.SetTextAlign(TextHAlign::Center, TextVAlign::Top);
            dc.TextOut((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2 - m_ReadoutFontHeight, message);
        }
    }
    dc.Restore();
    if (limit) DrawLimitCurve(dc, pane, limit);
    // Old results stay hidden during a run, while the limit remains visible. The right pointer may
    // be null here; DrawResultCurve then draws nothing.
    if (!m_bMeasuring) DrawResultCurve(dc, pane, channel == 0 ? m_Data.m_pLeft.get() : m_Data.m_pRight.get());
}

void TTHDFreq::DrawResultCurve(Canvas& dc, const PixelRect& pane, const ThdFreqPoint* points) {
    if (!points || m_Data.m_Count <= 0) return;
    const ThdFreqSettings& s = Settings();
    std::vector<QPoint> line;
    for (int32_t i = 0; i < m_Data.m_Count; ++i) {
        const float f = points[i].Frequency;
        // Points up to a tenth outside the range are kept: 20 to 20000 admits frequencies between
        // 18 and 22000. Written as a negated test, it also drops a frequency that is not a number.
        if (!(f > 0.9f * s.StartFreq && f < 1.1f * s.StopFreq)) continue;
        const int column = ThdFreqPixelOf(m_FreqTable, f);
        const int row = ThdFreqPixelOf(m_ValueTable, points[i].Value);
        // A frequency without a pixel goes to the left edge and a value without one to the bottom;
        // the clamps hold everything else inside the pane.
        const int x = column == kThdFreqNoPixel ? pane.left : std::clamp(pane.left + column, pane.left, pane.right);
        const int y = row == kThdFreqNoPixel ? pane.bottom : std::clamp(pane.bottom - row, pane.top, pane.bottom);
        line.emplace_back(x, y);
    }
    if (line.empty()) return;
    dc.Save();
    dc.SetPen(platform::Pen{m_bPrinting ? kBlack : s.LineColor, 1, platform::PenStyle::Solid});
    // A line needs two points, so a single result is drawn as one pixel.
    if (line.size() == 1)
        dc.SetPixel(line[0].x(), line[0].y(), m_bPrinting ? kBlack : s.LineColor);
    else
        dc.Polyline(line.data(), int(line.size()));
    dc.Restore();
}

void TTHDFreq::DrawLimitCurve(Canvas& dc, const PixelRect& pane, const TOverlayData* limit) {
    const ThdFreqSettings& s = Settings();
    std::vector<QPoint> line;
    // The curve gets one point per pixel column, sampled at that column's frequency, so it follows
    // the limit between the file's own points.
    for (size_t i = 0; i < m_FreqTable.size(); ++i) {
        const float level = limit->m_bError ? 0.0f : limit->LevelAt(m_FreqTable[i]);
        const int row = ThdFreqPixelOf(m_ValueTable, level);
        const int x = std::clamp(pane.left + int(i), pane.left, pane.right);
        const int y = row == kThdFreqNoPixel ? pane.bottom : std::clamp(pane.bottom - row, pane.top, pane.bottom);
        line.emplace_back(x, y);
    }
    // A table of fewer than two columns, as in a window with no plot width, gives no line to draw.
    if (line.size() < 2) return;
    dc.Save();
    dc.SetPen(platform::Pen{m_bPrinting ? kBlack : s.LimitColor, 1, platform::PenStyle::Solid});
    dc.Polyline(line.data(), int(line.size()));
    dc.Restore();
}
