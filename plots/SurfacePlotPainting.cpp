// The 3-D surface view's painting: the pane bitmaps, the colour bar with its level labels, the
// time and frequency axes, the frequency markers and the pane titles.
#include <QFontMetrics>
#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <utility>

#include "analysis/TSpectralData.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SystemColours.h"
#include "plots/MarkerSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TSurfacePlot.h"
#include "plots/TimeViewWindow.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr uint32_t kBlackColour = 0x000000;
constexpr uint32_t kRedColour = 0x0000FF;

// Printed text is black whatever the system colours are; on the screen it follows the button text
// colour.
uint32_t TextColour(bool printing) {
    return printing ? kBlackColour : platform::SystemColour(platform::SystemColourRole::ButtonText);
}

// Text drawn in the readout font (rotated by `escapement` tenths of a degree), transparent.
void BeginText(Canvas& dc, const platform::FontSpec& font, bool printing, int escapement = 0) {
    // Saves the canvas state first, so each call needs a matching dc.Restore() once the text is
    // drawn.
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetTextColour(TextColour(printing));
    dc.SetBackTransparent(true);
    // The angle is set on a copy, which leaves the view's own readout font unturned.
    platform::FontSpec f = font;
    f.escapement = escapement;
    dc.SetFont(f);
}

}  // namespace

// Paints the frames first, then the colour bar, titles, axes, markers and pictures, and the
// selection and watermark last. Each drawing method compares its own area with the update
// rectangle and skips what lies outside it, so a small repaint stays cheap.
void TSurfacePlot::PaintPlot(Canvas& dc, int flag, const PixelRect& given) {
    // On the screen only what the canvas may draw on is painted: a repaint of a time label
    // leaves every text elsewhere unshaped.
    PixelRect update = given;
    if (!m_bPrinting && dc.Painter().hasClipping()) {
        const QRect limit = dc.Painter().clipBoundingRect().toAlignedRect();
        // QRect's right() and bottom() name the last pixel inside, while a PixelRect ends one past
        // it, hence the + 1.
        update = PixelRect{std::max(given.left, limit.left()), std::max(given.top, limit.top()),
                           std::min(given.right, limit.right() + 1), std::min(given.bottom, limit.bottom() + 1)};
        if (update.IsEmpty()) return;
    }
    // The pane frames stand two pixels round the panes.
    TPlotBase::PaintPlot(dc, flag, PixelRect{update.left - 2, update.top - 2, update.right + 2, update.bottom + 2});
    // The methods below, DrawColorBar among them, use m_pSpectrum without testing it, so painting
    // must stop here when there is none.
    if (!m_pSpectrum) return;
    DrawColorBar(dc, update);
    if (PaneCountShown() == 1) {
        const PixelRect pane = PaneRect(0);
        DrawPlotTitle(dc, pane, m_pSpectrum->m_Name, update);
        DrawTimeAxis(dc, pane, update);
        DrawFrequencyAxis(dc, pane, update);
        DrawMarkers(dc, pane, update);
        BlitPaneBitmap(dc, m_RowPicture.Image(), pane, update);
    } else {
        const PixelRect upper = PaneRect(0), lower = PaneRect(1);
        DrawTimeAxis(dc, upper, update);
        DrawTimeAxis(dc, lower, update);
        // Both panes share one frequency axis, drawn under the lower pane only, while each has its
        // own time labels.
        DrawFrequencyAxis(dc, lower, update);
        DrawMarkers(dc, upper, update);
        DrawPlotTitle(dc, upper, m_pSpectrum->m_Name, update);
        BlitPaneBitmap(dc, m_RowPicture.Image(), upper, update);
        DrawMarkers(dc, lower, update);
        // Without a second spectrum the lower title is empty, but a density caption is still
        // drawn.
        DrawPlotTitle(dc, lower, m_pSpectrum2 ? m_pSpectrum2->m_Name : "", update);
        BlitPaneBitmap(dc, m_RowPicture2.Image(), lower, update);
    }
    // The selection inverts what is already on the canvas, so it has to follow the pictures, which
    // would cover it. It is not printed.
    if (!m_bPrinting) DrawSelection(dc, update);
    DrawWatermark(dc, m_WatermarkRect, update);
}

