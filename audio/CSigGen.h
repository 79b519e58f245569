#pragma once
// CSigGen: the signal generator's tool window. Two lists choose each channel's waveform, the
// Details buttons open the chosen waveform's settings dialog, Level opens the output level
// dialog, and Run starts the output, after which only a Stop button remains. The settings live
// in the frame (GeneratorSettings) and outlive the window; the window owns the signal buffer,
// which its build thread computes whenever a setting changes, and its own output port, which
// plays the buffer, looping or once (a one-shot signal ends by timer 302).
//
// Builds: the window starts a build on a copy of the settings (WaveformBuildThread) and takes
// its result on the GUI thread, from the build's done notice or from a wait that saw the build
// end, whichever comes first: the build's messages are shown, then its buffer replaces the old
// one (an output still playing the old buffer is stopped first). The notice of a build that a
// newer one replaced is dropped. A build that an abort request cut short while no newer build
// replaced it is started again, so the signal always matches the settings. The window never
// touches a buffer the build thread writes.
//
// Ownership: the frame creates and deletes the window (its m_pSigGen); deleting it waits for a
// running build and closes the output. The window reaches the frame only through the context
// it is handed (UtilityWindowContext). GUI thread only; the build thread only posts to it.
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/GeneratorFormat.h"
#include "audio/GeneratorSettings.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/WaveformBuildThread.h"
#include "platform/ui/CanvasBacking.h"

class QComboBox;
class QPushButton;
class SoundPorts;
class TSoundOutput;
class TWaveData;
class UtilityWindowActions;
struct DataPaths;
struct FftSettings;
struct UtilityWindowContext;
namespace platform {
class TimerService;
class WidgetPlacement;
}  // namespace platform

class CSigGen : public QWidget {
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_RUN = 401,
        IDC_STOP = 402,
        IDC_LEVEL = 403,
        IDC_LEFT_LIST = 404,
        IDC_RIGHT_LIST = 405,
        IDC_LEFT_DETAILS = 406,
        IDC_RIGHT_DETAILS = 407,
    };
    static constexpr int kOneShotTimer = 302;
    static constexpr int kIdleWidth = 232;  // window sizes with their frame
    static constexpr int kIdleHeight = 136;
    static constexpr int kRunningWidth = 72;
    static constexpr int kRunningHeight = 74;
    // How long a wait for the build lasts before it gives up (101 periods of 100 ms).
    static constexpr int kBuildWaitMs = 10100;

    // A tool window of the frame titled "SigGen", owned by the context's main window (or none),
    // at `left`, `top` with the idle size, showing and editing `settings`, which outlive it. It
    // has no controls until CreatePanel.
    CSigGen(const UtilityWindowContext& context, GeneratorSettings& settings, int left, int top);
    // Raises the abort request and waits for a running build; stops and deletes the output port.
    ~CSigGen() override;
    CSigGen(const CSigGen&) = delete;
    CSigGen& operator=(const CSigGen&) = delete;

    // The controls in the panel font, both lists filled, the pink-noise recording loaded, the
    // first build started, and the window shown (unless the main window is minimised).
    void CreatePanel();
    // The idle layout (every control but Stop) or the running one (Stop only), by the running flag.
    void LayoutPanel();

    // ---- operations other parts of the program call
    // Starts the output once the build has ended; nothing while it runs, or when the wait gives up.
    void Start();
    // Stops the output at once (and the one-shot timer); nothing while a build is under way.
    void Stop();
    // Stop, or with the callback driver while the analyzer acquires, the analyzer's Stop (which
    // stops the generator too: both share the driver).
    void StopOrStopAll();
    // Stops the output (by the rule above), starts a new build and refreshes the lists.
    void Rebuild();
    void StartBuildThread();
    // Waits for the build to end (taking its result); true when it gave up after kBuildWaitMs.
    bool WaitForBuild();
    // Writes the signal `count` times into a wave file at `path`; false (reported) when it fails,
    // leaving no file there.
    bool SaveSignalAsWaveFile(const std::string& path, int count);
    // Selects waveform `code` (0 to 16) for channel 0 or 1 and waits for its build; false for
    // another code or when the wait for a running build gives up.
    bool SetWaveformType(int channel, int code);
    // One tone of `frequency` Hz (at most half the analyzer's rate) at `level` dB (-96 to 0) as the
    // channel's multiple-tones waveform; false for a negative frequency (nothing changes) or when
    // the wait gives up.
    bool SetTone(float frequency, float level, int channel);
    void RequestAbort();

    // ---- handlers of the window's controls, messages and timer
    void OnWaveformChange(int channel);
    void OnDetails(int channel);
    void OnLevel();
    void OnRightListFocus();
    void OnTimer(int id);
    // The done notice of build `buildNumber`; a stale one is dropped. Returns 1.
    int OnBuildDone(uint32_t buildNumber);
    // The settings dialog of the channel's waveform, for the current generator rate; true after
    // OK and for a waveform without settings.
    bool EditWaveformSettings(GeneratorChannelSettings& channel);
    void UpdateFormat();

    // ---- state, read by other parts of the program
    bool IsRunning() const { return m_bRunning; }
    // A build was started whose result the window has not taken yet.
    bool IsBuilding() const { return m_PendingBuild != 0; }
    // The number of that build; 0 when none is pending.
    uint32_t GetPendingBuild() const { return m_PendingBuild; }
    const TWaveData* GetSignal() const { return m_pSignal.get(); }
    uint32_t GetSignalLength() const { return m_SignalLength; }
    const GeneratorFormat& GetFormat() const { return m_Format; }
    TSoundOutput* GetOutputPort() const { return m_pOutput.get(); }
    QWidget* Control(int id) const;
    platform::TimerService& Timers() const { return *m_pTimers; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditScope;
    class QuietFocus;

    bool StartOutput();
    void FillWaveformList(int channel);
    void UpdateDetailsButtons();
    void FinishBuild();
    void DeleteOutputPort();
    // The window at this size with its frame, its top-left corner kept.
    void ResizeWindow(int width, int height);
    // 1625 to 1627 for the frame's status bar, when it has one.
    void SendToStatusbar(int message, unsigned value);
    GeneratorChannelSettings& Channel(int channel);
    bool ChannelLocked(int channel) const;

    UtilityWindowActions& m_Actions;
    SoundPorts& m_Ports;
    const FftSettings& m_Fft;  // the analyzer's
    const DataPaths& m_DataPaths;
    DataPaths& m_WorkingPaths;
    GeneratorSettings& m_Settings;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pLevel = nullptr;
    QComboBox* m_pList[2] = {};
    QPushButton* m_pDetails[2] = {};
    bool m_bCreated = false;
    bool m_bRunning = false;
    bool m_bLayingOut = false;
    int m_QuietFocus = 0;  // the window moves the focus itself: no user came into the right list
    std::unique_ptr<TSoundOutput> m_pOutput;
    std::unique_ptr<TWaveData> m_pSignal;
    uint32_t m_SignalLength = 0;
    GeneratorFormat m_Format;
    std::shared_ptr<const PinkNoiseRecording> m_pPinkNoise;
    std::unique_ptr<platform::TimerService> m_pTimers;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
    platform::CanvasBacking m_Backing;
    uint32_t m_PendingBuild = 0;  // the build whose result is still to be taken; 0 none
    int m_EditDepth = 0;          // handlers under way that start a build when they end
    bool m_bRebuildWanted = false;
    std::atomic<int> m_LastPercent{-1};  // build thread only: the last progress posted
    // Last: its destructor waits for the build, whose callbacks post to this window.
    std::unique_ptr<WaveformBuildThread> m_pBuildThread;
};
