#pragma once
// TReverb: the reverberation-time (RT-60) window, a measurement window of its own. It holds one
// measurement (ReverbMeasurement: the live run's stimulus and recording, the slices, the
// reverberation times) and shows it in three views: the reverberation times of the bands as
// bars (1), the decay of one band over time (2) and a 3-D surface of every band's decay (3);
// view 0 says that there is nothing to show. Above the plot: Start, the three view buttons, the
// progress bar with its caption, the decay time span and band lists and the decay start offset;
// beside it Load, Save, Print and Options.
//
// A live run ("Start") plays the stimulus through the frame's output port while the frame's
// input port records it; timer 1400 (the window's own timers) watches the recording fill, then
// the analysis runs inline, polling for Esc (TMeasurementWindow). The ports the run took stay
// in the frame, stopped and closed once the window no longer needs them, so they never hold the
// window's buffers. A segment of the open wave file (CMainFrame::ComputeReverbFromSegment) is
// measured within one call.
//
// The frame makes the window through its toggle command (57823) and owns it; the window reads
// and writes the ReverbSettings it is handed. GUI thread only.
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "utilities/ReverbMeasurement.h"
#include "utilities/TMeasurementWindow.h"

class PinkNoiseRecording;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TLimitScroll;
class TWaveFile;
struct ReverbSettings;

// One item of the window's pop-up menus; id 0 is a separator.
struct ReverbMenuItem {
    int id = 0;
    const char* text = "";
};

class TReverb : public TMeasurementWindow {
public:
    enum ControlId : int {
        kStart = 701,
        kReverbTimes = 702,
        kDecayPlot = 703,
        kSurfacePlot = 704,
        kProgress = 705,
        kKindOrBandList = 706,
        kLoad = 707,
        kSave = 708,
        kPrint = 709,
        kOptions = 710,
        kDecayTimeList = 711,
        kOffsetEdit = 720,
        kOffsetSpin = 721,
        kCopyAsText = 801,
        kCopyBitmap = 802,
        kProperties = 804,
        kHelp = 805,
        kSetDecayStart = 810,
        kClearDecayStart = 811,
        kPlotProperties = 1500,
        kHelpCommand = 1501,
        kCopyBitmapCursor = 1502,
        kCopyCursorValues = 1503,
    };
    static constexpr int kPollTimer = 1400;
    static constexpr int kHelpContext = 650;
    static constexpr const char* kTitle = "Reverberation Time (RT-60)";
    static constexpr const char* kMemoryText = "Reverb Error - insufficient memory avaiable to continue processing.";

    // Construction defaults of the window: FFT 8192 at 95 %, no data, view 0, the maximum decay
    // time from `settings`, its timing and an empty slice table.
    TReverb(const UtilityWindowContext& context, ReverbSettings& settings);
    // Stops and closes the frame's ports first when they still play or record the window's
    // buffers, then frees the buffers and the controls.
    ~TReverb() override;

    // ---- the live run
    void OnStart();
    // Timer 1400: the recording's poll.
    void OnTimer(int id) override;
    void AbortMeasurement() override;
    void AnalyzeRecording();
    // The stimulus's output port: closes a previous output, opens the frame's port (made for the
    // device choice when there is none) with the stimulus's format and gives it the stimulus.
    void StartPlayback();
    // ---- the segment measurement
    void MeasureSegment(float startSeconds, float endSeconds, TWaveFile* wave);
    // ---- the measurement's steps, forwarded to the measurement with the frame's settings
    void ComputeTiming();
    void AllocateSlices();
    bool BuildStimulus();
    void FindSyncTone();
    void EvaluateLevels();
    void ComputeDecays();
    void NormalizeDecays();
    void SmoothDecays();
    void ComputeReverbTimes();
    // ---- the progress bar; SetProgress also polls for Esc and answers whether it was pressed
    void ShowProgress();
    bool SetProgress(int percent, const char* text);
    void HideProgress();

    // ---- views, lists and offset
    void OnReverbTimes();
    void OnDecayPlot();
    void OnSurfacePlot();
    // A value above 1000 or below 0 becomes 0; stored, written into the offset edit (whose change
    // evaluates again) and, with slices, the spin's step set to one slice interval.
    void SetStartOffset(int ms);
    void OnStartOffsetChanged();
    void OnKindOrBandSelected();
    void OnDecayTimeSelected();
    // A command of the window's buttons and menus (the ids above).
    void OnCommand(int id) override;

    // ---- files and options
    void OnLoad();
    void OnSave() override;
    // A name of more than 3 characters that does not start with "/" lies in the reverb folder.
    bool LoadFile(const char* name);
    bool SaveFile(const char* name);
    void OnOptions();
    void OnPrint();
    void CopyAsText();
    // Palettes are a thing of the past: the window has none, and both answer so.
    virtual int QueryNewPalette();
    virtual bool PaletteChanged();

    // ---- the plot base's operations
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void RefreshPlot() override;
    void OnPlotMouseMove(unsigned flags, int x, int y) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;

    // Shows a pop-up menu at the client point; the chosen command, 0 for none. Tests answer it.
    virtual int TrackPopupMenu(const std::vector<ReverbMenuItem>& items, QPoint at);
    std::vector<ReverbMenuItem> ContextMenu() const;
    static std::vector<ReverbMenuItem> CursorMenu();
    // The method box of a printout: the extrapolation and smoothing methods, framed.
    void PrintMethodBox(platform::Canvas& dc, const PrintOptions& options);

    // ---- state the frame and the status bar read
    int LevelMeterValue() const { return m_LevelMeter; }
    ReverbSettings& Settings() const { return m_Settings; }
    // The decay start slice under the current offset.
    int32_t DecayStart() const;
    // The labels under the bars of view 1: each band's centre, "Wide" for the last.
    std::vector<std::string> BarLabels() const;

    ReverbMeasurement m_Data;
    int32_t m_ViewMode = 0;  // 0 none, 1 reverberation times, 2 decay, 3 3-D surface
    int m_LevelMeter = ReverbMeasurement::kNoLevel;

protected:
    uint8_t& CancelFlag() override { return m_Data.m_bCancel; }
    bool PromptsToSave() const override;

private:
    void CreateControls();
    void LayoutControls();
    void FillLists();
    void UpdateTitleText();
    void DrawProgressCaption(platform::Canvas& dc);
    void PaintBars(platform::Canvas& dc);
    void PaintDecay(platform::Canvas& dc);
    void PaintSurface(platform::Canvas& dc);
    void PaintMessage(platform::Canvas& dc, const char* text, bool opaque);
    void DrawFrequencyLabel(platform::Canvas& dc, int x, int index, const std::string& text);

    ReverbSettings& m_Settings;
    std::shared_ptr<const PinkNoiseRecording> m_pPinkNoise;

    // ---- controls (children of the window; null without one)
    QPushButton* m_pStartBtn = nullptr;
    QPushButton* m_pTimesBtn = nullptr;
    QPushButton* m_pDecayBtn = nullptr;
    QPushButton* m_pSurfaceBtn = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QComboBox* m_pDecayTimeList = nullptr;
    QComboBox* m_pKindList = nullptr;
    QLineEdit* m_pOffsetEdit = nullptr;
    TLimitScroll* m_pOffsetSpin = nullptr;
    QPushButton* m_pLoadBtn = nullptr;
    QPushButton* m_pSaveBtn = nullptr;
    QPushButton* m_pPrintBtn = nullptr;
    QPushButton* m_pOptionsBtn = nullptr;
};
