/*
 * Carries sound between a JACK server and the program's capture ring, recording file and playback
 * source. The server's thread enters through OnBufferSwitch, which stores input in m_Ring and a
 * record FIFO and takes output from a play FIFO. On the GUI side Service, run by a timer or
 * through ServiceBuffers, empties the one FIFO and refills the other. m_Running tells the callback
 * which directions it may touch, and m_CycleCount lets Stop and SetSource wait until it has let
 * go. A driver is loaded first, then the format is set, input or source prepared, and Start called
 * last.
 */
#include "audio/TASIOSoundPort.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "audio/CaptureFilters.h"
#include "audio/SoundPortFactory.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/RealTimeMark.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

const char* const kClientName = "quorvex";
// The card name that marks the Tormelin-200.
const char* const kDaqCardName = "XMOS USB Audio";

// The rates a driver is probed for, and those listed when it takes none of them.
const uint32_t kProbeRates[] = {8000,  11025, 12000, 16000, 22050,  24000, 32000,
                                44100, 48000, 88200, 96000, 176400, 192000};
// Ascending like the probe table: ListDriver takes the first and last listed rates as the lowest
// and highest.
const uint32_t kFallbackRates[] = {44100, 48000, 88200, 96000, 192000};
// The rates of the Tormelin-200.
const uint32_t kDaqRates[] = {4000, 6000, 8000, 12000, 24000, 48000, 96000, 192000};

constexpr uint32_t kChunkFrames = 4096;  // GUI-side drain and fill step

// The driver rate runs at rate x factor: analysis rates below 48000 Hz are decimated.
int DecimationFactorFor(uint32_t rate) { return rate < 48000 ? std::max<int>(1, static_cast<int>(48000 / rate)) : 1; }

// Frames per capture buffer of an input at `rate`: the granularity of the ring.
uint32_t FramesPerCaptureBuffer(uint32_t rate, uint32_t blockFrames) {
    // The table ends at 200000 Hz; faster inputs use the caller's block size as granularity.
    if (rate > 200000) return blockFrames;
    static const struct {
        uint32_t rate;
        uint32_t frames;
    } table[] = {{500, 64},     {1000, 128},   {4000, 256},   {8000, 512},     {12000, 1024},
                 {20000, 2048}, {40000, 4096}, {80000, 8192}, {160000, 16384}, {200000, 32768}};
    // The first row at or above the rate wins: 44100 Hz falls in the 80000 row and gets 8192
    // frames, 8000 Hz gets 512.
    for (const auto& row : table)
        if (rate <= row.rate) return row.frames;
    return 32768;
}

// Takes only 256-byte fields, so sizeof gives the real length; a longer text is cut and still ends
// in a null.
void CopyText(char (&dst)[256], const std::string& text) { std::snprintf(dst, sizeof dst, "%s", text.c_str()); }

// The short name of a port ("capture_1" of "system:capture_1").
std::string ShortPortName(const std::string& name) {
    // Only the first colon splits, so a port name with further colons keeps them; a name without
    // one is returned whole.
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A decimator output as the stored number: truncated toward zero and clipped, as the sample
// buffer stores the filtered samples.
inline double StoredValue(double v, const TWaveFormat& format) {
    if (format.IsFloat) return v;
    // Only NaN differs from itself. It becomes 0 here because std::clamp would let it through to
    // the integer encoding.
    if (!(v == v)) return 0.0;
    // With 16 bits the scale is 32768, so values are held to -32768..32767; one-byte samples use
    // -127..128 instead. The range is relative to zero: CopyInput adds the format's ZeroLevel
    // afterwards.
    const double scale = std::ldexp(1.0, format.BitsPerSample - 1);
    const double high = format.BytesPerSample == 1 ? 128.0 : scale - 1.0;
    const double low = format.BytesPerSample == 1 ? -127.0 : -scale;
    return std::clamp(std::trunc(v), low, high);
}

}  // namespace

// Reports two sizes because they can differ: type 18 keeps a 3-byte value in a 4-byte container.
// An unlisted type gives 0 for both, and either pointer may be null when the caller wants just
// one.
void AsioSampleTypeToBytes(int32_t type, int* containerBytes, int* valueBytes) {
    int container = 0, value = 0;
    switch (type) {
    case 16:
        container = 2;
        value = 2;
        break;
    case 17:
        container = 3;
        value = 3;
        break;
    case 18:
        container = 4;
        value = 3;
        break;
    default: break;
    }
    if (containerBytes) *containerBytes = container;
    if (valueBytes) *valueBytes = value;
}

// Lists the devices at once, without a log. The lowest and highest rate formats start as copies of
// m_Format, so they hold something even when no driver answers the probe.
TASIOSoundPort::TASIOSoundPort(platform::CallbackDriverHost& host) : m_Host(host) {
    std::fill(std::begin(m_EntryDriver), std::end(m_EntryDriver), -1);
    m_LowestRateFormat = m_Format;
    m_HighestRateFormat = m_Format;
    EnumerateDevices(nullptr);
}

// Close comes first: it gets the callback out and destroys the client before the list and the
// channel infos are released.
TASIOSoundPort::~TASIOSoundPort() {
    Close();
    ClearDeviceList();
}

// ---- device list

void TASIOSoundPort::ClearDeviceList() {
    // The selections are indexes into the list, so they lose their meaning once it is emptied.
    m_SelectedInput = -1;
    m_SelectedOutput = -1;
    m_EntryCount = 0;
    for (AsioDeviceEntry& entry : m_Entries) entry = AsioDeviceEntry{};
    std::fill(std::begin(m_EntryDriver), std::end(m_EntryDriver), -1);
    m_DriverPorts.clear();
    // Freed after the entries are reset, since their channelInfos pointers lead into this store.
    m_ChannelInfoStore.clear();
}

