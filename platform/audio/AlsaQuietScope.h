#pragma once
// Sends ALSA's error messages to the debug output instead of stderr while our own ALSA calls run
// on this thread, and restores what was there before: the handler is ALSA's thread-local one, so
// the program's own ALSA calls (and its own error handler, if it set one) are not affected. With
// an ALSA library too old for thread-local handlers its messages are left as they are.
namespace platform {

class AlsaQuietScope {
public:
    AlsaQuietScope();
    ~AlsaQuietScope();
    AlsaQuietScope(const AlsaQuietScope&) = delete;
    AlsaQuietScope& operator=(const AlsaQuietScope&) = delete;

private:
    void* m_Previous = nullptr;
};

}  // namespace platform
