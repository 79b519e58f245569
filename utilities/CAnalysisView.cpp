/*
 * Shows one kind of measurement, a row per channel result, as a number with an optional held peak
 * and unit. Create fixes the kind and makes the grid; InitializeWindow then runs LayoutGrid,
 * LayoutWindow and UpdateValues in that order. LayoutGrid chooses rows, columns and colours, and
 * UpdateValues refills the cells through FillRow, relying on the column count LayoutGrid left in
 * the grid. CountRows does more than count: it refreshes m_bResultA and m_bResultB, which
 * UpdateValues reads. Spectra and settings are looked up in m_Sources at each pass.
 */
#include "utilities/CAnalysisView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TProcessingChain.h"
#include "analysis/TSpectralData.h"
#include "platform/core/IniFile.h"
#include "platform/ui/WidgetPlacement.h"
#include "plots/SpectrumPlotSettings.h"
#include "utilities/CDataGrid.h"
#include "utilities/UtilityWindowActions.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
// The channel-processing modes with a second result: both channels, and the two transfer
// functions with their coherence.
constexpr int kBothChannels = 2;
constexpr int kTransferLeftOverRightCoherence = 11;
constexpr int kTransferRightOverLeftCoherence = 12;

}  // namespace

CAnalysisView::CAnalysisView(QWidget* parent, UtilityWindowActions& actions, const Sources& sources,
                             const std::string& programIniPath)
    : CGridToolWindow(parent, actions, "Analysis Viewer", false, kMinRowHeight), m_Sources(sources) {
    // Both settings are read at construction; an offset text that is no number reads as 0.
    const platform::IniFile ini(programIniPath);
    m_DisplayTimeInsteadOfSINAD = ini.ReadInt("Special", "DisplayTimeInsteadOfSINAD", 0);
    m_DisplayTimeOffset = std::strtof(ini.ReadString("Special", "DisplayTimeOffset", "0.0").c_str(), nullptr);
}

CAnalysisView::~CAnalysisView() = default;

void CAnalysisView::Create(AnalysisKind kind, const platform::ScreenRect& rect, bool hidden) {
    m_Kind = kind;
    // A stored or default rectangle may be empty; the size handler grows it to fit the grid.
    platform::PlaceWindow(*this, rect);
    MakeGrid(IDC_GRID);
    InitializeWindow();
    if (!hidden) show();
}

void CAnalysisView::InitializeWindow() {
    setWindowTitle(QString::fromUtf8(AnalysisTitle(m_Kind, m_DisplayTimeInsteadOfSINAD == 1)));
    LayoutGrid();
    LayoutWindow();
    UpdateValues();
}

TSpectralData* CAnalysisView::ResultSpectrum(int k) const {
    return m_Sources.chain->ChannelSpectrum(m_Sources.fft->ChannelProcessing, k);
}

int CAnalysisView::CountRows() {
    const int mode = m_Sources.fft->ChannelProcessing;
    // The second result depends on the mode: mode 2 needs the chain's second spectrum, modes 11
    // and 12 its coherence, and other modes have none, whatever the chain holds.
    m_bResultA = ResultSpectrum(0) != nullptr;
    m_bResultB = (mode == kBothChannels && m_Sources.chain->Spectrum(1)) ||
                 ((mode == kTransferLeftOverRightCoherence || mode == kTransferRightOverLeftCoherence) &&
                  m_Sources.chain->Coherence());
    // The file time belongs to no channel, so one row serves however many results exist.
    if (ShowsTime()) return 1;
    return int(m_bResultA) + int(m_bResultB);
}

PeakHoldViews CAnalysisView::PeakHoldSettings() const {
    return {m_Sources.spectrumOpts[0].PeakHold, m_Sources.spectrumOpts[1].PeakHold,
            m_Sources.fft->IndependentScalingAndCalibration != 0};
}

