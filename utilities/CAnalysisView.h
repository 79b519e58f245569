#pragma once
// CAnalysisView: the small tool window of one single-value measurement (THD, THD+N, IMD, SNR,
// SINAD, noise figure, peak frequency, peak amplitude or total power). It shows one grid row per
// channel result of the current channel-processing mode, filled after every analysed block;
// peak frequency, peak amplitude and total power add a unit column and, when the spectrum views
// hold peaks, a peak-hold column.
//
// The frame creates and deletes the window (m_pAnalysisView, m_pNoiseFigureView) and hands it
// the chain and the records it reads; the close box asks the frame (UtilityWindowActions) to run
// its toggle command, which records the placement. GUI thread only.
#include <string>

#include "platform/core/WindowGeometry.h"
#include "utilities/AnalysisValueText.h"
#include "utilities/CGridToolWindow.h"

class TProcessingChain;
class TSpectralData;
struct FftSettings;
struct ScalingSettings;
struct SpectrumPlotSettings;

class CAnalysisView : public CGridToolWindow {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 102, IDM_COPY = 101 };
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 48;

    // What the viewer reads, all owned by the frame and outliving the window: the chain's
    // spectra, the analyzer settings, both channels' spectrum-view options (peak hold, colours)
    // and scaling.
    struct Sources {
        const TProcessingChain* chain = nullptr;
        const FftSettings* fft = nullptr;
        const SpectrumPlotSettings* spectrumOpts = nullptr;  // left, right
        const ScalingSettings* scaling = nullptr;            // left, right
    };

    // A hidden tool window of `parent`; reads "DisplayTimeInsteadOfSINAD" and
    // "DisplayTimeOffset" of section "Special" of the program ini at `programIniPath`.
    CAnalysisView(QWidget* parent, UtilityWindowActions& actions, const Sources& sources,
                  const std::string& programIniPath);
    ~CAnalysisView() override;

    // Places the window, makes the grid and runs InitializeWindow; shown unless `hidden`.
    void Create(AnalysisKind kind, const platform::ScreenRect& rect, bool hidden);
    // The title by kind, the layout, the size handler and the values.
    void InitializeWindow();
    // The number of result rows (result A, result B); stores which are present.
    int CountRows();
    // Columns, rows and colours of the grid, then UpdateValues.
    void LayoutGrid();
    // The newest block's values into the grid.
    void UpdateValues();
    // One tab-separated line per grid row up to the row count, as clipboard text.
    std::string ClipboardText();
    void CopyToClipboard();

    AnalysisKind Kind() const { return m_Kind; }
    bool TimeInsteadOfSinad() const { return m_DisplayTimeInsteadOfSINAD != 0; }

protected:
    void LayoutWindow() override;
    void OnGridRightClick(const QPoint& at) override;

private:
    PeakHoldViews PeakHoldSettings() const;
    bool ShowsTime() const { return m_Kind == kAnalysisSinad && m_DisplayTimeInsteadOfSINAD != 0; }
    void FillRow(int row, int channel, TSpectralData& spectrum, bool peakHoldColumn, bool rowHeld);

    // The chain's spectrum of channel result k (0, 1) in the current channel-processing mode.
    TSpectralData* ResultSpectrum(int k) const;

    Sources m_Sources;
    AnalysisKind m_Kind = kAnalysisThd;
    bool m_bResultA = false;
    bool m_bResultB = false;
    int m_DisplayTimeInsteadOfSINAD = 0;
    float m_DisplayTimeOffset = 0.0f;
};