// Rebuilds the list from the drivers that answer a probe, dropping both selections. With a null
// logPath, or a file that can't be opened, it works the same without a log.
void TASIOSoundPort::EnumerateDevices(const char* logPath) {
    if (m_bDriverLoaded) return;  // the entries of a loaded driver stay as they are
    std::FILE* log = logPath ? std::fopen(logPath, "w") : nullptr;
    ClearDeviceList();
    const std::vector<std::string> drivers = m_Host.ListDrivers();
    int index = 0;
    // `number` counts the host's drivers and `index` the next free entry. They drift apart when a
    // probe fails or when one driver fills several entries.
    for (size_t number = 0; number < drivers.size() && index < kAsioDeviceListSize; ++number) {
        const std::string& name = drivers[number];
        if (log) std::fprintf(log, "device index: %d  Device Name: %s\n", int(number), name.c_str());
        if (log) std::fprintf(log, "Loading Driver for device name: %s\n", name.c_str());
        platform::DriverProbe probe;
        // A server that does not run is not listed, and nobody is told: that is the usual case.
        if (!m_Host.Probe(name, &probe)) continue;
        index = ListDriver(index, probe);
    }
    if (log) {
        for (int i = 0; i < m_EntryCount; ++i) DumpDeviceList(i, log);
        std::fclose(log);
    }
}

// Fills one entry for the driver and further ones for its extra channel pairs, and returns the
// next free index. With 8 inputs and 2 outputs it makes four entries: the first keeps the full
// channel counts, the other three start at channels 2, 4 and 6 and have no outputs.
int TASIOSoundPort::ListDriver(int index, const platform::DriverProbe& probe) {
    AsioDeviceEntry& entry = m_Entries[index];
    entry = AsioDeviceEntry{};
    CopyText(entry.asioDriverName, probe.name);
    bool daq = false;
    // One matching capture card is enough to mark the whole server as the Tormelin-200, which
    // changes the accepted formats and turns on the offset correction in CopyInput.
    for (const std::string& card : probe.captureCardNames) daq = daq || card.find(kDaqCardName) != std::string::npos;
    CopyText(entry.deviceName, daq ? std::string("Tormelin-200") : "JACK server " + probe.name);
    entry.isDaq = daq ? 1 : 0;
    ++m_EntryCount;

    const int inputs = static_cast<int>(probe.capturePorts.size());
    const int outputs = static_cast<int>(probe.playbackPorts.size());
    entry.numInputChannels = inputs;
    entry.numOutputChannels = outputs;
    // The server dictates one period, so the three sizes are equal. LoadDriver and Service refresh
    // them when the period has changed.
    entry.minBufferSize = entry.maxBufferSize = entry.preferredBufferSize = static_cast<int32_t>(probe.periodFrames);

    // The rates the program can ask for: those the server runs at directly or, decimated, at
    // a whole multiple of 48000 Hz / rate.
    for (uint32_t rate : kProbeRates)
        if (uint64_t(rate) * DecimationFactorFor(rate) == probe.sampleRate &&
            entry.numSupportedFrequencies < kAsioMaxFrequencies)
            entry.supportedFrequencies[entry.numSupportedFrequencies++] = rate;
    // A server at 48000 Hz has by now been given 8000, 12000, 16000, 24000 and 48000; 11025 is
    // left out because 11025 x 4 is 44100. A server at 64000 Hz matches nothing and gets the
    // fallback list, so the list is never empty when its first and last rates are read below.
    if (entry.numSupportedFrequencies == 0)
        for (uint32_t rate : kFallbackRates) entry.supportedFrequencies[entry.numSupportedFrequencies++] = rate;

    const int channels = inputs + outputs;
    // Without channels channelInfos stays null, which DumpDeviceList checks for.
    if (channels > 0) {
        auto infos = std::make_unique<AsioChannelInfo[]>(size_t(channels));
        for (int c = 0; c < channels; ++c) {
            AsioChannelInfo& info = infos[c];
            const bool isInput = c < inputs;
            // Outputs follow the inputs in the array but are numbered from 0 again: with 2 inputs,
            // element 2 is output channel 0.
            info.channel = isInput ? c : c - inputs;
            info.isInput = isInput ? 1 : 0;
            info.type = kPortSampleType;
            const std::string port = ShortPortName(isInput ? probe.capturePorts[c] : probe.playbackPorts[c - inputs]);
            std::snprintf(info.name, sizeof info.name, "%s", port.c_str());
        }
        // The entry only borrows the array. m_ChannelInfoStore owns it, and moving the unique_ptr
        // there leaves the address unchanged.
        entry.channelInfos = infos.get();
        m_ChannelInfoStore.push_back(std::move(infos));
    }
    int valueBytes = 0;
    AsioSampleTypeToBytes(kPortSampleType, nullptr, &valueBytes);
    const unsigned width = static_cast<unsigned>(valueBytes);
    const double lowest = entry.supportedFrequencies[0];
    const double highest = entry.supportedFrequencies[entry.numSupportedFrequencies - 1];
    // Overwritten for each driver listed, so after enumeration these two formats describe the last
    // one that answered.
    m_LowestRateFormat.Set(static_cast<uint32_t>(lowest), static_cast<unsigned>(inputs), width, false);
    m_HighestRateFormat.Set(static_cast<uint32_t>(highest), static_cast<unsigned>(inputs), width, false);
    // Once SetFormat has been called, listing drivers no longer replaces the chosen format; Close
    // lifts that protection again.
    if (!m_bFormatSet) m_Format.Set(probe.sampleRate, static_cast<unsigned>(inputs), width, false);
    entry.outputReady = 0;  // a JACK client has no output-ready call: its callback's return is it
    entry.isValid = 1;

    // The full port names are kept because ConnectDirection needs them later, while the channel
    // infos hold just the short ones. The driver's pair entries share this one record through
    // m_EntryDriver.
    m_DriverPorts.push_back(DriverPorts{probe.capturePorts, probe.playbackPorts});
    const int driver = static_cast<int>(m_DriverPorts.size()) - 1;
    m_EntryDriver[index] = driver;

    // Pair entries for the channels beyond the first two, named by their channel numbers.
    const int pairsIn = inputs >= 3 ? inputs / 2 : 0;
    // A direction with one or two channels counts no pairs, as the main entry already covers it; 5
    // channels count two.
    const int pairsOut = outputs >= 3 ? outputs / 2 : 0;
    const int pairs = std::max(pairsIn, pairsOut);
    int next = index + 1;
    for (int k = 1; k < pairs && next < kAsioDeviceListSize; ++k, ++next) {
        AsioDeviceEntry& pair = m_Entries[next];
        // The copy includes the borrowed channelInfos pointer and the name as it stands before
        // \"(1/2)\" is added below.
        pair = entry;
        // For k = 1 the pair starts at channel 2, counted from 0, and its name shows \"(3/4)\",
        // counted from 1.
        pair.firstChannel = 2 * k;
        if (k >= pairsIn) pair.numInputChannels = 0;
        if (k >= pairsOut) pair.numOutputChannels = 0;
        std::snprintf(pair.deviceName, sizeof pair.deviceName, "%s (%d/%d)", entry.deviceName, 2 * k + 1, 2 * k + 2);
        m_EntryDriver[next] = driver;
        ++m_EntryCount;
    }
    // Renamed only after the pair entries have copied the plain name; done earlier, they would
    // read \"... (1/2) (3/4)\". The separate buffer is needed because snprintf must not read from
    // the field it writes.
    if (pairs >= 1) {
        char named[sizeof entry.deviceName];
        std::snprintf(named, sizeof named, "%s (1/2)", entry.deviceName);
        std::memcpy(entry.deviceName, named, sizeof named);
    }
    return next;
}

