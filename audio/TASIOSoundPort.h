#pragma once
// The callback-driver port: the one object of the process that drives a callback driver (a
// JACK server, through platform::CallbackDriverHost) for capture and playback, shared by every
// TSoundPort of that type and by the device lookup. It keeps the device list (one entry per
// driver, and one per further channel pair of a driver with three or more channels), loads
// the selected driver (opens the client "quorvex" with two inputs and two outputs), and serves
// the driver's period callback (OnBufferSwitch): each input period is converted to the
// format's samples, offset for the Tormelin-200, decimated when the analysis rate is below
// 48000 Hz, DC-filtered and appended to the capture ring; each output period is played from
// the playback FIFO or, for the input monitor, copied from the input.
//
// Threads. Everything public runs on the GUI thread, except OnBufferSwitch and the driver's
// notices, which run on the driver's threads. The callback takes no lock, allocates nothing,
// does no I/O and calls the driver only for its port buffers: every buffer it uses exists
// before its direction starts, and it hands data over only through the capture ring, two
// lock-free FIFOs and atomics. The recording FIFO carries the captured frames to the GUI
// thread, where ServiceBuffers appends them to the recording target; ServiceBuffers also
// fills the playback FIFO from the source, by the port's own frame index, and acts on the
// driver's notices (a shutdown, or a period longer than the buffers: the run is stopped with
// a message). A repeating timer of the port's own does the same while a direction runs
// (platform::MakeRepeatingTimer; without a timer factory the caller calls ServiceBuffers); a
// call of ServiceBuffers restarts its interval, so while a running acquisition services the port
// at its own steps the timer stays quiet and wakes no one. Stop(direction)
// returns once the callback no longer touches that direction, with every captured frame
// appended to the recording target.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/CallbackDriverPort.h"
#include "audio/CaptureFilters.h"
#include "audio/InputRingBuffer.h"
#include "audio/StreamDecimator.h"
#include "platform/audio/CallbackDriverHost.h"
#include "platform/audio/FrameFifo.h"
#include "platform/core/RepeatingTimer.h"
#include "wavedata/TWaveFormat.h"

// Container and value bytes of a driver sample type: 16 Int16LSB 2/2, 17 Int24LSB 3/3,
// 18 Int32LSB 4/3, any other 0/0.
void AsioSampleTypeToBytes(int32_t type, int* containerBytes, int* valueBytes);

class TASIOSoundPort : public CallbackDriverPort, private platform::CallbackDriverEvents {
public:
    // The sample type every JACK port counts as: 32-bit containers of 24-bit values.
    static constexpr int32_t kPortSampleType = 18;
    // How long the recording and playback FIFOs last.
    static constexpr uint32_t kFifoSeconds = 4;
    // The longest period the buffers are made for (JACK's own longest), more when a server
    // starts with a longer one.
    static constexpr uint32_t kPreparedPeriodFrames = 8192;
    // The interval of the port's own timer, counted from the last service by anyone. Its FIFOs
    // hold kFifoSeconds, and a running acquisition drains the recording at each of its own
    // steps, so a slow tick loses nothing; each tick wakes the GUI thread.
    static constexpr unsigned kServiceIntervalMs = 50;

    // Enumerates the drivers of `host` (not owned; it outlives the port).
    explicit TASIOSoundPort(platform::CallbackDriverHost& host);
    // Closes: stops both directions and unloads the driver.
    ~TASIOSoundPort() override;
    TASIOSoundPort(const TASIOSoundPort&) = delete;
    TASIOSoundPort& operator=(const TASIOSoundPort&) = delete;