void TSurfacePlot::PaintControlStrip(Canvas& dc, int flag, const PixelRect& update) {
    // The strip is left off paper, and a repaint that begins below it has nothing to do here.
    if (m_bPrinting || update.top > m_ControlStripHeight) return;
    TPlotBase::PaintControlStrip(dc, flag, update);
    if (!m_pSettings || !m_pSettings->ShowToolbar) return;
    DrawScaleCaptions(dc, m_ReadoutFont, m_ReadoutFontHeight, m_ControlStripHeight, m_Scaling.AmpScaleType);
}

// Draws the bar from one line per pixel of plot height, then its frame, the ticks with the level
// labels, and the units. In ColorMode 1 there is no bar.
void TSurfacePlot::DrawColorBar(Canvas& dc, const PixelRect& update) {
    if (!m_pSettings || m_pSettings->ColorMode == 1 || m_ColorCount <= 0) return;
    const PixelRect plot = m_PlotArea;
    // The level labels reach half a font height over the bar's ends.
    const PixelRect area{plot.right + 10, plot.top - m_ReadoutFontHeight - 4, plot.right + m_RightMargin,
                         plot.bottom + m_ReadoutFontHeight + 4};
    if (!m_bPrinting && !area.Intersects(update)) return;
    const int h = plot.Height();
    if (h <= 0) return;
    const PixelRect bar{plot.right + 10, plot.top, plot.right + 18, plot.bottom};
    for (int k = 0; k < h; ++k) {
        const int index = std::clamp(int(double(m_ColorCount) * k / h), 0, m_ColorCount - 1);
        dc.FillRect(PixelRect{bar.left, plot.bottom - 1 - k, bar.right, plot.bottom - k}, m_Colors[std::size_t(index)]);
    }
    // The frame lies one pixel outside the bar and hides none of its colours.
    dc.FrameRect(PixelRect{bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1}, kBlackColour);

    BeginText(dc, m_ReadoutFont, m_bPrinting != 0);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    for (const AxisLabel& label : m_LevelLabels) {
        const int y = plot.top + label.Position;
        dc.MoveTo(bar.right, y);
        dc.LineTo(bar.right + 2, y);
        // A label without text still gets its tick.
        if (!label.Text.empty()) dc.TextOut(bar.right + 4, y - m_ReadoutFontHeight / 2, label.Text);
    }
    dc.Restore();

    // A fresh state for the units, without the pen and the alignment set for the labels.
    BeginText(dc, m_ReadoutFont, m_bPrinting != 0);
    DrawColourBarUnits(dc, m_pSpectrum->GetUnitsLabel(false));
    dc.Restore();
}

// Draws the title in the line above the pane. On paper an ini entry can switch it off; on the
// screen it is skipped when the repaint begins at or below the pane's top.
void TSurfacePlot::DrawPlotTitle(Canvas& dc, const PixelRect& pane, const std::string& text, const PixelRect& update) {
    if (m_bPrinting) {
        std::string v = platform::IniFile(ProgramIniPath()).ReadString("FileIO", "PrintPlotTitle", "TRUE");
        // Upper case makes the comparison accept FALSE in any spelling of its letters.
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (v == "FALSE") return;
    } else if (update.top >= pane.top) {
        return;
    }
    BeginText(dc, m_ReadoutFont, m_bPrinting != 0);
    const int y = pane.top - (m_ReadoutFontHeight + 3);
    // On the screen a text wholly outside the repainted part is left unshaped.
    auto textOut = [&](int x, const std::string& s, platform::TextHAlign align) {
        if (!m_bPrinting && !ReadoutTextCell(s, x, y, align).Intersects(update)) return;
        dc.SetTextAlign(align, platform::TextVAlign::Top);
        dc.TextOut(x, y, s);
    };
    // With spectral density on, the unit caption takes the right end and the title moves to the
    // left. Otherwise the title is centred on the client area, not on the pane.
    if (m_Scaling.SpectralDensityFlag) {
        textOut(pane.right, m_Scaling.SpectralDensityType == 0 ? "PSD: Units^2/Hz" : "PSD: Units/sqrt(Hz)",
                platform::TextHAlign::Right);
        textOut(pane.left, text, platform::TextHAlign::Left);
    } else {
        textOut(GetClientRect().Width() / 2, text, platform::TextHAlign::Center);
    }
    dc.Restore();
}

