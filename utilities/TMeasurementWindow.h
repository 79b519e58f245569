#pragma once
// TMeasurementWindow: what the two measurement windows on the plot base share, the RT-60 window
// (TReverb) and the THD-versus-frequency window (TTHDFreq). Each plays a test signal through the
// frame's output port while the frame's input port records the answer, watches the recording
// fill by a poll timer of its own, then analyses it inline, polling for Esc; meanwhile the
// program takes no other input (platform::UserInputBlock). The base holds the frame's interfaces
// and the records both read, the run's steps on the ports, the held-off input, the Esc key of
// the window and of its controls, the strip's buttons and progress bar, the result files'
// folder and dialogs, the close query and the watermark.
//
// The ports stay the frame's (SoundPorts). A window that made them play or record its buffers
// stops and closes them before the buffers go: a new run, an abort, the window's end. Without a
// window (a test without a display) the object still measures, loads and saves. GUI thread only.
#include <memory>
#include <string>

#include "app/DataPaths.h"
#include "plots/TPlotBase.h"

class QObject;
class QProgressBar;
class QPushButton;
class SoundPorts;
class TWaveData;
class UtilityWindowActions;
struct FftSettings;
struct TWaveFormat;
struct UtilityWindowContext;
namespace platform {
struct FileDialogRequest;
class TimerService;
class UserInputBlock;
}  // namespace platform

class TMeasurementWindow : public TPlotBase {
public:
    // The recording's poll, and the windows' icon.
    static constexpr unsigned kPollIntervalMs = 100;
    static constexpr int kIconResource = 106;

    ~TMeasurementWindow() override;

    // ---- the run
    virtual void OnTimer(int id) = 0;
    // Esc (27) while measuring cancels the run.
    void OnChar(int key);
    virtual void AbortMeasurement() = 0;
    // A command of the window's buttons and menus.
    virtual void OnCommand(int id) = 0;
    bool IsMeasuring() const { return m_bMeasuring != 0; }
    // The program takes no input but this window's Esc key.
    bool IsInputBlocked() const { return m_pInputBlock != nullptr; }

    // ---- results and closing
    virtual void OnSave() = 0;
    // True when nothing unsaved would be lost: the data is unchanged, the settings do not ask,
    // or the user answered Yes (after the save) or No; false on Cancel.
    virtual bool QueryClose();
    void OnClose() override;
    // The base's show-logo flag does not apply: only printing and HideLogo hide the watermark.
    void DrawWatermark(platform::Canvas& dc, const platform::PixelRect& rect,
                       const platform::PixelRect& update) override;
    void OnSize(int type, int cx, int cy) override;
    QWidget* Control(int id) const { return ChildControl(id); }

    std::string m_FileName;  // shown in the title; empty for unsaved data
    uint8_t m_bBuilding = 1;
    uint8_t m_bMeasuring = 0;
    uint8_t m_bDataChanged = 0;
    std::string m_ProgressCaption;

protected:
    // The order in which a window stops and closes the frame's ports.
    enum class PortRelease { InputFirst, OutputFirst };
    // `pollTimer` is the window's timer that watches the recording; `changedQuestion` asks
    // whether unsaved results are to be saved; `folder` holds the result files.
    TMeasurementWindow(const UtilityWindowContext& context, int pollTimer, const char* changedQuestion,
                       DataFolder folder, PortRelease release);
    // The first step of the derived window's destructor, while its buffers are still there: the
    // poll stopped, the ports released, the frame's running flag cleared when a run was going
    // on, the program's input given back.
    void LetGoOfFrame();

    // The run's cancel flag, and whether the settings ask before unsaved results go.
    virtual uint8_t& CancelFlag() = 0;
    virtual bool PromptsToSave() const = 0;

    // ---- the controls
    // The window takes the keyboard's focus and watches its keys; nothing without a window.
    bool WatchWindowKeys();
    // `object`'s Esc key reaches the window too.
    void WatchKeys(QObject* object);
    // A strip button (named by `id`, in the readout font, Esc watched) that runs OnCommand(id).
    QPushButton* MakeButton(int id, const char* text);
    QProgressBar* MakeProgressBar(int id);
    // The window brought to the front of the MDI area, and given the focus with `focus`.
    void Activate(bool focus);
    // The caption above the progress bar, in `band`, over the button face.
    void DrawCaption(platform::Canvas& dc, const platform::PixelRect& band);

    // ---- the run on the frame's ports
    // The analyzer's run and the generator stopped, the ports let go of and deleted: the run
    // makes them anew.
    void TakeOverPorts();
    // Stops and closes the ports when this window made them play or record its buffers; the
    // port objects stay the frame's.
    void ReleasePorts();
    // The input port (made when the frame has none; with `reopen`, closed first) opened for
    // `format`, recording into `recording` in 8192-frame buffers. False, told, when it does not
    // open, and false when it does not take the buffers (it has told why).
    bool RecordThroughInput(const TWaveFormat& format, TWaveData* recording, bool reopen);
    // The output port (made when the frame has none, else stopped) opened for `signal`'s format
    // and playing it once. False, told, when it does not open or does not take the signal.
    bool PlayThroughOutput(TWaveData* signal);
    // Starts the input, and the output unless the callback driver starts both; false when a
    // port does not start.
    bool StartPorts();
    // The peak (PeakAbsolute) of the newest 2048 frames of each of `channels` channels of the
    // input, stored as `format` stores one channel; a level stays as it was when nothing is read.
    void ReadInputLevels(const TWaveFormat& format, int channels, int* levels);
    // The program's input held off while the window measures, and given back.
    void BlockUserInput();
    void ReleaseUserInput();
    // The frame's running flag set or cleared, then the status bar's `statusbarPart` refreshed.
    void SetFrameRunning(bool running, int statusbarPart);

    // ---- result files
    // A name of more than 3 characters that does not start with "/" lies in the result folder.
    std::string FullResultPath(const char* name) const;
    // The file dialog on `request`, starting in the result folder's last-browsed place, which
    // then moves to the chosen file's folder; "" when cancelled.
    std::string AskResultFile(platform::FileDialogRequest request, bool save);

    UtilityWindowActions& m_Actions;
    SoundPorts& m_Ports;
    const FftSettings& m_Fft;
    const DataPaths& m_DataPaths;
    DataPaths& m_WorkingPaths;
    std::unique_ptr<platform::TimerService> m_pTimers;
    uint8_t m_bPortsInUse = 0;  // the frame's ports play or record this window's buffers

private:
    class KeyWatch;

    const int m_PollTimer;
    const char* const m_ChangedQuestion;
    const DataFolder m_Folder;
    const PortRelease m_PortRelease;
    std::unique_ptr<platform::UserInputBlock> m_pInputBlock;
    std::unique_ptr<KeyWatch> m_pKeyWatch;
};