// Null only for an index outside the table. An unused slot is returned too, so callers have to
// look at isValid.
const AsioDeviceEntry* TASIOSoundPort::GetEntry(int index) const {
    return index >= 0 && index < kAsioDeviceListSize ? &m_Entries[index] : nullptr;
}

void TASIOSoundPort::DumpDeviceList(int index, std::FILE* file) const {
    if (!file) return;
    if (index < 0 || index >= kAsioDeviceListSize) {
        std::fprintf(file, "ASIO Devices: Invalid Index passed in (%d)\n", index);
        return;
    }
    const AsioDeviceEntry& e = m_Entries[index];
    if (!e.isValid) {
        std::fprintf(file, "ASIO Devices: DeviceList[%d] is not currently connected\n", index);
        return;
    }
    std::fprintf(file, "\n=== ASIO Device[%d] ===\n", index);
    std::fprintf(file, "isValid and Connected:    %d\n", e.isValid);
    std::fprintf(file, "asioDriverName: |%s|\n", e.asioDriverName);
    std::fprintf(file, "deviceName: |%s|\n", e.deviceName);
    std::fprintf(file, "numInputChannels: %d\n", e.numInputChannels);
    std::fprintf(file, "numOutputChannels: %d\n", e.numOutputChannels);
    std::fprintf(file, "supported Frequencies (%d): ", e.numSupportedFrequencies);
    for (int i = 0; i < e.numSupportedFrequencies; ++i) std::fprintf(file, "%f ", e.supportedFrequencies[i]);
    std::fprintf(file, "\n");
    std::fprintf(file, "minBufferSize:\t%ld\n", long(e.minBufferSize));
    std::fprintf(file, "maxBufferSize:\t%ld\n", long(e.maxBufferSize));
    std::fprintf(file, "preferredBufferSize: %ld\n", long(e.preferredBufferSize));
    std::fprintf(file, "outputReady: %d\n", e.outputReady);
    // The driver's channel infos: its inputs, then its outputs. A pair entry lists those of
    // the directions it has.
    const int driver = m_EntryDriver[index];
    // Outputs begin after the driver's whole input count, not the entry's own. On a driver with 2
    // inputs and 8 outputs the \"(3/4)\" entry has 0 inputs, yet its outputs still start at
    // element 2.
    const int driverInputs = driver >= 0 ? static_cast<int>(m_DriverPorts[driver].capture.size()) : e.numInputChannels;
    std::vector<int> listed;
    for (int c = 0; c < e.numInputChannels; ++c) listed.push_back(c);
    for (int c = 0; c < e.numOutputChannels; ++c) listed.push_back(driverInputs + c);
    for (int c : listed) {
        // Channels are listed from the driver's first one in each direction, whatever the entry's
        // firstChannel.
        if (!e.channelInfos) break;
        const AsioChannelInfo& info = e.channelInfos[c];
        int size = 0;
        AsioSampleTypeToBytes(info.type, nullptr, &size);
        std::fprintf(file, "Channel[%d]\n", info.channel);
        std::fprintf(file, "  isInput %d\n", info.isInput);
        std::fprintf(file, "  isActive %d\n", info.isActive);
        std::fprintf(file, "  channelGroup %ld\n", long(info.channelGroup));
        std::fprintf(file, "  type %ld (size %d)\n\n", long(info.type), size);
    }
    std::fprintf(file, "=== End of ASIO Device ===\n\n");
}

std::string TASIOSoundPort::GetDeviceName(int index) {
    // Reads the list of the shared port, which need not be this object. No shared port, an index
    // out of range or an unused entry gives an empty name; GetEntry catches negative indexes.
    CallbackDriverPort* port = GetSharedCallbackDriver();
    const AsioDeviceEntry* entry = port && index < kAsioDeviceListSize ? port->GetEntry(index) : nullptr;
    return entry && entry->isValid ? std::string(entry->deviceName) : std::string();
}

// ---- driver

bool TASIOSoundPort::IsDriverLoaded() const {
    // m_bDriverLoaded stays set after a server shutdown until Service calls Close, so the shutdown
    // flag is tested as well to report the loss at once.
    return m_bDriverLoaded && m_Client && m_Client->IsAlive() && !m_ServerGone.load(std::memory_order_acquire);
}

