#pragma once
// What the sound ports need of the one callback-driver port of the process (TASIOSoundPort,
// on JACK): its device list, the selection of input and output entry, loading the selected
// driver, the capture ring that its driver thread writes, and the playback source that it
// plays. Every TSoundPort of the callback type shares the instance (SoundPortFactory); tests
// put a scripted one in its place.
//
// Threads: every operation here is called on the GUI thread. The driver's own thread writes
// the ring and reads the output only while a direction is started; Stop and Close return once
// it no longer does. Destroying the object closes it.
#include <cstdint>

#include "audio/AsioDeviceEntry.h"
#include "audio/RecordingTarget.h"
#include "audio/SoundPortType.h"

class InputRingBuffer;
class TWaveData;

class CallbackDriverPort {
public:
    virtual ~CallbackDriverPort() = default;

    // ---- device list and selection (entry indexes 0 to kAsioDeviceListSize - 1; -1 none)
    // Lists the drivers again (only while no driver is loaded); with `logPath`, writes what it
    // does and every entry to that text file.
    virtual void EnumerateDevices(const char* logPath) = 0;
    // The entries listed.
    virtual int GetEntryCount() const = 0;
    // The entry at `index` (a cleared one beyond the listed entries); null outside the list.
    virtual const AsioDeviceEntry* GetEntry(int index) const = 0;
    virtual int GetSelectedInput() const = 0;
    virtual int GetSelectedOutput() const = 0;
    virtual void SetSelectedInput(int index) = 0;
    virtual void SetSelectedOutput(int index) = 0;
    // The entry that loading, formats and buffers refer to.
    virtual void SetCurrentEntry(int index) = 0;

    // ---- driver
    // A driver is loaded (and still answers).
    virtual bool IsDriverLoaded() const = 0;
    // Loads the current entry's driver by name and initialises it. On failure the current
    // entry becomes -1 and nothing stays loaded; on success the driver counts as loaded, not
    // started and with no stop request. The object reports nothing itself.
    virtual bool LoadCurrentDriver() = 0;
    // The driver no longer counts as loaded; one that is loaded is removed. Later operations
    // that need a driver refuse until one is loaded again.
    virtual void DropDriver() = 0;
    // Withdraws a stop request, for a driver that stays loaded between runs.
    virtual void ClearStopRequest() = 0;

    // ---- format: rate, channels and bytes per sample of the current entry
    virtual bool SetFormat(uint32_t rate, unsigned channels, unsigned bytesPerSample) = 0;
    virtual bool IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const = 0;
    virtual void SetInputOffsets(int32_t left, int32_t right) = 0;

    // ---- running
    // Starts the driver with the active directions; true at once when it already runs.
    virtual bool Start() = 0;
    // Ends `direction`; the driver stays loaded. Nothing for a direction that is not active.
    virtual void Stop(SoundDirection direction) = 0;
    // Stops everything and unloads the driver.
    virtual void Close() = 0;
    // The input direction is active and the driver started.
    virtual bool IsInputStarted() const = 0;

    // ---- input
    virtual void SetRecordingTarget(const RecordingTarget& target) = 0;
    // Marks the input direction active (and the output too while the input monitor passes the
    // input through).
    virtual void ActivateInput() = 0;
    // Sizes and allocates the capture ring for analysis blocks of `blockFrames`, silent and
    // empty. Only while the input is not started.
    virtual bool OpenInput(uint32_t blockFrames) = 0;
    virtual const InputRingBuffer& GetRing() const = 0;
    // GUI side of the hand-over from the driver thread: appends the captured frames handed over
    // so far to the recording target (and keeps the playback fed). The port also calls it on a
    // timer of its own; the acquisition calls it before it reads the ring, so that the
    // recording holds every frame the ring does.
    virtual void ServiceBuffers() {}
    // The input monitor: while `passThrough` is set the output plays the input unchanged
    // instead of its source (`gain` is kept with it). SetSource ends it.
    virtual void SetInputMonitor(bool passThrough, float gain) = 0;

    // ---- output
    // Plays frames [start, end) of `source` (not owned, not null; start and end resolved by the
    // caller), from the start again at the end when `loop` is set; ends the input monitor's
    // pass-through and marks the output direction active.
    virtual void SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) = 0;
    // The driver has played the source's last frame, by its own clock: a server that runs
    // slower than the wall clock has played less than the time since the start. True when the
    // output does not run or loops.
    virtual bool HasPlayedToEnd() const { return true; }
};
