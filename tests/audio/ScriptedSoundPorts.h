#pragma once
// Scripted implementations behind the sound ports: a wave-audio input and output and a
// callback-driver port that log every call the ports make, answer as the test sets them, and
// hold real capture rings. The scripted input can run a capture thread that hands numbered
// buffers to the GUI thread through a BufferHandOver, the way a device delivers; the scripted
// driver can run a driver thread that writes its ring directly. A ScriptedSoundPortFactory
// installs them for its lifetime.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/InputRingBuffer.h"
#include "audio/RingTestSupport.h"
#include "audio/SoundPortFactory.h"
#include "platform/core/BufferHandOver.h"
#include "platform/core/IndexQueue.h"

namespace scripted {

// The calls of every scripted object, in order: "in3.Open", "asio.Stop 2", ...
struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    bool Has(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

class ScriptedWaveInput;

// What the scripted objects answer, and what outlives them.
struct Script {
    CallLog log;
    bool formatSupported = true;
    bool openResult = true;
    bool daq = false;
    int queueFailsAt = -1;  // QueueBuffer fails from this index on
    bool startResult = true;
    bool setupResult = true;
    bool sourceResult = true;
    int madeInputs = 0;
    int madeOutputs = 0;
    int liveObjects = 0;                     // scripted wave-audio objects alive
    bool makeNothing = false;                // the factory makes no objects at all
    int waveInputDevices = 3;                // capture devices the system lists ("in0", ...)
    int waveOutputDevices = 2;               // playback devices the system lists ("out0", ...)
    bool pacedCapture = false;               // the wave-audio input captures only the buffers a test allows
    ScriptedWaveInput* lastInput = nullptr;  // the wave-audio input made last, while it lives
    // Callback driver
    int drivers = 0;  // driver ports made (each enumerated the drivers)
    int liveDrivers = 0;
    bool loadResult = true;
    std::vector<AsioDeviceEntry> entries;  // listed entries; the rest of the 256 are cleared
    uint32_t framesPerBuffer = 512;
};

// What both scripted wave-audio objects answer as devices.
template <typename Base>
class ScriptedWaveDevice : public Base {
public:
    ScriptedWaveDevice(Script& script, std::string name) : m_Script(script), m_Name(std::move(name)) {
        ++m_Script.liveObjects;
    }
    ~ScriptedWaveDevice() override {
        m_Script.log.Add(m_Name + ".Destroyed");
        --m_Script.liveObjects;
    }
    bool SetFormat(unsigned channels, uint32_t rate, unsigned bytes) override {
        m_Format.Set(rate, channels, bytes, false);
        m_Script.log.Add(m_Name + ".SetFormat " + std::to_string(channels) + " " + std::to_string(rate) + " " +
                         std::to_string(bytes));
        return m_Script.formatSupported;
    }
    bool IsFormatSupported(uint32_t rate, unsigned bytes) const override {
        m_Script.log.Add(m_Name + ".IsFormatSupported " + std::to_string(rate) + " " + std::to_string(bytes));
        return m_Script.formatSupported;
    }
    bool Open() override {
        m_Script.log.Add(m_Name + ".Open");
        m_Open = m_Script.openResult;
        return m_Open;
    }
    void Close() override {
        m_Script.log.Add(m_Name + ".Close");
        m_Open = false;
    }
    bool IsOpen() const override { return m_Open; }
    void SetInputOffsets(int32_t left, int32_t right) override {
        m_Script.log.Add(m_Name + ".SetInputOffsets " + std::to_string(left) + " " + std::to_string(right));
    }
    bool IsDaqDevice() const override { return m_Script.daq; }
    std::string GetDeviceName() const override { return m_Name; }

protected:
    Script& m_Script;
    std::string m_Name;
    TWaveFormat m_Format;
    bool m_Open = false;
};

// Frames per capture buffer and ring of the scripted wave-audio input.
inline constexpr uint32_t kScriptedBufferFrames = 256;

class ScriptedWaveInput : public ScriptedWaveDevice<WaveAudioInput>, platform::HandOverReceiver {
public:
    ScriptedWaveInput(Script& script, int32_t device)
        : ScriptedWaveDevice(script, "in" + std::to_string(device)),
          m_HandOver(this, kWaveAudioBufferCount),
          m_Free(kWaveAudioBufferCount) {
        for (auto& b : m_Buffers) b.resize(kScriptedBufferFrames * 2 * 4);
        script.lastInput = this;
    }
    ~ScriptedWaveInput() override {
        Close();
        if (m_Script.lastInput == this) m_Script.lastInput = nullptr;
    }

    void Close() override {
        ScriptedWaveDevice::Close();
        StopThread();
        m_HandOver.Drop();
        // A closed device gives back every buffer it was given.
        uint32_t index;
        while (m_Free.Pop(&index)) {}
        m_Started = false;
    }
    bool IsInputStarted() const override { return m_Started; }
    void SetRecordingTarget(const RecordingTarget& target) override {
        m_Script.log.Add(m_Name + ".SetRecordingTarget");
        m_Target = target;
    }
    bool SetupBuffers(uint32_t blockFrames) override {
        m_Script.log.Add(m_Name + ".SetupBuffers " + std::to_string(blockFrames));
        m_Ring.Allocate(std::max(20 * blockFrames, 8 * kScriptedBufferFrames), m_Format, kScriptedBufferFrames);
        return m_Script.setupResult;
    }
    bool QueueBuffer(int index) override {
        m_Script.log.Add(m_Name + ".QueueBuffer " + std::to_string(index));
        if (m_Script.queueFailsAt >= 0 && index >= m_Script.queueFailsAt) return false;
        return m_Free.Push(uint32_t(index));
    }
    bool StartCapture() override {
        m_Script.log.Add(m_Name + ".StartCapture");
        if (!m_Script.startResult) return false;
        m_Started = true;
        m_Allowed.store(0);
        m_Run.store(true);
        m_Thread = std::thread([this] { Capture(); });
        return true;
    }
    const InputRingBuffer& GetRing() const override { return m_Ring; }

    InputRingBuffer& Ring() { return m_Ring; }
    const RecordingTarget& Target() const { return m_Target; }
    uint64_t Delivered() const { return m_Delivered; }
    // With paced capture: lets the device capture `buffers` more since it was started.
    void Allow(uint64_t buffers) { m_Allowed.fetch_add(buffers); }

private:
    // The device's thread: fills each queued buffer with the next numbered frames and hands it
    // over; waits (briefly) while the GUI thread holds every buffer.
    void Capture() {
        uint64_t next = 0;
        uint64_t captured = 0;
        while (m_Run.load()) {
            uint32_t index;
            if (m_Script.pacedCapture && captured >= m_Allowed.load()) {
                std::this_thread::yield();
                continue;
            }
            if (!m_Free.Pop(&index)) {
                std::this_thread::yield();
                continue;
            }
            const auto frames = ring_test::NumberedFrames(next, kScriptedBufferFrames, m_Format);
            std::copy(frames.begin(), frames.end(), m_Buffers[index].begin());
            next += kScriptedBufferFrames;
            ++captured;
            m_HandOver.Post(index);
        }
    }
    // On the GUI thread: the buffer goes to the recording target and the ring, and back to the
    // device.
    void OnHandOver(uint32_t index) override {
        const uint32_t bytes = kScriptedBufferFrames * m_Format.NumChannels * m_Format.BytesPerSample;
        m_Target.Append(m_Buffers[index].data(), bytes);
        m_Ring.Append(m_Buffers[index].data(), kScriptedBufferFrames);
        ++m_Delivered;
        m_Free.Push(index);
    }
    void StopThread() {
        m_Run.store(false);
        if (m_Thread.joinable()) m_Thread.join();
    }

    bool m_Started = false;
    RecordingTarget m_Target;
    InputRingBuffer m_Ring;
    std::vector<uint8_t> m_Buffers[kWaveAudioBufferCount];
    uint64_t m_Delivered = 0;
    platform::BufferHandOver m_HandOver;
    platform::IndexQueue m_Free;         // buffers queued to the device: GUI thread to capture thread
    std::atomic<uint64_t> m_Allowed{0};  // buffers paced capture may take since the start
    std::atomic<bool> m_Run{false};
    std::thread m_Thread;  // last: ends (in Close) before the members it uses go
};

class ScriptedWaveOutput : public ScriptedWaveDevice<WaveAudioOutput> {
public:
    ScriptedWaveOutput(Script& script, int32_t device) : ScriptedWaveDevice(script, "out" + std::to_string(device)) {}
    bool SetSource(TWaveData*, bool loop, int32_t start, int32_t end) override {
        m_Script.log.Add(m_Name + ".SetSource " + std::to_string(loop) + " " + std::to_string(start) + " " +
                         std::to_string(end));
        return m_Script.sourceResult;
    }
    bool StartPlayback() override {
        m_Script.log.Add(m_Name + ".StartPlayback");
        return m_Script.startResult;
    }
};

class ScriptedDriver : public CallbackDriverPort {
public:
    explicit ScriptedDriver(Script& script) : m_Script(script) {
        ++m_Script.drivers;
        ++m_Script.liveDrivers;
        for (size_t i = 0; i < script.entries.size() && i < kAsioDeviceListSize; ++i) m_Entries[i] = script.entries[i];
    }
    ~ScriptedDriver() override {
        Close();
        m_Script.log.Add("asio.Destroyed");
        --m_Script.liveDrivers;
    }

    void EnumerateDevices(const char*) override { m_Script.log.Add("asio.EnumerateDevices"); }
    int GetEntryCount() const override { return static_cast<int>(m_Script.entries.size()); }
    const AsioDeviceEntry* GetEntry(int index) const override {
        return index >= 0 && index < kAsioDeviceListSize ? &m_Entries[index] : nullptr;
    }
    int GetSelectedInput() const override { return m_Input; }
    int GetSelectedOutput() const override { return m_Output; }
    void SetSelectedInput(int index) override { m_Input = index; }
    void SetSelectedOutput(int index) override { m_Output = index; }
    void SetCurrentEntry(int index) override {
        m_Current = index;
        m_Script.log.Add("asio.SetCurrentEntry " + std::to_string(index));
    }
    bool IsDriverLoaded() const override { return m_Loaded; }
    bool LoadCurrentDriver() override {
        m_Script.log.Add("asio.LoadCurrentDriver");
        m_Loaded = m_Script.loadResult;
        if (!m_Loaded) m_Current = -1;
        return m_Loaded;
    }
    void DropDriver() override {
        m_Script.log.Add("asio.DropDriver");
        m_Loaded = false;
    }
    void ClearStopRequest() override { m_Script.log.Add("asio.ClearStopRequest"); }
    bool SetFormat(uint32_t rate, unsigned channels, unsigned bytes) override {
        m_Format.Set(rate, channels, bytes, false);
        m_Script.log.Add("asio.SetFormat " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                         std::to_string(bytes));
        return m_Script.formatSupported;
    }
    bool IsFormatSupported(uint32_t rate, unsigned bytes) const override {
        m_Script.log.Add("asio.IsFormatSupported " + std::to_string(rate) + " " + std::to_string(bytes));
        return m_Script.formatSupported;
    }
    void SetInputOffsets(int32_t left, int32_t right) override {
        m_Script.log.Add("asio.SetInputOffsets " + std::to_string(left) + " " + std::to_string(right));
    }
    bool Start() override {
        m_Script.log.Add("asio.Start");
        if (!m_Script.startResult) return false;
        if (m_InputActive && !m_Thread.joinable()) {
            m_Run.store(true);
            m_Thread = std::thread([this] { Process(); });
        }
        m_Started = true;
        return true;
    }
    void Stop(SoundDirection direction) override {
        m_Script.log.Add("asio.Stop " + std::to_string(int(direction)));
        if (direction == kSoundInput) {
            StopThread();
            m_InputActive = false;
        }
    }
    void Close() override {
        m_Script.log.Add("asio.Close");
        StopThread();
        m_InputActive = false;
        m_Started = false;
        m_Loaded = false;
    }
    bool IsInputStarted() const override { return m_Started && m_InputActive; }
    void SetRecordingTarget(const RecordingTarget& target) override {
        m_Script.log.Add("asio.SetRecordingTarget");
        m_Target = target;
    }
    void ActivateInput() override {
        m_Script.log.Add("asio.ActivateInput");
        m_InputActive = true;
    }
    bool OpenInput(uint32_t blockFrames) override {
        m_Script.log.Add("asio.OpenInput " + std::to_string(blockFrames));
        m_Ring.Allocate(std::max(20 * blockFrames, 8 * m_Script.framesPerBuffer), m_Format, m_Script.framesPerBuffer);
        return true;
    }
    const InputRingBuffer& GetRing() const override { return m_Ring; }
    void SetInputMonitor(bool passThrough, float) override {
        m_Script.log.Add("asio.SetInputMonitor " + std::to_string(passThrough));
    }
    void SetSource(TWaveData*, bool loop, int32_t start, int32_t end) override {
        m_Script.log.Add("asio.SetSource " + std::to_string(loop) + " " + std::to_string(start) + " " +
                         std::to_string(end));
    }

    InputRingBuffer& Ring() { return m_Ring; }
    const RecordingTarget& Target() const { return m_Target; }
    int CurrentEntry() const { return m_Current; }

private:
    // The driver's thread: 64-frame periods of numbered frames straight into the ring.
    void Process() {
        std::vector<uint8_t> period;
        uint64_t next = 0;
        while (m_Run.load()) {
            period = ring_test::NumberedFrames(next, 64, m_Ring.GetFormat());
            m_Ring.Append(period.data(), 64);
            next += 64;
            std::this_thread::yield();
        }
    }
    void StopThread() {
        m_Run.store(false);
        if (m_Thread.joinable()) m_Thread.join();
    }

    Script& m_Script;
    AsioDeviceEntry m_Entries[kAsioDeviceListSize];
    int m_Input = -1, m_Output = -1, m_Current = -1;
    bool m_Loaded = false, m_Started = false, m_InputActive = false;
    TWaveFormat m_Format;
    RecordingTarget m_Target;
    InputRingBuffer m_Ring;
    std::atomic<bool> m_Run{false};
    std::thread m_Thread;
};

class ScriptedSoundPortFactory : public SoundPortFactory {
public:
    ScriptedSoundPortFactory() { m_Previous = SetSoundPortFactory(this); }
    ~ScriptedSoundPortFactory() override {
        DeleteSharedCallbackDriver();
        SetSoundPortFactory(m_Previous);
    }
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t device) override {
        if (script.makeNothing) return nullptr;
        ++script.madeInputs;
        return std::make_unique<ScriptedWaveInput>(script, device);
    }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t device) override {
        if (script.makeNothing) return nullptr;
        ++script.madeOutputs;
        return std::make_unique<ScriptedWaveOutput>(script, device);
    }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override {
        if (script.makeNothing) return nullptr;
        return std::make_unique<ScriptedDriver>(script);
    }
    int CountWaveAudioDevices(SoundDirection direction) override {
        return direction == kSoundInput ? script.waveInputDevices : script.waveOutputDevices;
    }
    ScriptedDriver* Driver() const { return static_cast<ScriptedDriver*>(FindSharedCallbackDriver()); }

    Script script;

private:
    SoundPortFactory* m_Previous = nullptr;
};

// A valid entry of driver `driver` with the given channel counts.
inline AsioDeviceEntry Entry(const char* driver, int inputs, int outputs, bool daq = false) {
    AsioDeviceEntry e;
    e.isValid = 1;
    std::snprintf(e.asioDriverName, sizeof e.asioDriverName, "%s", driver);
    std::snprintf(e.deviceName, sizeof e.deviceName, "%s", driver);
    e.numInputChannels = inputs;
    e.numOutputChannels = outputs;
    e.isDaq = daq ? 1 : 0;
    return e;
}

}  // namespace scripted