// Replaces the loaded client with one for m_CurrentEntry, activates it and connects the directions
// already selected. On failure m_CurrentEntry becomes -1, so IsFormatSupported then refuses every
// format until an entry is chosen again.
bool TASIOSoundPort::LoadCurrentDriver() {
    Close();
    const AsioDeviceEntry* entry =
        m_CurrentEntry >= 0 && m_CurrentEntry < m_EntryCount ? &m_Entries[m_CurrentEntry] : nullptr;
    if (entry && entry->isValid) {
        // Cleared before Open, because this object is handed over there as the receiver of the
        // driver's calls; clearing it later could wipe out a new shutdown report.
        m_ServerGone.store(false, std::memory_order_release);
        m_Client = m_Host.Open(entry->asioDriverName, kClientName, this);
    }
    // The client stays active while the device is selected: a client that leaves the server's
    // graph loses every connection of its ports, and ports of an inactive client cannot be
    // connected. Outside a run its periods only play silence.
    if (m_Client && !m_Client->Activate()) m_Client.reset();
    if (!m_Client) {
        m_CurrentEntry = -1;
        return false;
    }
    m_bDriverLoaded = true;
    m_bStarted = false;
    m_bStopRequested = false;
    // A new client's ports have had no connection attempt yet, so both directions get their one
    // turn in ConnectNewPorts.
    m_UnconnectedDirections = kSoundInput | kSoundOutput;
    if (m_SelectedInput >= 0) ConnectNewPorts(kSoundInput);
    if (m_SelectedOutput >= 0) ConnectNewPorts(kSoundOutput);
    return true;
}

// Before a driver is loaded this only records the choice, and LoadCurrentDriver connects it. A
// negative index means no selection.
void TASIOSoundPort::SetSelectedInput(int index) {
    m_SelectedInput = index;
    if (index >= 0 && m_bDriverLoaded && m_Client) ConnectNewPorts(kSoundInput);
}

void TASIOSoundPort::SetSelectedOutput(int index) {
    m_SelectedOutput = index;
    if (index >= 0 && m_bDriverLoaded && m_Client) ConnectNewPorts(kSoundOutput);
}

void TASIOSoundPort::ConnectNewPorts(int direction) {
    if (!(m_UnconnectedDirections & direction) || !m_Client) return;
    // Cleared before the attempt, whatever its outcome: each direction is connected at most once
    // per client. Later selections or starts therefore do not undo connections the user has
    // changed since.
    m_UnconnectedDirections &= ~direction;
    const bool input = direction == kSoundInput;
    for (int c = 0; c < platform::kDriverClientChannels; ++c)
        if (input ? m_Client->IsInputConnected(c) : m_Client->IsOutputConnected(c)) return;  // someone else's
    // Both ports, whatever the format: a mono run reads the first only, and one in stereo
    // later finds the second connected too. A port the server lacks stays unconnected.
    ConnectDirection(direction, platform::kDriverClientChannels);
}

void TASIOSoundPort::DropDriver() { Close(); }

std::string TASIOSoundPort::GetClientPortName(SoundDirection direction, int channel) const {
    if (!m_Client) return {};
    return direction == kSoundInput ? m_Client->InputPortName(channel) : m_Client->OutputPortName(channel);
}

// Deactivation must precede the reset, as the callback goes through m_Client for its buffers.
void TASIOSoundPort::DestroyClient() {
    if (m_Client) m_Client->Deactivate();
    m_Client.reset();
    // No callback runs any more; one the driver cut short cannot hold up the next Stop.
    m_CycleCount.store(0, std::memory_order_release);
}

// ---- format

bool TASIOSoundPort::SetFormat(uint32_t rate, unsigned channels, unsigned bytesPerSample) {
    // The format is stored even when the driver can't take it; the result only reports the
    // support, and a rate that doesn't fit makes Start fail in LoadDriver.
    m_Format.Set(rate, channels, bytesPerSample, false);
    m_bFormatSet = true;
    // For 8000 Hz the factor is 6 and the server must run at 48000 Hz; at 48000 Hz and above it is
    // 1.
    m_DecimationFactor = DecimationFactorFor(m_Format.SamplingRate);
    m_DecimationFilterLength = m_DecimationFactor > 1 ? ::GetDecimationFilterLength(unsigned(m_DecimationFactor)) : 99;
    return IsFormatSupported(rate, bytesPerSample);
}

bool TASIOSoundPort::IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const {
    if (m_CurrentEntry < 0 || m_CurrentEntry >= m_EntryCount) return false;
    const AsioDeviceEntry& entry = m_Entries[m_CurrentEntry];
    // The Tormelin-200 goes by its own rate table and takes 2 or 3 bytes per sample. For other
    // drivers only the rate decides.
    if (entry.isDaq) {
        if (bytesPerSample != 2 && bytesPerSample != 3) return false;
        return std::find(std::begin(kDaqRates), std::end(kDaqRates), rate) != std::end(kDaqRates);
    }
    for (int i = 0; i < entry.numSupportedFrequencies; ++i)
        if (entry.supportedFrequencies[i] == double(rate)) return true;
    return false;
}

void TASIOSoundPort::SetInputOffsets(int32_t left, int32_t right) {
    // The two values are independent and need no ordering, so a period may use the new left offset
    // with the old right one. They take effect in CopyInput, and only for a Tormelin-200 run.
    m_OffsetLeft.store(left, std::memory_order_relaxed);
    m_OffsetRight.store(right, std::memory_order_relaxed);
}

// ---- input and output preparation

void TASIOSoundPort::ActivateInput() {
    // Only marks the direction for Start. The output joins when pass-through is already on, so
    // SetInputMonitor has to be called before this.
    m_ActiveDirections |= kSoundInput;
    if (m_PassThrough.load(std::memory_order_relaxed)) m_ActiveDirections |= kSoundOutput;
}

bool TASIOSoundPort::OpenInput(uint32_t blockFrames) {
    if (m_Running.load(std::memory_order_acquire) & kSoundInput) return false;  // the callback writes it
    const uint32_t rate = m_Format.SamplingRate;
    uint32_t framesPerBuffer = FramesPerCaptureBuffer(rate, blockFrames);
    // A decimated input uses quarter-second buffers; the minimum of 1 keeps the division below
    // from dividing by zero at rates under 4 Hz.
    if (m_DecimationFactor > 1) framesPerBuffer = std::max<uint32_t>(1, rate / 4);
    // Ten seconds counted at the driver rate, in whole buffers. At 48000 Hz that is 58 x 8192 =
    // 475136 frames. At 8000 Hz with factor 6 it is 240 x 2000 = 480000 frames, a full minute of
    // decimated sound. The ring also holds at least 20 blocks.
    const uint32_t buffers = std::max<uint32_t>(2, (rate * uint32_t(m_DecimationFactor) * 10) / framesPerBuffer);
    const uint32_t size = std::max<uint64_t>(uint64_t(framesPerBuffer) * buffers, uint64_t(20) * blockFrames);
    m_Ring.Allocate(size, m_Format, framesPerBuffer);
    // Kept so that PrepareInputRun can open the ring with the same block size when it finds none.
    m_BlockFrames = blockFrames;
    return true;
}