    // ---- CallbackDriverPort
    void EnumerateDevices(const char* logPath) override;
    int GetEntryCount() const override { return m_EntryCount; }
    const AsioDeviceEntry* GetEntry(int index) const override;
    int GetSelectedInput() const override { return m_SelectedInput; }
    int GetSelectedOutput() const override { return m_SelectedOutput; }
    // Selecting a direction's entry while the client lives connects that direction's new ports
    // (see ConnectNewPorts).
    void SetSelectedInput(int index) override;
    void SetSelectedOutput(int index) override;
    void SetCurrentEntry(int index) override { m_CurrentEntry = index; }
    // The client is open and its server has not shut down.
    bool IsDriverLoaded() const override;
    bool LoadCurrentDriver() override;
    void DropDriver() override;
    void ClearStopRequest() override { m_bStopRequested = false; }
    // Stores the format; below 48000 Hz the driver runs at rate x (48000 / rate) and the
    // input is decimated by that factor. The answer of IsFormatSupported.
    bool SetFormat(uint32_t rate, unsigned channels, unsigned bytesPerSample) override;
    // The Tormelin-200: 2 or 3 bytes at 4000, 6000, 8000, 12000, 24000, 48000, 96000 or
    // 192000 Hz. Any other entry: a rate the entry lists. False without a current entry.
    bool IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const override;
    void SetInputOffsets(int32_t left, int32_t right) override;
    // Starts every active direction that does not run yet: checks the server's rate against
    // the format, makes the buffers, activates the client and connects the directions' ports
    // from their entries' first channels. False, with nothing started, when any step fails.
    bool Start() override;
    void Stop(SoundDirection direction) override;
    void Close() override;
    bool IsInputStarted() const override;
    void SetRecordingTarget(const RecordingTarget& target) override { m_RecordingTarget = target; }
    void ActivateInput() override;
    bool OpenInput(uint32_t blockFrames) override;
    const InputRingBuffer& GetRing() const override { return m_Ring; }
    void SetInputMonitor(bool passThrough, float gain) override;
    // Also fills the playback FIFO; a source given while the output plays replaces the old
    // one from its start frame on.
    void SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) override;
    // The callback has taken the end frame's predecessor out of the playback FIFO into a
    // period (other clients hear that period in the same cycle).
    bool HasPlayedToEnd() const override;

    // ---- GUI side of the hand-over; the acquisition calls it, tests too. The port's timer
    // then ticks a whole interval later.
    void ServiceBuffers() override;

    // Writes entry `index` as text.
    void DumpDeviceList(int index, std::FILE* file) const;
    // The name of entry `index` of the shared callback-driver port (made if there is none,
    // without a reference); empty for an index outside the list or an entry that is not valid.
    static std::string GetDeviceName(int index);

    TWaveFormat GetFormat() const { return m_Format; }
    TWaveFormat GetLowestRateFormat() const { return m_LowestRateFormat; }
    TWaveFormat GetHighestRateFormat() const { return m_HighestRateFormat; }
    int GetDecimationFactor() const { return m_DecimationFactor; }
    unsigned GetDecimationFilterLength() const { return m_DecimationFilterLength; }
    int GetCurrentEntry() const { return m_CurrentEntry; }
    // The full name of the loaded client's port of `direction` and `channel` (0 or 1), as other
    // clients connect to it; empty without a client.
    std::string GetClientPortName(SoundDirection direction, int channel) const;
    bool IsStarted() const { return m_bStarted; }
    bool IsOutputStarted() const;
    bool IsInputMonitor() const { return m_PassThrough.load(std::memory_order_relaxed); }
    // Counters of the current run (input and output since they started).
    uint64_t GetFramesDelivered() const { return m_FramesDelivered.load(std::memory_order_acquire); }
    uint64_t GetOverflows() const { return m_Overflows.load(std::memory_order_acquire); }
    uint64_t GetUnderruns() const { return m_Underruns.load(std::memory_order_acquire); }
    uint64_t GetXruns() const { return m_Xruns.load(std::memory_order_acquire); }

    // ---- the driver's thread
    // One period of `frames` frames.
    void OnBufferSwitch(uint32_t frames);