// Returns the rectangle a text can touch when drawn at x, y, so the caller can skip it without
// shaping it. Measurements are kept per text and font, because measuring on each repaint would
// cost what the skip is meant to save.
PixelRect TSurfacePlot::ReadoutTextCell(const std::string& text, int x, int y, platform::TextHAlign align) {
    auto kept = std::find_if(m_MeasuredTitles.begin(), m_MeasuredTitles.end(),
                             [&](const MeasuredText& m) { return m.text == text && m.font == m_ReadoutFont; });
    if (kept == m_MeasuredTitles.end()) {
        // A few texts at most: the pane titles and the density's. A new font measures them anew.
        if (m_MeasuredTitles.size() >= 8 || (!m_MeasuredTitles.empty() && m_MeasuredTitles[0].font != m_ReadoutFont))
            m_MeasuredTitles.clear();
        const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
        const QString s = platform::ToQString(text);
        const int advance = metrics.horizontalAdvance(s);
        const QRect box(0, 0, advance, metrics.height());
        // Glyphs can reach beyond their advance box, so the cell is the union of box and ink with
        // a pixel to spare. boundingRect counts from the base line; adding the ascent moves it to
        // the top of the text.
        const QRect ink = metrics.boundingRect(s).translated(0, metrics.ascent());
        m_MeasuredTitles.push_back({text, m_ReadoutFont, advance, box.united(ink).adjusted(-1, -1, 1, 1)});
        // The iterator is taken after push_back, which may move the vector's contents.
        kept = m_MeasuredTitles.end() - 1;
    }
    const QRect& c = kept->cell;
    const int width = kept->advance;  // placed as the canvas places it
    // The shift uses the advance and not the wider cell: a centred text with an advance of 80
    // starts 40 left of x.
    const int dx = align == platform::TextHAlign::Left     ? 0
                   : align == platform::TextHAlign::Center ? -width / 2
                                                           : -width;
    return PixelRect{x + dx + c.left(), y + c.top(), x + dx + c.right() + 1, y + c.bottom() + 1};
}

void TSurfacePlot::DrawTimeAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // Labels and title stand left of the pane, so a screen repaint that begins right of its edge
    // needs none of this.
    if (m_Rows.Count() == 0 || (!m_bPrinting && update.left > pane.left)) return;
    // The turned title stands in the first font heights of the margin.
    if (m_bPrinting || update.left < 8 + 2 * m_ReadoutFontHeight) {
        // The escapement of 900 tenths turns the title by 90 degrees.
        BeginText(dc, m_ReadoutFont, m_bPrinting != 0, 900);
        dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        // Centred on the whole plot area, so the calls for both panes put the title in the same
        // place.
        dc.TextOut(8, (m_PlotArea.top + m_PlotArea.bottom) / 2, "Time (sec)");
        dc.Restore();
    }
    BeginText(dc, m_ReadoutFont, m_bPrinting != 0);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Right, platform::TextVAlign::Top);
    const int half = m_ReadoutFontHeight / 2;
    const int newest = TimeLabelLine(pane, m_TimeLabelRows.Newest), oldest = TimeLabelLine(pane, m_TimeLabelRows.Oldest);
    // While the history holds a few spectra only, the oldest label gives way to the newest.
    const bool oldestApart = newest - oldest >= m_ReadoutFontHeight;
    for (const auto& [y, text, shown] :
         {std::tuple{newest, m_FirstTimeLabel, true}, std::tuple{oldest, m_LastTimeLabel, oldestApart}}) {
        // A label and its tick lie within two font heights round their line.
        if (!m_bPrinting && (y + 2 * m_ReadoutFontHeight < update.top || y - 2 * m_ReadoutFontHeight >= update.bottom))
            continue;
        dc.MoveTo(pane.left - 3, y);
        dc.LineTo(pane.left, y);
        if (shown) dc.TextOut(pane.left - 6, y - half, text);
    }
    dc.Restore();
}