void TASIOSoundPort::SetInputMonitor(bool passThrough, float gain) {
    m_MonitorGain.store(gain, std::memory_order_relaxed);
    m_PassThrough.store(passThrough, std::memory_order_release);
}

void TASIOSoundPort::SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) {
    // The old source's frames in the FIFO must not play on: the callback lets go of the
    // output while the FIFO starts again.
    const bool playing = (m_Running.load(std::memory_order_acquire) & kSoundOutput) != 0;
    if (playing) WithdrawFromCallback(kSoundOutput);
    m_bLoop = loop;
    m_pSource = source;
    m_StartFrame = start;
    m_EndFrame = end;
    m_CurrentFrame = start;
    // The source frame that matches m_FramesPlayed = 0; HasPlayedToEnd adds the two to find the
    // position.
    m_FifoStartFrame = start;
    m_PassThrough.store(false, std::memory_order_release);
    m_ActiveDirections |= kSoundOutput;
    const uint32_t rate = m_Format.SamplingRate * uint32_t(m_DecimationFactor);
    const uint32_t frames = rate * kFifoSeconds;
    if (m_PlayFifo.Capacity() != frames) m_PlayFifo.Allocate(frames, 2 * sizeof(float));
    m_PlayFifo.Reset();
    m_FramesPlayed.store(0, std::memory_order_release);
    // Filled before the callback gets the output back, so its first period finds sound instead of
    // an underrun.
    FillPlayback();
    if (playing) m_Running.fetch_or(kSoundOutput, std::memory_order_seq_cst);
}

// ---- running

bool TASIOSoundPort::LoadDriver() {
    if (!IsDriverLoaded()) return false;
    // The server's rate is not changed from here: 8000 Hz at factor 6 needs a server already
    // running at 48000 Hz, otherwise the start fails.
    if (m_Client->SampleRate() != m_Format.SamplingRate * uint32_t(m_DecimationFactor)) return false;
    if (m_CurrentEntry >= 0 && m_CurrentEntry < m_EntryCount) {
        AsioDeviceEntry& entry = m_Entries[m_CurrentEntry];
        entry.minBufferSize = entry.maxBufferSize = entry.preferredBufferSize =
            static_cast<int32_t>(m_Client->PeriodFrames());
    }
    return true;
}