private:
    // The ports of a listed driver, shared by its pair entries.
    struct DriverPorts {
        std::vector<std::string> capture;
        std::vector<std::string> playback;
    };

    // platform::CallbackDriverEvents, on the driver's threads
    void OnProcess(uint32_t frames) override { OnBufferSwitch(frames); }
    void OnPeriodChange(uint32_t frames) override;
    void OnXrun() override;
    void OnShutdown() override;

    void ClearDeviceList();
    // Fills entry `index` (and its pair entries) from a probed driver; the next free index.
    int ListDriver(int index, const platform::DriverProbe& probe);

    // The run: the server's rate and period for the current entry.
    bool LoadDriver();
    // The buffers of both directions for periods up to the prepared length.
    bool CreateBuffers();
    bool PrepareInputRun();
    // Connects the first `channels` ports of `direction` to the selected entry's server ports;
    // false when one of them could not be connected.
    bool ConnectDirection(int direction, unsigned channels);
    // The first time a direction of a new client is selected (its port opened) or started:
    // connects its ports to the selected entry's server ports, unless someone connected one of
    // them already. Connections are made once in a client's life, so those the user makes
    // stay across Stop and Run.
    void ConnectNewPorts(int direction);
    // Takes `directions` from the callback and returns once it no longer touches them.
    void WithdrawFromCallback(int directions);
    void WaitForCallbackOutside() const;
    // Deactivates and destroys the client.
    void DestroyClient();
    // Stops both directions after the driver gave up on the run, and says why.
    void AbortRun(const std::string& cause);

    // The service itself, as the port's timer ticks it.
    void Service();
    // GUI side of the FIFOs
    void DrainRecording();
    void FillPlayback();
    // Frames [m_CurrentFrame, +count) by the loop, start and end rules, as float pairs.
    void RenderSource(float* out, uint32_t count);

    // The driver's thread
    void CopyInput(uint32_t frames);
    void FillOutputFromSource(float* const out[2], uint32_t frames);
    void PassInputThrough(float* const out[2], uint32_t frames);

    platform::CallbackDriverHost& m_Host;
    std::unique_ptr<platform::CallbackDriverClient> m_Client;

    // Device list
    AsioDeviceEntry m_Entries[kAsioDeviceListSize];
    int m_EntryCount = 0;
    int m_EntryDriver[kAsioDeviceListSize];  // index into m_DriverPorts, -1 for none
    std::vector<DriverPorts> m_DriverPorts;
    std::vector<std::unique_ptr<AsioChannelInfo[]>> m_ChannelInfoStore;
    int m_CurrentEntry = -1;
    int m_SelectedInput = -1;
    int m_SelectedOutput = -1;

    // Format and flags
    TWaveFormat m_Format{48000, 2, 4};
    TWaveFormat m_LowestRateFormat;
    TWaveFormat m_HighestRateFormat;
    int m_DecimationFactor = 1;
    unsigned m_DecimationFilterLength = 99;
    bool m_bDriverLoaded = false;
    int m_UnconnectedDirections = 0;  // directions of the client whose ports were never connected
    bool m_bFormatSet = false;
    bool m_bStopRequested = true;
    bool m_bStarted = false;
    int m_ActiveDirections = 0;  // the directions prepared to run (kSoundOutput | kSoundInput)

    // Input
    InputRingBuffer m_Ring;
    uint32_t m_BlockFrames = 0;
    RecordingTarget m_RecordingTarget;
    std::atomic<int32_t> m_OffsetLeft{0};
    std::atomic<int32_t> m_OffsetRight{0};

    // Output (GUI thread)
    TWaveData* m_pSource = nullptr;
    bool m_bLoop = false;
    int32_t m_StartFrame = -1;
    int32_t m_EndFrame = -1;
    int64_t m_CurrentFrame = -1;
    int64_t m_FifoStartFrame = -1;  // the source frame at the playback FIFO's start

    // Between the threads
    std::atomic<int> m_Running{0};          // the directions the callback serves
    std::atomic<uint64_t> m_CycleCount{0};  // odd while the callback runs
    std::atomic<bool> m_PassThrough{false};
    std::atomic<float> m_MonitorGain{1.0f};
    std::atomic<bool> m_ServerGone{false};
    std::atomic<uint32_t> m_NewPeriod{0};      // a period the server announced, 0 for none
    std::atomic<uint32_t> m_TooLongPeriod{0};  // a period the buffers could not take, 0 for none
    std::atomic<uint64_t> m_FramesDelivered{0};
    std::atomic<uint64_t> m_Overflows{0};
    std::atomic<uint64_t> m_Underruns{0};
    std::atomic<uint64_t> m_FramesPlayed{0};  // taken from the playback FIFO since its reset
    std::atomic<uint64_t> m_Xruns{0};
    platform::FrameFifo m_RecordFifo;  // captured frames in the run format, to the GUI thread
    platform::FrameFifo m_PlayFifo;    // float pairs at the driver's rate, from the GUI thread

    // Set on the GUI thread while the direction does not run, then read by the callback.
    uint32_t m_PreparedFrames = 0;
    TWaveFormat m_RunFormat;  // the input's: its ring's format
    int m_RunFactor = 1;
    bool m_bRunDaq = false;
    bool m_bRecording = false;
    unsigned m_OutChannels = 2;
    std::vector<double> m_Stage;        // converted input, interleaved
    std::vector<double> m_Decimated;    // decimator output, interleaved
    std::vector<uint8_t> m_StageBytes;  // the frames for the ring and the recording
    std::vector<float> m_PlayScratch;   // float pairs read from the playback FIFO
    StreamDecimator m_Decimator;
    DcBlockState m_DcBlock;  // the callback's alone, kept from run to run

    // GUI thread
    std::unique_ptr<platform::RepeatingTimer> m_ServiceTimer;
    bool m_bInService = false;
    std::vector<uint8_t> m_DrainScratch;
    std::vector<uint8_t> m_SourceScratch;
    std::vector<float> m_FillScratch;
};
