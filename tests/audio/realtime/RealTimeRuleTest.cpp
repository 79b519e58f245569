// The real-time rule of the callback-driver port: nothing its period callback runs allocates,
// frees, takes a mutex, opens a file or writes to one. This program replaces the allocator
// functions, the global operator new and delete, pthread_mutex_lock, open and write with
// versions that count their calls made under a RealTimeScope (the mark the callback sets),
// and runs the port on the scripted server in each of its modes. The replacements take over
// the process's allocator, which is why this program is not built with the sanitizers (they
// own the allocator there).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "audio/CallbackPortSupport.h"
#include "platform/core/RealTimeMark.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveFile.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
int __open(const char* path, int flags, ...);
ssize_t __write(int fd, const void* buffer, size_t count);
}

namespace {

enum Call { kMalloc, kFree, kNew, kDelete, kLock, kOpen, kWrite, kCallKinds };
const char* const kCallNames[kCallKinds] = {"malloc", "free", "operator new", "operator delete",
                                             "pthread_mutex_lock", "open", "write"};
std::atomic<int> g_Calls[kCallKinds];

inline void Note(Call call) {
    if (platform::InRealTimeCode()) g_Calls[call].fetch_add(1, std::memory_order_relaxed);
}

using LockFunction = int (*)(pthread_mutex_t*);
LockFunction g_RealLock = nullptr;

// Found before main, while one thread runs.
__attribute__((constructor)) void FindRealLock() {
    g_RealLock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}

void ResetCalls() {
    for (auto& c : g_Calls) c.store(0);
}

// open and open64 alike: the mode argument comes only with flags that create a file.
int OpenCounted(const char* path, int flags, va_list args) {
    Note(kOpen);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    return __open(path, flags, mode);
}

std::string CallsMade() {
    std::string made;
    for (int c = 0; c < kCallKinds; ++c)
        if (g_Calls[c].load() > 0) made += std::string(kCallNames[c]) + " x" + std::to_string(g_Calls[c].load()) + " ";
    return made;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    Note(kMalloc);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Note(kMalloc);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Note(kMalloc);
    return __libc_realloc(p, size);
}
void free(void* p) {
    Note(kFree);
    __libc_free(p);
}
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    Note(kLock);
    return g_RealLock(mutex);
}
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenCounted(path, flags, args);
    va_end(args);
    return fd;
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenCounted(path, flags, args);
    va_end(args);
    return fd;
}
ssize_t write(int fd, const void* buffer, size_t count) {
    Note(kWrite);
    return __write(fd, buffer, count);
}
}

void* operator new(size_t size) {
    Note(kNew);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    Note(kNew);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Note(kNew);
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Note(kNew);
    return __libc_malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    Note(kDelete);
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    Note(kDelete);
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    Note(kDelete);
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Note(kDelete);
    __libc_free(p);
}

namespace {

const TWaveFormat kStereo16(48000, 2, 2);

TEST(RealTimeRule, TheCountersSeeEveryCallUnderTheMarkAndNoneOutsideIt) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("probe.bin");
    std::mutex mutex;
    const auto everything = [&] {
        void* volatile block = malloc(16);
        free(block);
        int* volatile number = new int(3);
        delete number;
        mutex.lock();
        mutex.unlock();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        const ssize_t written = write(fd, "x", 1);
        EXPECT_EQ(written, 1);
        close(fd);
    };
    ResetCalls();
    everything();
    EXPECT_EQ(CallsMade(), "");
    {
        platform::RealTimeScope mark;
        everything();
    }
    for (int c = 0; c < kCallKinds; ++c) EXPECT_GE(g_Calls[c].load(), 1) << kCallNames[c];
    ResetCalls();
}

TEST(RealTimeRule, ThePeriodCallbackCallsNoneOfThemInAnyMode) {
    enum Mode { kRecording, kDecimation, kMonitor, kLoopedPlayback, kPlaybackUnderrun, kEverything, kTooLong };
    struct Case {
        const char* name;
        Mode mode;
        uint32_t rate;
    };
    const Case cases[] = {
        {"capture with a recording", kRecording, 48000},
        {"decimation to 8000 Hz with a recording", kDecimation, 8000},
        {"the input monitor", kMonitor, 48000},
        {"looped playback of a segment shorter than a period", kLoopedPlayback, 48000},
        {"playback that runs out of frames", kPlaybackUnderrun, 48000},
        {"recording, decimation and playback at once", kEverything, 16000},
        {"a period longer than the buffers", kTooLong, 48000},
    };
    testing_support::TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted::ScriptedCallbackHost host;
        host.server.period = 250;
        host.server.signal = [](int port, uint64_t frame) { return float((frame * 7 + port) % 2000) / 2000.0f - 0.5f; };
        callback_test::HostPortFactory factory(host);
        const TWaveFormat format(c.rate, 2, c.mode == kDecimation ? 3 : 2);
        TWaveFile target(2000000, format, dir.Path().string());
        auto source = callback_test::Source(20000, 2, [](uint32_t f, unsigned ch) { return double(f % 3000) + ch; });
        const bool capture = c.mode != kLoopedPlayback && c.mode != kPlaybackUnderrun;
        const bool play = c.mode == kLoopedPlayback || c.mode == kPlaybackUnderrun || c.mode == kEverything;

        TSoundOutput out(0, kAsioPort);
        ASSERT_TRUE(out.Open(format));
        if (play) {
            ASSERT_TRUE(out.SetSource(source.get(), c.mode == kLoopedPlayback, 10, c.mode == kLoopedPlayback ? 200 : -1));
        }
        if (c.mode == kMonitor) callback_test::Port(out).SetInputMonitor(true, 1.0f);
        std::unique_ptr<TSoundInput> in;
        if (capture) in = callback_test::PreparedInput(format, 0, 1024, c.mode == kMonitor ? nullptr : &target);
        ASSERT_TRUE(capture ? in->Start() : out.Start());

        ResetCalls();
        scripted::ScriptedDriverClient& client = *host.Client();
        const uint64_t periods = c.mode == kPlaybackUnderrun ? 48000 * TASIOSoundPort::kFifoSeconds / 250 + 50 : 300;
        client.RunPeriodsAsync(periods);
        // The GUI side works meanwhile, as its timer would.
        for (int k = 0; k < 20; ++k) {
            if (c.mode != kPlaybackUnderrun) callback_test::Port(out).ServiceBuffers();
            std::this_thread::yield();
        }
        client.WaitForPeriods();
        client.ChangePeriod(c.mode == kTooLong ? TASIOSoundPort::kPreparedPeriodFrames + 1 : 100);
        client.RunPeriods(20);
        EXPECT_EQ(CallsMade(), "");
        ResetCalls();
        if (c.mode == kPlaybackUnderrun) {
            EXPECT_GT(callback_test::Port(out).GetUnderruns(), 0u);
        }
        if (capture && c.mode != kTooLong) {
            EXPECT_GT(callback_test::Port(out).GetFramesDelivered(), 0u);
        }
        if (in) in->Stop();
        out.Stop();
    }
}

}  // namespace