// Draws the ticks and labels under the pane and the axis title at the bottom of the client area.
// Printing skips none of them.
void TSurfacePlot::DrawFrequencyAxis(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    if (!m_bPrinting && update.bottom <= pane.bottom) return;
    BeginText(dc, m_ReadoutFont, m_bPrinting != 0);
    dc.SetPen(platform::Pen{kBlackColour, 1, platform::PenStyle::Solid});
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    // A centred text reaches no further either side than half its characters at their widest.
    const int widest = QFontMetrics(platform::ResolveFont(m_ReadoutFont)).maxWidth();
    const auto misses = [&](int x, std::string_view text) {
        // The estimate avoids measuring each label: 4 characters at a widest of 12 pixels reach 24
        // to either side, plus 2 to spare.
        const int reach = int(text.size()) * widest / 2 + 2;
        return !m_bPrinting && (x + reach <= update.left || x - reach >= update.right);
    };
    for (const AxisLabel& label : m_FreqLabels) {
        const int x = pane.left + label.Position;
        if (misses(x, label.Text)) continue;
        dc.MoveTo(x, pane.bottom);
        dc.LineTo(x, pane.bottom + 3);
        if (!label.Text.empty()) dc.TextOut(x, pane.bottom + 3, label.Text);
    }
    const PixelRect client = GetClientRect();
    if (!misses(client.Width() / 2, "Frequency (Hz) "))
        dc.TextOut(client.Width() / 2, client.bottom - m_ReadoutFontHeight, "Frequency (Hz) ");
    dc.Restore();
}

void TSurfacePlot::DrawMarkers(Canvas& dc, const PixelRect& pane, const PixelRect& update) {
    // Markers lie entirely below the pane, so a repaint that ends at its bottom edge cannot touch
    // them.
    if (!m_pMarkers || (!m_bPrinting && update.bottom <= pane.bottom)) return;
    dc.Save();
    dc.SetDrawMode(platform::DrawMode::Copy);
    dc.SetPen(platform::Pen{kRedColour, 1, platform::PenStyle::Solid});
    for (int n = 0; n < kMarkerCount; ++n) {
        if (!m_pMarkers->MarkerEnable[n]) continue;
        const int column = FrequencyToColumn(m_Columns, m_pMarkers->MarkerFreq[n]);
        // A frequency without a column is not skipped but placed 999 pixels left of the pane's
        // edge.
        const int x = pane.left + (column == kNoColumn ? -999 : column);
        const int b = pane.bottom;
        // A small triangle with its tip 2 pixels below the pane, then a stem down from the middle
        // of its base.
        dc.MoveTo(x, b + 2);
        dc.LineTo(x - 2, b + 8);
        dc.LineTo(x + 2, b + 8);
        dc.LineTo(x, b + 2);
        dc.MoveTo(x, b + 8);
        dc.LineTo(x, b + 16);
    }
    dc.Restore();
}

// On the screen the picture is copied pixel for pixel from the pane's top left corner, so it must
// have been made at the pane's size. On paper it is stretched to fill the pane and gets a black
// frame.
void TSurfacePlot::BlitPaneBitmap(Canvas& dc, const QImage& bitmap, const PixelRect& pane, const PixelRect& update) {
    if (bitmap.isNull() || (!m_bPrinting && !pane.Intersects(update))) return;
    if (!m_bPrinting) {
        dc.CopyFrom(bitmap, PixelRect{0, 0, bitmap.width(), bitmap.height()}, pane.left, pane.top);
        return;
    }
    dc.Painter().drawImage(QRect(pane.left, pane.top, pane.Width(), pane.Height()), bitmap);
    dc.FrameRect(pane, kBlackColour);
}
