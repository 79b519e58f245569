#pragma once
// TTHDFreq: the THD-versus-frequency window, a measurement window of its own. It plays a
// stepped-sine test signal through the frame's output port while the frame's input port records
// the device's answer; timer 1500 (the window's own timers) watches the recording fill, then the
// analysis runs inline, polling for Esc (TMeasurementWindow), and the window plots THD or THD+N
// in percent against frequency: one pane for the left channel, or two (left above right), with
// optional limit curves. Results save and load as .thd files.
//
// The ports the run took stay in the frame; the window stops and closes them before the buffers
// they play or record go (a new run, an abort, the window's end), so they never hold freed memory.
//
// The frame makes the window through its toggle command (57818) and owns it; the window reads and
// writes the ThdFreqSettings it is handed. GUI thread only.
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "utilities/TMeasurementWindow.h"
#include "utilities/ThdFreqMeasurement.h"
#include "utilities/ThdFreqScales.h"

class TOverlayData;
class QProgressBar;
class QPushButton;
struct ThdFreqSettings;

class TTHDFreq : public TMeasurementWindow {
public:
    enum ControlId : int {
        kStart = 101,
        kProgress = 105,
        kLoad = 107,
        kSave = 108,
        kPrint = 109,
        kOptions = 110,
        kCopyAsText = 802,
        kProperties = 1500,
        kHelp = 1501,
        kCopyBitmap = 1502,
    };
    static constexpr int kPollTimer = 1500;
    static constexpr int kHelpContext = 745;
    // The recording counts as complete this close to its end.
    static constexpr uint32_t kFullMargin = 4092;
    static constexpr const char* kNoData = "Data not available. Press Start to begin.";
    static constexpr const char* kInProgress = "Measurement in progress.  Please wait or press the <Esc> key to abort.";
    static constexpr const char* kTooLow =
        "The signal is too low for accurate results (<-40dBfs). Check the cables and signal level.";
    static constexpr const char* kOverload =
        "The signal overloaded (clipped) the input. Adjust the signal level and restart";

    TTHDFreq(const UtilityWindowContext& context, ThdFreqSettings& settings);
    // Stops and closes the frame's ports first when they still play or record the window's
    // buffers, then frees the buffers and the controls.
    ~TTHDFreq() override;

    // ---- the run
    void OnStart();
    void OnTimer(int id) override;
    int32_t GetStepPlan(int32_t* firstBand);
    bool PrepareSignal();
    void StartRecording();
    void StartPlayback();
    void FinishMeasurement();
    void AbortMeasurement() override;
    void FindSyncTone();
    void ComputeDistortion();
    // The progress bar and its caption; also polls for Esc, which sets the abort flag.
    void SetProgress(int percent, const char* text);
    void HideProgress();

    // ---- results
    // 1 when a result of the channel (0 left, 1 right) lies above its limit file's curve, 0 when
    // none does, −1 without results of the channel, −2 when its limit is off, unnamed or unreadable.
    int CompareWithLimitFile(int channel);
    // A name of more than 3 characters that does not start with "/" lies in the THD folder.
    bool LoadFile(const char* name);
    bool SaveFile(const char* name);
    void OnLoad();
    void OnSave() override;
    void OnOptions();
    void OnPrint() { Print(true); }
    void Print(bool withDialogs);
    void OnCopyAsText();
    void OnCopyAsBitmap();
    // The clipboard text of the results: "%g\t%g\t%g" (two channels) or "%g\t%g" lines.
    std::string ResultsText() const;
    // The message the panes show, or null.
    const char* StatusMessage() const;
    // The window title for the current results.
    std::string TitleText() const;
    void OnCommand(int id) override;

    // ---- the plot base's operations
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void RefreshPlot() override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    // Shows the context menu at the client point; the chosen command, 0 for none. Tests answer it.
    virtual int TrackContextMenu(QPoint at);

    // ---- state the frame, the status bar and tests read
    // The published input level of a channel (0 … 100), −999 when there is none.
    int LevelMeterValue(int channel) const { return m_Level[channel == 1 ? 1 : 0]; }
    ThdFreqSettings& Settings() const { return m_Settings; }
    // The pixel tables of the last refresh.
    const std::vector<float>& FrequencyTable() const { return m_FreqTable; }
    const std::vector<float>& ValueTable() const { return m_ValueTable; }
    const std::vector<ThdFreqLabel>& FrequencyLabels() const { return m_FreqLabels; }
    const std::vector<ThdFreqLabel>& ValueLabels() const { return m_ValueLabels; }

    ThdFreqMeasurement m_Data;

protected:
    uint8_t& CancelFlag() override { return m_Data.m_bCancel; }
    bool PromptsToSave() const override;

private:
    void CreateControls();
    void PlaceControls();
    void BuildTables();
    // The channel's limit curve read from its file, or null when the limit is off or unnamed.
    std::unique_ptr<TOverlayData> ReadLimit(int channel) const;
    void DrawProgressCaption(platform::Canvas& dc);
    void PaintPane(platform::Canvas& dc, const platform::PixelRect& pane, int channel, bool lower,
                   const TOverlayData* limit);
    void DrawResultCurve(platform::Canvas& dc, const platform::PixelRect& pane, const ThdFreqPoint* points);
    void DrawLimitCurve(platform::Canvas& dc, const platform::PixelRect& pane, const TOverlayData* limit);

    ThdFreqSettings& m_Settings;
    int m_Level[2] = {ThdFreqMeasurement::kNoLevel, ThdFreqMeasurement::kNoLevel};
    std::vector<float> m_FreqTable;
    std::vector<float> m_ValueTable;
    std::vector<ThdFreqLabel> m_FreqLabels;
    std::vector<ThdFreqLabel> m_ValueLabels;

    QPushButton* m_pStartBtn = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pLoadBtn = nullptr;
    QPushButton* m_pSaveBtn = nullptr;
    QPushButton* m_pPrintBtn = nullptr;
    QPushButton* m_pOptionsBtn = nullptr;
};