bool TASIOSoundPort::CreateBuffers() {
    // Room is made ahead for periods longer than the current one, because the callback must not
    // allocate. A period beyond m_PreparedFrames is left silent and reported by OnBufferSwitch.
    const uint32_t prepared = std::max(kPreparedPeriodFrames, m_Client->PeriodFrames());
    try {
        if (m_Stage.size() < size_t(prepared) * 2) {
            m_Stage.assign(size_t(prepared) * 2, 0.0);
            m_Decimated.assign(size_t(prepared) * 2, 0.0);
            // Two channels of up to 4 bytes per sample.
            m_StageBytes.assign(size_t(prepared) * 2 * 4, 0);
            m_PlayScratch.assign(size_t(prepared) * 2, 0.0f);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_PreparedFrames = prepared;
    return true;
}

bool TASIOSoundPort::PrepareInputRun() {
    if (m_Ring.GetRingSize() == 0) OpenInput(m_BlockFrames);
    // The input runs in the format its ring was made for, whatever an output port set since.
    m_RunFormat = m_Ring.GetFormat();
    // Worked out from the ring's format, since m_DecimationFactor follows the latest SetFormat
    // call and may belong to another format by now.
    m_RunFactor = DecimationFactorFor(m_RunFormat.SamplingRate);
    if (m_Client->SampleRate() != m_RunFormat.SamplingRate * uint32_t(m_RunFactor)) return false;
    if (m_RunFactor > 1 && !m_Decimator.Prepare(m_RunFactor, m_RunFormat.NumChannels, m_PreparedFrames)) return false;
    const int entry = m_SelectedInput >= 0 && m_SelectedInput < m_EntryCount ? m_SelectedInput : m_CurrentEntry;
    m_bRunDaq = entry >= 0 && entry < m_EntryCount && m_Entries[entry].isDaq;
    // Decided once per run: a recording file set after the start is not noticed by the callback
    // until the input starts again.
    m_bRecording = m_RecordingTarget.GetFile() != nullptr;
    const uint32_t frameBytes = uint32_t(m_RunFormat.NumChannels) * m_RunFormat.BytesPerSample;
    const uint32_t frames = m_RunFormat.SamplingRate * kFifoSeconds;
    if (m_bRecording && (m_RecordFifo.Capacity() != frames || m_RecordFifo.FrameBytes() != frameBytes) &&
        !m_RecordFifo.Allocate(frames, frameBytes))
        return false;
    // Frames left from an earlier run would otherwise end up in this run's recording.
    m_RecordFifo.Reset();
    m_FramesDelivered.store(0, std::memory_order_relaxed);
    m_Overflows.store(0, std::memory_order_relaxed);
    return true;
}

// Joins client channel c to the driver's port firstChannel + c: for a \"(3/4)\" entry, channels 0
// and 1 go to ports 2 and 3. A failure does not stop the remaining channels, but makes the result
// false.
bool TASIOSoundPort::ConnectDirection(int direction, unsigned channels) {
    const bool input = direction == kSoundInput;
    const int selected = input ? m_SelectedInput : m_SelectedOutput;
    // An entry outside the list (the input monitor's output without an output port) plays
    // from the current entry's driver at its first channels.
    const int listed = selected >= 0 && selected < m_EntryCount ? selected : m_CurrentEntry;
    const int first = selected >= 0 && selected < m_EntryCount ? m_Entries[selected].firstChannel : 0;
    const int driver = listed >= 0 && listed < m_EntryCount ? m_EntryDriver[listed] : -1;
    if (driver < 0) return false;
    const std::vector<std::string>& ports = input ? m_DriverPorts[driver].capture : m_DriverPorts[driver].playback;
    bool all = true;
    for (unsigned c = 0; c < channels; ++c) {
        const size_t port = size_t(first) + c;
        const bool connected = port < ports.size() && (input ? m_Client->ConnectInput(int(c), ports[port])
                                                             : m_Client->ConnectOutput(int(c), ports[port]));
        all = all && connected;
    }
    return all;
}

// Starts only the marked directions that aren't running, so playback can join a running capture
// without disturbing it. Calling it again with nothing new to start returns true.
bool TASIOSoundPort::Start() {
    if (!IsDriverLoaded()) return false;
    const int running = m_Running.load(std::memory_order_acquire);
    const int wanted = m_ActiveDirections & ~running;
    if (m_bStarted && wanted == 0) return true;
    m_bStopRequested = false;
    if (!LoadDriver()) return false;
    if (wanted == 0) return true;
    // Skipped while the other direction runs, because the callback is using these buffers.
    if (!m_bStarted && !CreateBuffers()) return false;
    if ((wanted & kSoundInput) && !PrepareInputRun()) return false;
    if (wanted & kSoundOutput) {
        // Fixed for the run, so a later SetFormat does not change the channels being played.
        m_OutChannels = m_Format.NumChannels;
        m_Underruns.store(0, std::memory_order_relaxed);
    }
    if (!m_bStarted) m_Xruns.store(0, std::memory_order_relaxed);
    // The ports keep the connections they have: the program's own from when they were made,
    // or the user's. A direction first started here (the input monitor's output without a port
    // of its own) is connected now.
    if (!m_Client->Activate()) return false;
    for (int direction : {int(kSoundInput), int(kSoundOutput)})
        if (wanted & direction) ConnectNewPorts(direction);
    // Both directions begin in the same period.
    m_Running.fetch_or(wanted, std::memory_order_seq_cst);
    m_bStarted = true;
    if (!m_ServiceTimer) m_ServiceTimer = platform::MakeRepeatingTimer(kServiceIntervalMs, [this] { Service(); });
    return true;
}

// Returns once the callback can no longer be working with a copy of m_Running taken before the
// caller changed it.
void TASIOSoundPort::WaitForCallbackOutside() const {
    const uint64_t count = m_CycleCount.load(std::memory_order_seq_cst);
    // An even count means the callback is outside, and its next entry will read the changed mask.
    // From an odd count, say 7, the loop waits for a different value rather than an even one: 9
    // will do as well, as that period began after the change.
    if ((count & 1) == 0) return;
    // The callback neither blocks nor waits: it is out within a fraction of a period.
    while (m_CycleCount.load(std::memory_order_acquire) == count)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The bits must be cleared before the wait; in the opposite order a new period could start with
// the old mask. Afterwards the data of these directions belongs to the caller, while the other
// direction plays or records on.
void TASIOSoundPort::WithdrawFromCallback(int directions) {
    m_Running.fetch_and(~directions, std::memory_order_seq_cst);
    WaitForCallbackOutside();
}

// Ends one direction. The timer and the started state go only when the other isn't running either,
// and the client remains loaded until Close.
void TASIOSoundPort::Stop(SoundDirection direction) {
    const int bit = direction;
    const bool wasRunning = (m_Running.load(std::memory_order_acquire) & bit) != 0;
    if (wasRunning) WithdrawFromCallback(bit);
    m_ActiveDirections &= ~bit;
    if (bit == kSoundOutput) m_pSource = nullptr;  // the caller may delete it from now on
    // The callback has stopped writing, so this last drain brings the rest of the recording to its
    // target.
    if (wasRunning && bit == kSoundInput) DrainRecording();
    if (m_Running.load(std::memory_order_acquire) != 0) return;
    if (m_bStarted) {
        // Nothing runs any more; the client stays in the server's graph with its connections,
        // its periods playing silence.
        m_bStarted = false;
        m_ServiceTimer.reset();
    }
    m_bStopRequested = true;
}

// Also called when nothing is loaded, by the destructor and by LoadCurrentDriver. Both directions
// stop before the client goes, so the last recorded frames are still saved.
void TASIOSoundPort::Close() {
    Stop(kSoundInput);
    Stop(kSoundOutput);
    DestroyClient();
    m_bFormatSet = false;
    m_bDriverLoaded = false;
    m_bStarted = false;
    m_bStopRequested = true;
}

bool TASIOSoundPort::IsInputStarted() const {
    return m_bStarted && (m_Running.load(std::memory_order_acquire) & kSoundInput) != 0;
}

bool TASIOSoundPort::IsOutputStarted() const {
    return m_bStarted && (m_Running.load(std::memory_order_acquire) & kSoundOutput) != 0;
}

bool TASIOSoundPort::HasPlayedToEnd() const {
    // With no output running, a loop, no source or pass-through there is no end to wait for, and
    // the answer is true.
    if (!IsOutputStarted() || m_bLoop || !m_pSource || m_PassThrough.load(std::memory_order_acquire)) return true;
    const int64_t played = int64_t(m_FramesPlayed.load(std::memory_order_acquire));
    // Counts frames the callback has taken from the FIFO, not those rendered ahead into it.
    // Playing 1000 to 5000, it turns true after 4000 frames.
    return m_FifoStartFrame + played >= m_EndFrame;
}

// ---- GUI side of the hand-over

void TASIOSoundPort::ServiceBuffers() {
    Service();
    // The caller services the port at its own pace: the timer steps in only when the calls stop.
    if (m_ServiceTimer) m_ServiceTimer->Restart();
}

void TASIOSoundPort::Service() {
    if (m_bInService) return;  // a message box's loop ticking the timer again
    m_bInService = true;
    DrainRecording();
    FillPlayback();
    // The exchange takes the report and clears it in one step, so a change arriving meanwhile is
    // kept for the next call; 0 means no change.
    const uint32_t period = m_NewPeriod.exchange(0, std::memory_order_acq_rel);
    if (period != 0 && m_CurrentEntry >= 0 && m_CurrentEntry < m_EntryCount) {
        AsioDeviceEntry& entry = m_Entries[m_CurrentEntry];
        entry.minBufferSize = entry.maxBufferSize = entry.preferredBufferSize = static_cast<int32_t>(period);
    }
    // The server's name, made only for a message.
    auto serverName = [this] {
        return m_CurrentEntry >= 0 && m_CurrentEntry < m_EntryCount
                   ? std::string(m_Entries[m_CurrentEntry].asioDriverName)
                   : std::string();
    };
    const uint32_t tooLong = m_TooLongPeriod.exchange(0, std::memory_order_acq_rel);
    if (m_ServerGone.load(std::memory_order_acquire) && m_bDriverLoaded) {
        // Read before Close clears it: losing an idle server closes the client without a message.
        const bool wasRunning = m_bStarted;
        const std::string server = serverName();
        Close();
        if (wasRunning)
            platform::ShowErrorMessage("SoundIO - The JACK server \"" + server +
                                       "\" has shut down. The run was stopped.");
    } else if (tooLong != 0 && m_bStarted) {
        AbortRun("SoundIO - The JACK server \"" + serverName() + "\" changed its period to " + std::to_string(tooLong) +
                 " frames, more than the " + std::to_string(m_PreparedFrames) +
                 " frames this program is prepared for. The run was stopped.");
    }
    m_bInService = false;
}

// Stops before showing the message, so nothing runs on behind the open box. Unlike after a server
// shutdown, the client stays loaded and a new Start is possible.
void TASIOSoundPort::AbortRun(const std::string& cause) {
    Stop(kSoundInput);
    Stop(kSoundOutput);
    platform::ShowErrorMessage(cause);
}

void TASIOSoundPort::DrainRecording() {
    const uint32_t frameBytes = m_RecordFifo.FrameBytes();
    // The frame size is 0 until a first recording has allocated the FIFO.
    if (frameBytes == 0) return;
    if (m_DrainScratch.size() < size_t(kChunkFrames) * frameBytes)
        m_DrainScratch.resize(size_t(kChunkFrames) * frameBytes);
    for (;;) {
        const uint32_t got = m_RecordFifo.Read(m_DrainScratch.data(), kChunkFrames);
        if (got == 0) break;
        m_RecordingTarget.Append(m_DrainScratch.data(), got * frameBytes);
    }
}

void TASIOSoundPort::FillPlayback() {
    if (!m_pSource || !(m_ActiveDirections & kSoundOutput) || m_PlayFifo.Capacity() == 0 ||
        m_PassThrough.load(std::memory_order_acquire))
        return;
    if (m_FillScratch.size() < size_t(kChunkFrames) * 2) m_FillScratch.resize(size_t(kChunkFrames) * 2);
    // The room is asked for anew after each chunk because the callback keeps reading. From 10000
    // free frames the chunks are 4096, 4096 and 1808, plus whatever was played meanwhile.
    for (uint32_t room = m_PlayFifo.Writable(); room > 0; room = m_PlayFifo.Writable()) {
        const uint32_t count = std::min(room, kChunkFrames);
        RenderSource(m_FillScratch.data(), count);
        m_PlayFifo.Write(m_FillScratch.data(), count);
    }
}

// Writes exactly `count` stereo pairs and moves m_CurrentFrame along. Looping over 0 to 3000 from
// frame 0, a count of 4096 becomes a run of 3000 frames and one of 1096.
void TASIOSoundPort::RenderSource(float* out, uint32_t count) {
    const TWaveFormat source = m_pSource->GetFormat();
    const size_t frameBytes = size_t(source.NumChannels) * source.BytesPerSample;
    // Full scale of the source's own form: a full-scale source plays at full scale.
    const double scale = source.IsFloat ? 1.0 : std::ldexp(1.0, source.BitsPerSample - 1);
    const auto* file = dynamic_cast<const TWaveFile*>(m_pSource);
    uint32_t done = 0;
    while (done < count) {
        // The range must not be empty, or the loop would jump back forever without producing a
        // frame.
        if (m_CurrentFrame >= m_EndFrame && m_bLoop && m_EndFrame > m_StartFrame) m_CurrentFrame = m_StartFrame;
        if (m_CurrentFrame >= m_EndFrame || m_CurrentFrame < 0) {
            // Past the end without the loop (or an empty loop): silence, the index running on.
            std::fill(out + size_t(done) * 2, out + size_t(count) * 2, 0.0f);
            // The silence counts as frames, so the position keeps moving past the end. A negative
            // position is left alone and stays silent.
            if (m_CurrentFrame >= 0) m_CurrentFrame += count - done;
            return;
        }
        const uint32_t run = static_cast<uint32_t>(std::min<int64_t>(count - done, m_EndFrame - m_CurrentFrame));
        // Frames beyond the source's capacity play as silence.
        const int64_t capacity = m_pSource->m_FrameCapacity;
        // With a capacity of 5000, position 4500 and a run of 1000, 500 frames are read and the
        // other 500 are silent. A position past the capacity gives 0.
        const uint32_t readable = static_cast<uint32_t>(std::clamp<int64_t>(capacity - m_CurrentFrame, 0, run));
        if (m_SourceScratch.size() < size_t(run) * frameBytes) m_SourceScratch.resize(size_t(run) * frameBytes);
        const uint32_t start = static_cast<uint32_t>(m_CurrentFrame);
        const bool read = readable > 0 && (file ? file->ReadBlock(m_SourceScratch.data(), start, readable, 2)
                                                : m_pSource->ReadBlock(m_SourceScratch.data(), start, readable, 2));
        // A failed read silences the whole run instead of playing what an earlier one left in the
        // scratch buffer.
        const uint32_t valid = read ? readable : 0;
        for (uint32_t f = 0; f < run; ++f) {
            float* pair = out + size_t(done + f) * 2;
            if (f >= valid) {
                pair[0] = pair[1] = 0.0f;
                continue;
            }
            const uint8_t* frame = m_SourceScratch.data() + size_t(f) * frameBytes;
            for (unsigned c = 0; c < 2; ++c) {
                // A mono source has channel 0 copied to both sides; from a source with more than
                // two channels the first two are played.
                const unsigned channel = std::min<unsigned>(c, source.NumChannels - 1u);
                const double raw = DecodeSample(frame + channel * source.BytesPerSample, source);
                pair[c] = static_cast<float>(source.IsFloat ? raw : (raw - source.ZeroLevel) / scale);
            }
        }
        done += run;
        m_CurrentFrame += run;
    }
}

// ---- the driver's threads

void TASIOSoundPort::OnPeriodChange(uint32_t frames) { m_NewPeriod.store(frames, std::memory_order_release); }

// Only counts; Start clears the counter when a run begins with neither direction active.
void TASIOSoundPort::OnXrun() { m_Xruns.fetch_add(1, std::memory_order_relaxed); }

// Only raises a flag, since this is a call from the client's own thread and Close would destroy
// that client. Service does the closing.
void TASIOSoundPort::OnShutdown() { m_ServerGone.store(true, std::memory_order_release); }

void TASIOSoundPort::OnBufferSwitch(uint32_t frames) {
    platform::RealTimeScope realTime;
    m_CycleCount.fetch_add(1, std::memory_order_seq_cst);  // odd: inside
    // Read after the count has turned odd, which WaitForCallbackOutside relies on. The one copy
    // serves the whole period, so a direction withdrawn midway still finishes it.
    const int running = m_Running.load(std::memory_order_seq_cst);
    platform::CallbackDriverClient* client = m_Client.get();
    float* const out[2] = {client->OutputBuffer(0, frames), client->OutputBuffer(1, frames)};
    bool played = false;
    if (running != 0) {
        // The staging buffers are too small for such a period, so nothing is processed and Service
        // stops the run.
        if (frames > m_PreparedFrames) {
            m_TooLongPeriod.store(frames, std::memory_order_release);
        } else {
            if (running & kSoundInput) CopyInput(frames);
            if (running & kSoundOutput) {
                if (m_PassThrough.load(std::memory_order_acquire))
                    PassInputThrough(out, frames);
                else
                    FillOutputFromSource(out, frames);
                played = true;
            }
        }
    }
    // The server's output buffers may hold old data, so they need clearing whenever nothing was
    // played.
    if (!played)
        for (float* channel : out)
            if (channel) std::fill(channel, channel + frames, 0.0f);
    m_CycleCount.fetch_add(1, std::memory_order_release);  // even: outside
}

// Turns one period into stored samples, then corrects offsets, decimates and filters them. The
// ring and the recording receive the same bytes.
void TASIOSoundPort::CopyInput(uint32_t frames) {
    const TWaveFormat& format = m_RunFormat;
    const unsigned channels = format.NumChannels;
    const unsigned width = format.BytesPerSample;
    platform::CallbackDriverClient* client = m_Client.get();
    const float* in[2] = {client->InputBuffer(0, frames), client->InputBuffer(1, frames)};
    uint8_t* bytes = m_StageBytes.data();
    StoreFloatInput(in, frames, bytes, format);
    // Applied at the full driver rate, before decimation, on samples already in their stored form.
    if (m_bRunDaq)
        SubtractModuleOffsets(bytes, frames, format, m_OffsetLeft.load(std::memory_order_relaxed),
                              m_OffsetRight.load(std::memory_order_relaxed));

    uint32_t n = frames;
    if (m_RunFactor > 1) {
        double* stage = m_Stage.data();
        // The decimator works on values around zero, so ZeroLevel is taken off here and added
        // again when the result is encoded.
        for (size_t i = 0; i < size_t(frames) * channels; ++i)
            stage[i] = DecodeSample(bytes + i * width, format) - (format.IsFloat ? 0 : format.ZeroLevel);
        n = m_Decimator.Process(stage, frames, m_Decimated.data());
        for (size_t i = 0; i < size_t(n) * channels; ++i) {
            const double value = StoredValue(m_Decimated[i], format);
            // Writes over the period's own bytes; they are no longer needed, as their values were
            // decoded into the stage buffer first.
            EncodeSampleClipped(bytes + i * width, format, format.IsFloat ? value : value + format.ZeroLevel);
        }
    }
    // A short period may not complete a single decimated frame.
    if (n == 0) return;
    ApplyDcBlockFilter(m_DcBlock, bytes, n, format);
    m_Ring.Append(bytes, n);
    if (m_bRecording) {
        // A full FIFO means the GUI side fell behind. The callback can't wait for it, so the
        // frames that don't fit are missing from the recording and are counted, while the ring
        // still has them.
        const uint32_t written = m_RecordFifo.Write(bytes, n);
        if (written < n) m_Overflows.fetch_add(n - written, std::memory_order_relaxed);
    }
    // Published after the ring has been written, so a reader that acquires this count finds the
    // frames in place.
    m_FramesDelivered.fetch_add(n, std::memory_order_release);
}

void TASIOSoundPort::FillOutputFromSource(float* const out[2], uint32_t frames) {
    float* pairs = m_PlayScratch.data();
    const uint32_t got = m_PlayFifo.Read(pairs, frames);
    // Frames the FIFO could not supply are played as silence and counted here.
    if (got < frames) m_Underruns.fetch_add(frames - got, std::memory_order_relaxed);
    // Counts only frames really taken from the source, so an underrun delays HasPlayedToEnd
    // instead of bringing it forward.
    m_FramesPlayed.fetch_add(got, std::memory_order_release);
    // In a mono run the first port alone plays and the second gets silence, although the FIFO
    // holds pairs.
    const bool stereo = m_OutChannels == 2;
    for (uint32_t f = 0; f < frames; ++f) {
        const bool have = f < got;
        if (out[0]) out[0][f] = have ? pairs[2 * f] : 0.0f;
        if (out[1]) out[1][f] = have && stereo ? pairs[2 * f + 1] : 0.0f;
    }
}

// Copies this period's input buffers straight to the outputs, without the FIFO, so the delay added
// here is none.
void TASIOSoundPort::PassInputThrough(float* const out[2], uint32_t frames) {
    platform::CallbackDriverClient* client = m_Client.get();
    for (unsigned c = 0; c < 2; ++c) {
        if (!out[c]) continue;
        // A channel beyond the run's count, or one without an input buffer, is filled with silence
        // below.
        const float* in = c < m_OutChannels ? client->InputBuffer(int(c), frames) : nullptr;
        if (in)
            std::memcpy(out[c], in, sizeof(float) * frames);
        else
            std::fill(out[c], out[c] + frames, 0.0f);
    }
}
