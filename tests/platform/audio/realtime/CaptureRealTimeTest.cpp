// The capture loop as real-time code: this binary interposes malloc, operator new,
// pthread_mutex_lock and file writes, and counts every call made while the calling thread
// carries the real-time mark. The device's own calls run exempt from the mark; writes to an
// eventfd are the wake-ups the loop may make. A capture through a real ALSA file device and one
// through a scripted device that overruns and runs out of buffers must count none.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/PcmCapture.h"
#include "platform/core/RealTimeMark.h"
#include "support/ScriptedPcmStream.h"
#include "support/TestAlsaDevices.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" ssize_t __write(int, const void*, size_t);

namespace {

std::atomic<int> g_Allocations{0};
std::atomic<int> g_Locks{0};
std::atomic<int> g_Writes{0};

// A real function of the C library, looked up once without a lock of ours.
template <typename F>
F Real(std::atomic<F>& slot, const char* name) {
    F f = slot.load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        slot.store(f, std::memory_order_release);
    }
    return f;
}

bool IsEventFd(int fd) {
    char path[40] = "/proc/self/fd/";
    char digits[16];
    int n = 0;
    for (unsigned v = unsigned(fd); n == 0 || v > 0; v /= 10) digits[n++] = char('0' + v % 10);
    size_t at = std::strlen(path);
    while (n > 0) path[at++] = digits[--n];
    path[at] = '\0';
    char link[64] = {};
    const ssize_t length = readlink(path, link, sizeof link - 1);
    return length > 0 && std::strstr(link, "eventfd") != nullptr;
}

void CountAllocation() {
    if (platform::InRealTimeCode()) g_Allocations.fetch_add(1, std::memory_order_relaxed);
}

