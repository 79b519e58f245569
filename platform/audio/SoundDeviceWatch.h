#pragma once
// The notice that a sound device came or went: inotify on the folder of the sound device nodes
// (/dev/snd), which the kernel fills as cards come and go. The owner's event loop watches the
// descriptor and calls Poll when it becomes readable; Poll calls the handler once for all the
// nodes made or removed since the last call. Where the folder does not exist nothing is watched.
// Used on one thread (the GUI thread).
#include <functional>
#include <string>

namespace platform {

class SoundDeviceWatch {
public:
    explicit SoundDeviceWatch(std::function<void()> onChange, const std::string& folder = "/dev/snd");
    ~SoundDeviceWatch();
    SoundDeviceWatch(const SoundDeviceWatch&) = delete;
    SoundDeviceWatch& operator=(const SoundDeviceWatch&) = delete;

    // Readable when something changed; -1 when nothing is watched.
    int Fd() const { return m_Fd; }
    // Takes what happened; calls the handler once when a node was made or removed. Whether it did.
    bool Poll();

private:
    std::function<void()> m_OnChange;
    int m_Fd = -1;
};

}  // namespace platform
