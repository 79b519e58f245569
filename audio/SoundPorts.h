#pragma once
// SoundPorts: the analyzer's active sound ports, the input `m_PSoundIn` and the output
// `m_PSoundOut`, each made for the device choice (driver kind and device positions, read from
// the DeviceSettings the owner keeps) and owned here until it is deleted or replaced. The frame
// owns the one instance; its run, playback, the generator and the measurement windows take
// their ports from it. Either port may be absent: the accessors then answer null.
//
// A port held is always deleted before its replacement is made: the ports of the callback
// driver share one driver port, which the last port to go closes. GUI thread only; the ports'
// own threads never reach this object.
#include <memory>

struct DeviceSettings;
struct TWaveFormat;
class TSoundInput;
class TSoundOutput;

class SoundPorts {
public:
    // `device` outlives the ports; its choice of the moment is read whenever a port is made.
    explicit SoundPorts(const DeviceSettings& device);
    // Deletes the output port, then the input port.
    ~SoundPorts();
    SoundPorts(const SoundPorts&) = delete;
    SoundPorts& operator=(const SoundPorts&) = delete;

    TSoundInput* Input() const { return m_PSoundIn.get(); }
    TSoundOutput* Output() const { return m_PSoundOut.get(); }
    // The device choice the ports are made for.
    const DeviceSettings& Device() const { return m_Device; }
    // The input port exists and is the DAQ module.
    bool InputIsDaqDevice() const;
    // The device choice is the callback driver, which runs both directions from one start.
    bool UsesCallbackDriver() const;

    // Both ports anew: the ports held are deleted (the output first), then a new output port and
    // a new input port are made; the input gets `format`, and on the callback driver it is
    // opened at once, so that its client and ports exist while the device stays chosen (an open
    // that fails is quiet: the next run opens it again and says why).
    void Create(const TWaveFormat& format);
    // The input port alone deleted and made anew in the same way.
    void RecreateInput(const TWaveFormat& format);
    // The output port deleted and made anew, with `format`.
    void RecreateOutput(const TWaveFormat& format);

    // The input port, made for the device choice when there is none (a new one has no format).
    TSoundInput& AcquireInput();
    // The output port stopped when there is one, else made for the device choice; then opened
    // for `format`. Null when it does not open (the port stays, closed).
    TSoundOutput* AcquireOutput(const TWaveFormat& format);
    // The output port held deleted and a new one made for the device choice.
    TSoundOutput& ReplaceOutput();
    // An output port for the device choice that the caller owns: the generator plays through a
    // port of its own beside the frame's.
    std::unique_ptr<TSoundOutput> MakeOutput() const;
    // `port` becomes the active port of its direction; the one held before is deleted.
    TSoundInput& HoldInput(std::unique_ptr<TSoundInput> port);
    TSoundOutput& HoldOutput(std::unique_ptr<TSoundOutput> port);

    // A measurement lets go of a port that plays or records its buffers: stopped and closed, the
    // input's recording target dropped. The port objects stay. Nothing for an absent port.
    void ReleaseInput();
    void ReleaseOutput();
    void DeleteInput();
    void DeleteOutput();
    // Deletes the output port, then the input port.
    void Delete();

private:
    std::unique_ptr<TSoundInput> MakeInput() const;
    void MakeInputWithFormat(const TWaveFormat& format);

    const DeviceSettings& m_Device;
    std::unique_ptr<TSoundInput> m_PSoundIn;
    std::unique_ptr<TSoundOutput> m_PSoundOut;
};