void CAnalysisView::LayoutGrid() {
    if (!m_pGrid) return;
    m_pGrid->setGeometry(0, 0, width(), height());
    const int rows = CountRows();
    if (m_Kind == kAnalysisNoiseFigure) {
        m_pGrid->SetColumnCount(1);
        m_pGrid->SetRowCount(1);
    } else {
        int columns = 1;
        // A kind with a unit has value and unit, or value, held value and unit; a count of 3 is
        // what the code below and UpdateValues take as the sign of a peak-hold column.
        if (AnalysisHasUnitColumn(m_Kind)) columns = AnalysisPeakHoldColumn(PeakHoldSettings(), rows) ? 3 : 2;
        m_pGrid->SetColumnCount(columns);
        m_pGrid->SetRowCount(rows);
    }
    const bool coloured = m_pGrid->ColumnCount() == 3;
    for (int row = 0; row < 2; ++row) {
        // Black first, as a cell may still hold a colour from an earlier layout: going from three
        // columns to two must not leave the line and peak colours behind.
        for (int column = 0; column < 3; ++column) m_pGrid->Cell(row, column)->TextColour = kBlack;
        if (coloured) {
            m_pGrid->Cell(row, 0)->TextColour = m_Sources.spectrumOpts[row].LineColor;
            m_pGrid->Cell(row, 1)->TextColour = m_Sources.spectrumOpts[row].PeakColor;
        }
    }
    UpdateValues();
}

void CAnalysisView::UpdateValues() {
    if (!m_pGrid) return;
    // The noise figure fills a single cell and bypasses the rows per result; an input format
    // without exactly two channels gets the text instead.
    if (m_Kind == kAnalysisNoiseFigure) {
        if (m_Sources.fft->Format.NumChannels == 2)
            m_pGrid->SetCellValue(m_Actions.GetNoiseFigure(), 0, 0);
        else
            m_pGrid->SetCellText(0, 0, "N/A - Stereo Required");
        m_pGrid->InvalidateColumns(0, 0);
        return;
    }
    // Called for the two result flags, not the count: a result may have come or gone since the
    // last layout.
    CountRows();
    const PeakHoldViews views = PeakHoldSettings();
    const bool peakHoldColumn = m_pGrid->ColumnCount() == 3;
    // The row advances only past a present result, so a lone second result lands in row 0, while
    // channel still picks its own scaling and peak-hold setting.
    int row = 0;
    TSpectralData* results[2] = {m_bResultA ? ResultSpectrum(0) : nullptr, m_bResultB ? ResultSpectrum(1) : nullptr};
    for (int channel = 0; channel < 2; ++channel) {
        if (!results[channel]) continue;
        FillRow(row, channel, *results[channel], peakHoldColumn, AnalysisRowHasPeakHold(views, channel));
        ++row;
    }
    m_pGrid->InvalidateColumns(0, peakHoldColumn ? 1 : 0);
}