void CountWrite(int fd) {
    if (platform::InRealTimeCode() && (fd < 0 || !IsEventFd(fd))) g_Writes.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    CountAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    CountAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    CountAllocation();
    return __libc_realloc(p, size);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    static std::atomic<int (*)(pthread_mutex_t*)> real{nullptr};
    if (platform::InRealTimeCode()) g_Locks.fetch_add(1, std::memory_order_relaxed);
    return Real(real, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    static std::atomic<int (*)(pthread_mutex_t*)> real{nullptr};
    if (platform::InRealTimeCode()) g_Locks.fetch_add(1, std::memory_order_relaxed);
    return Real(real, "pthread_mutex_trylock")(mutex);
}

ssize_t write(int fd, const void* data, size_t bytes) {
    CountWrite(fd);
    return __write(fd, data, bytes);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t offset) {
    static std::atomic<ssize_t (*)(int, const void*, size_t, off_t)> real{nullptr};
    CountWrite(fd);
    return Real(real, "pwrite")(fd, data, bytes, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    static std::atomic<ssize_t (*)(int, const struct iovec*, int)> real{nullptr};
    CountWrite(fd);
    return Real(real, "writev")(fd, parts, count);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
    static std::atomic<size_t (*)(const void*, size_t, size_t, FILE*)> real{nullptr};
    CountWrite(-1);
    return Real(real, "fwrite")(data, size, count, file);
}

int fputs(const char* text, FILE* file) {
    static std::atomic<int (*)(const char*, FILE*)> real{nullptr};
    CountWrite(-1);
    return Real(real, "fputs")(text, file);
}

int fputc(int c, FILE* file) {
    static std::atomic<int (*)(int, FILE*)> real{nullptr};
    CountWrite(-1);
    return Real(real, "fputc")(c, file);
}

int vfprintf(FILE* file, const char* format, va_list arguments) {
    static std::atomic<int (*)(FILE*, const char*, va_list)> real{nullptr};
    CountWrite(-1);
    return Real(real, "vfprintf")(file, format, arguments);
}

int fprintf(FILE* file, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vfprintf(file, format, arguments);
    va_end(arguments);
    return result;
}

}  // extern "C"

void* operator new(size_t size) {
    CountAllocation();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    CountAllocation();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t align) {
    CountAllocation();
    if (void* p = __libc_memalign(size_t(align), size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }

namespace {

void ResetCounts() {
    g_Allocations = 0;
    g_Locks = 0;
    g_Writes = 0;
}

void* volatile g_Sink = nullptr;

TEST(CaptureRealTime, TheCountersSeeWhatTheyAreMeantToCatch) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int wake = eventfd(0, EFD_NONBLOCK);
    std::mutex mutex;
    const uint64_t one = 1;
    const auto misbehave = [&] {
        g_Sink = malloc(16);
        free(g_Sink);
        int* number = new int(7);
        g_Sink = number;
        delete number;
        mutex.lock();
        mutex.unlock();
        EXPECT_EQ(write(pipeFds[1], "x", 1), 1);
    };
    ResetCounts();
    misbehave();  // unmarked: nothing counts
    {
        platform::RealTimeScope realTime;
        {
            platform::RealTimeExemption device;
            misbehave();
        }
        EXPECT_EQ(write(wake, &one, sizeof one), ssize_t(sizeof one));  // a wake-up
        EXPECT_EQ(g_Allocations + g_Locks + g_Writes, 0);
        misbehave();
    }
    EXPECT_EQ(g_Allocations.load(), 2);
    EXPECT_EQ(g_Locks.load(), 1);
    EXPECT_EQ(g_Writes.load(), 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(wake);
}

// Lends 40 buffers and lends each again as it comes back, until `wanted` have come back.
class Owner : public platform::HandOverReceiver {
public:
    Owner(std::unique_ptr<platform::PcmStream> stream, uint32_t frames)
        : m_Frames(frames), m_Buffers(40, std::vector<uint8_t>(size_t(frames) * 4)) {
        capture = std::make_unique<platform::PcmCapture>(std::move(stream), 4, &handOver);
        for (uint32_t i = 0; i < 40; ++i) EXPECT_TRUE(Lend(i));
    }
    ~Owner() {
        capture.reset();
        handOver.Drop();
    }
    bool Lend(uint32_t i) { return capture->AddBuffer(i, m_Buffers[i].data(), m_Frames); }
    void OnHandOver(uint32_t index) override {
        if (index < 40) {
            ++arrived;
            if (!holdBack) Lend(index);
            else held.push_back(index);
        }
    }
    void PumpUntil(int wanted) {
        while (arrived < wanted && !capture->HasFailed()) platform::PumpHandOvers();
    }

    platform::BufferHandOver handOver{this, platform::PcmCapture::kMaxBuffers + 1};
    std::unique_ptr<platform::PcmCapture> capture;
    int arrived = 0;
    bool holdBack = false;
    std::vector<uint32_t> held;

private:
    uint32_t m_Frames;
    std::vector<std::vector<uint8_t>> m_Buffers;
};

TEST(CaptureRealTime, ACaptureFromAnAlsaDeviceAllocatesLocksAndWritesNothing) {
    testing_support::UseTestAlsaDevices();
    std::vector<uint8_t> raw(200 * 2048 * 4);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7);
    std::ofstream(testing_support::TestAlsaCaptureFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    platform::PcmOpenFailure failure;
    auto stream = platform::OpenPcmStream("virt_in", platform::PcmDirection::Capture, platform::PcmFormat{48000, 2, 2},
                                          4 * 2048, &failure);
    ASSERT_NE(stream, nullptr) << failure.text;
    Owner owner(std::move(stream), 2048);
    ResetCounts();
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(300);
    owner.capture.reset();
    EXPECT_EQ(owner.arrived >= 300, true);
    EXPECT_EQ(g_Allocations.load(), 0);
    EXPECT_EQ(g_Locks.load(), 0);
    EXPECT_EQ(g_Writes.load(), 0);
}

TEST(CaptureRealTime, NorWhileItWaitsForBuffersOrRecoversFromAnOverrun) {
    testing_support::ScopedScriptedPcm pcm;
    pcm.script.overrunAt = 30000;
    pcm.script.overrunLost = 512;
    Owner owner(platform::OpenPcmStream("scripted", platform::PcmDirection::Capture, platform::PcmFormat{48000, 2, 2}, 0),
                1024);
    ResetCounts();
    owner.holdBack = true;  // the loop runs out of buffers and sleeps
    ASSERT_TRUE(owner.capture->Start());
    owner.PumpUntil(40);
    owner.holdBack = false;
    for (uint32_t i : owner.held) owner.Lend(i);
    owner.PumpUntil(200);
    EXPECT_EQ(owner.capture->DroppedFrames(), 512u);
    owner.capture.reset();
    EXPECT_EQ(g_Allocations.load(), 0);
    EXPECT_EQ(g_Locks.load(), 0);
    EXPECT_EQ(g_Writes.load(), 0);
}

}  // namespace