void CAnalysisView::FillRow(int row, int channel, TSpectralData& spectrum, bool peakHoldColumn, bool rowHeld) {
    CDataGrid& grid = *m_pGrid;
    if (!AnalysisHasUnitColumn(m_Kind)) {
        float value = 0.0f;
        switch (m_Kind) {
        case kAnalysisThd: value = spectrum.GetThd(); break;
        case kAnalysisThdN: value = spectrum.GetThdN(); break;
        case kAnalysisImd: value = spectrum.GetImd(); break;
        case kAnalysisSnr: value = spectrum.GetSnr(); break;
        // Only SINAD gets here: UpdateValues serves the noise figure itself, and the remaining
        // kinds have a unit column.
        default: value = spectrum.GetSinad(); break;
        }
        if (ShowsTime()) {
            char text[64];
            std::snprintf(text, sizeof text, "%6.6f", m_Actions.GetFilePositionTime(false) + m_DisplayTimeOffset);
            grid.SetCellText(row, 0, text);
        } else {
            grid.SetCellText(row, 0, FormatDistortionText(m_Kind, value));
        }
        return;
    }
    // Bands in octave mode, bins otherwise.
    const unsigned first = spectrum.GetFirstBin();
    const unsigned last = spectrum.GetLastBin();
    const ScalingSettings& scaling = m_Sources.scaling[channel];
    const bool logarithmic = scaling.AmpScaleType == kAmpScaleDb;
    std::string value, held, unit;
    if (m_Kind == kAnalysisPeakFrequency) {
        float frequency = 0.0f;
        spectrum.FindNthPeak(first, last, &frequency, nullptr, 0);
        value = FormatFrequencyText(frequency);
        held =
            FormatFrequencyText(HeldPeakFrequency(frequency, spectrum.GetPeakHoldMaxFrequency(int(first), int(last))));
        unit = "Hz";
    } else if (m_Kind == kAnalysisPeakAmplitude) {
        float level = 0.0f;
        spectrum.FindNthPeak(first, last, nullptr, &level, 0);
        value = FormatLevelText(level, logarithmic);
        held = FormatLevelText(spectrum.GetPeakHoldMax(int(first), int(last)), logarithmic);
        unit = FormatWeightedUnit(spectrum.GetUnitsLabel(true), scaling.StandardWeighting);
    } else {
        // The m_NumBins < 2 test keeps the unsigned subtraction below from wrapping. With 1025
        // bins and last at 1024 the sum ends at 1023; in octave mode last is used as it is.
        const int weighting = spectrum.m_TotalPowerWeighting;
        // Averaging never forms the last bin, and its live power keeps the reset marker −999:
        // summed in, it would make every live total read −999. The averaged total is 0 there.
        const unsigned lastFormed =
            spectrum.IsOctaveMode() || spectrum.m_NumBins < 2 ? last : std::min(last, spectrum.m_NumBins - 2);
        const float live = spectrum.GetTotalPower(
            first, lastFormed, static_cast<unsigned short>(spectrum.m_AmpScaleType), weighting, true);
        value = FormatLevelText(live, logarithmic);
        // Taking the larger of the two keeps the held total from reading below the live one: live
        // −20.5 with a hold of −999 gives "-20.50" on a logarithmic scale.
        held =
            FormatLevelText(std::max(live, spectrum.GetPeakHoldTotalPower(first, lastFormed, weighting)), logarithmic);
        unit = FormatWeightedUnit(spectrum.GetUnitsLabel(true), scaling.TotalPowerWeighting);
    }
    grid.SetCellText(row, 0, value);
    if (peakHoldColumn) {
        grid.SetCellText(row, 1, rowHeld ? held : std::string("Off"));
        grid.SetCellText(row, 2, unit);
    } else {
        grid.SetCellText(row, 1, unit);
    }
}

void CAnalysisView::LayoutWindow() {
    if (!m_pGrid || m_bLayingOut) return;
    // FitRows may resize the window and so re-enter this handler, which the flag stops. LayoutGrid
    // has to follow it, since it takes the grid's size from the window.
    m_bLayingOut = true;
    FitRows(std::max(m_pGrid->ColumnCount(), 1), 0, kMinRowHeight, kMaxRowHeight,
            [](int rowHeight) { return 3 * rowHeight + 20; });
    LayoutGrid();
    m_bLayingOut = false;
}

std::string CAnalysisView::ClipboardText() {
    std::string text;
    if (!m_pGrid) return text;
    const int columns = m_pGrid->ColumnCount();
    // One-column grids, such as those of the distortion kinds and the noise figure, yield an empty
    // text.
    if (columns != 2 && columns != 3) return text;
    const int rows = CountRows();
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0) text += '\t';
            text += m_pGrid->Cell(row, column)->Text;
        }
        text += "\r\n";
    }
    return text;
}

void CAnalysisView::CopyToClipboard() {
    CopyTextToClipboard([this] { return ClipboardText(); }, "CopyToClipboard() - insufficient memory");
}

void CAnalysisView::OnGridRightClick(const QPoint& at) {
    // 0 is the index of the menu's sole entry; any other answer copies nothing.
    if (TrackGridMenu(at, {"Copy to clipboard"}) == 0) CopyToClipboard();
}
