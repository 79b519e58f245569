/*
 * Replaces the C library's allocation, locking, file and stdio functions, and the global operator
 * new and delete, with wrappers that count a call and then forward it. A wrapper passes its kind
 * to Note, which adds to g_Calls only while the calling thread is marked as real-time; the write
 * calls first go through NoteWrite, which tells eventfds from other targets. Forwarding uses the
 * private entry points or an address found by RealFunction, so a wrapper never reaches itself.
 * Tests reset the counts, run the marked code, and then read them one by one or as a text.
 */
#include "support/RealTimeCallCounter.h"

#include <dlfcn.h>
#include <fcntl.h>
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
#include <mutex>
#include <new>

#include "platform/core/RealTimeMark.h"
#include "support/TestTempDir.h"

// The C library's private entry points of the functions replaced below: calling them needs no
// lookup, so the allocator works before anything else has been set up.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
int __open(const char* path, int flags, ...);
ssize_t __write(int fd, const void* buffer, size_t count);
}

namespace {

using testing_support::RealTimeCall;

constexpr int kKinds = int(RealTimeCall::Kinds);
// The order must follow RealTimeCall, whose values index this array and g_Calls. A kind added
// there without a name here would leave a null pointer at the end.
const char* const kCallNames[kKinds] = {
    "malloc", "free",  "operator new", "operator delete", "pthread_mutex_lock", "pthread_mutex_trylock",
    "open",   "write", "stdio write",  "eventfd wake-up"};
// One set of counts for the whole program: the calls of different marked threads add up here.
// Being zero from static initialization, it can be used by an allocation made before main.
std::atomic<int> g_Calls[kKinds];

void Note(RealTimeCall call) {
    // Relaxed order is enough, since the count publishes no other data.
    if (platform::InRealTimeCode()) g_Calls[int(call)].fetch_add(1, std::memory_order_relaxed);
}

// Reads the link /proc/self/fd/<fd>, whose text for an eventfd contains that word. The path is put
// together by hand on the stack, so the check allocates nothing and calls none of the replaced
// functions.
bool IsEventFd(int fd) {
    char path[40] = "/proc/self/fd/";
    char digits[16];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse: 305 is stored as 5, 0, 3. The
    // test n == 0 makes descriptor 0 give one digit. A negative descriptor turns into at most ten
    // digits, which fit both arrays.
    for (unsigned v = unsigned(fd); n == 0 || v > 0; v /= 10) digits[n++] = char('0' + v % 10);
    size_t at = std::strlen(path);
    while (n > 0) path[at++] = digits[--n];
    path[at] = '\0';
    char link[64] = {};
    // readlink writes no terminating zero; the zeroed array and the byte held back supply it. If
    // it fails, the descriptor counts as an ordinary write.
    const ssize_t length = readlink(path, link, sizeof link - 1);
    return length > 0 && std::strstr(link, "eventfd") != nullptr;
}

void NoteWrite(int fd) {
    // The mark is tested before IsEventFd so that unmarked writes are spared the extra system
    // call.
    if (platform::InRealTimeCode()) Note(IsEventFd(fd) ? RealTimeCall::WakeUp : RealTimeCall::Write);
}

// A C library function with no private entry point, found with dlsym. Each is looked up before
// main, while one thread runs (LookUpBeforeMain), or on a call made before that; the lookup
// takes no lock of ours.
template <typename F>
class RealFunction {
public:
    // Being constexpr, it lets the objects below be set up before any code runs, so a mutex locked
    // early in start-up already finds the name.
    explicit constexpr RealFunction(const char* name) : m_Name(name) {}

    F Get() {
        F f = m_Address.load(std::memory_order_acquire);
        if (!f) {
            // RTLD_NEXT searches only the objects after this one, which skips the replacement
            // defined here; finding that would make it call itself without end. Threads that race
            // to this point store the same address.
            f = reinterpret_cast<F>(dlsym(RTLD_NEXT, m_Name));
            m_Address.store(f, std::memory_order_release);
        }
        return f;
    }

private:
    const char* m_Name;
    std::atomic<F> m_Address{nullptr};
};

RealFunction<int (*)(pthread_mutex_t*)> g_Lock("pthread_mutex_lock");
RealFunction<int (*)(pthread_mutex_t*)> g_TryLock("pthread_mutex_trylock");
RealFunction<ssize_t (*)(int, const void*, size_t, off_t)> g_PWrite("pwrite");
RealFunction<ssize_t (*)(int, const struct iovec*, int)> g_WriteV("writev");
RealFunction<size_t (*)(const void*, size_t, size_t, FILE*)> g_FWrite("fwrite");
RealFunction<int (*)(const char*, FILE*)> g_FPuts("fputs");
RealFunction<int (*)(int, FILE*)> g_FPutc("fputc");
RealFunction<int (*)(FILE*, const char*, va_list)> g_VFPrintf("vfprintf");

// Doing the lookups now keeps dlsym, which may allocate or lock, out of marked code, where its own
// calls could be counted.
__attribute__((constructor)) void LookUpBeforeMain() {
    g_Lock.Get();
    g_TryLock.Get();
    g_PWrite.Get();
    g_WriteV.Get();
    g_FWrite.Get();
    g_FPuts.Get();
    g_FPutc.Get();
    g_VFPrintf.Get();
}

void* Allocate(size_t size) {
    Note(RealTimeCall::New);
    // malloc(0) may return null, which operator new would take for a failure, so at least one byte
    // is asked for. Going to __libc_malloc directly keeps a new from being counted as a malloc
    // too.
    return __libc_malloc(size ? size : 1);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
    Note(RealTimeCall::New);
    return __libc_memalign(size_t(alignment), size ? size : 1);
}

// Serves every form of delete: the C library's free also takes blocks from memalign and needs
// neither size nor alignment. A null pointer is counted as well, though nothing is freed.
void Release(void* p) {
    Note(RealTimeCall::Delete);
    __libc_free(p);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    Note(RealTimeCall::Malloc);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Note(RealTimeCall::Malloc);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    Note(RealTimeCall::Malloc);
    return __libc_realloc(p, size);
}

void free(void* p) {
    Note(RealTimeCall::Free);
    __libc_free(p);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    Note(RealTimeCall::MutexLock);
    return g_Lock.Get()(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    Note(RealTimeCall::MutexTryLock);
    return g_TryLock.Get()(mutex);
}

// The mode argument comes only with flags that create a file.
int open(const char* path, int flags, ...) {
    Note(RealTimeCall::Open);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return __open(path, flags, mode);
}

// The same function under its large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* data, size_t bytes) {
    NoteWrite(fd);
    return __write(fd, data, bytes);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t offset) {
    NoteWrite(fd);
    return g_PWrite.Get()(fd, data, bytes, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    NoteWrite(fd);
    return g_WriteV.Get()(fd, parts, count);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
    Note(RealTimeCall::StdioWrite);
    return g_FWrite.Get()(data, size, count, file);
}

int fputs(const char* text, FILE* file) {
    Note(RealTimeCall::StdioWrite);
    return g_FPuts.Get()(text, file);
}

int fputc(int c, FILE* file) {
    Note(RealTimeCall::StdioWrite);
    return g_FPutc.Get()(c, file);
}

int vfprintf(FILE* file, const char* format, va_list arguments) {
    Note(RealTimeCall::StdioWrite);
    return g_VFPrintf.Get()(file, format, arguments);
}

int fprintf(FILE* file, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Variable arguments can be handed on only as a va_list, so this goes through the vfprintf
    // above. That one does the counting; a Note here would count the call twice.
    const int result = vfprintf(file, format, arguments);
    va_end(arguments);
    return result;
}

}  // extern "C"

void* operator new(size_t size) {
    // The throwing forms turn a null into bad_alloc, while the nothrow forms hand it to the
    // caller.
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

namespace testing_support {

const char* RealTimeCallName(RealTimeCall call) { return kCallNames[int(call)]; }

void ResetRealTimeCalls() {
    for (auto& count : g_Calls) count.store(0);
}

int RealTimeCalls(RealTimeCall call) { return g_Calls[int(call)].load(); }

// Building the text may allocate through the replaced functions, so call this outside marked code,
// or the report adds to the counts.
std::string RealTimeCallsMade(WakeUps wakeUps) {
    std::string made;
    for (int c = 0; c < kKinds; ++c) {
        if (wakeUps == WakeUps::Allowed && RealTimeCall(c) == RealTimeCall::WakeUp) continue;
        if (const int count = g_Calls[c].load(); count > 0)
            made += std::string(kCallNames[c]) + " x" + std::to_string(count) + " ";
    }
    return made;
}

void ExpectTheCounterCatchesPlantedCalls() {
    TestTempDir dir;
    const std::string path = dir.File("probe.bin");
    FILE* const file = std::fopen(dir.File("stdio.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int wake = eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(wake, 0);
    std::mutex mutex;
    pthread_mutex_t plainMutex = PTHREAD_MUTEX_INITIALIZER;
    bool allDone = true;
    // Results are gathered, not asserted, while the mark may be set: an assertion could itself
    // allocate or write.
    const auto plant = [&] {
        // The volatile pointer stops the compiler from dropping an allocation whose result is not
        // used, which it may otherwise do; the same holds for the new below.
        void* volatile block = malloc(16);
        free(block);
        int* volatile number = new int(3);
        delete number;
        mutex.lock();
        mutex.unlock();
        allDone &= pthread_mutex_trylock(&plainMutex) == 0;
        pthread_mutex_unlock(&plainMutex);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        allDone &= fd >= 0;
        close(fd);
        allDone &= write(pipeFds[1], "x", 1) == 1;
        allDone &= fwrite("x", 1, 1, file) == 1;  // into the stream's buffer, made by the first call
        const uint64_t one = 1;
        allDone &= write(wake, &one, sizeof one) == ssize_t(sizeof one);
    };
    ResetRealTimeCalls();
    // This unmarked run must come first: its fwrite makes the stream's buffer, an allocation that
    // would otherwise be counted as a second malloc in the marked run.
    plant();
    EXPECT_EQ(RealTimeCallsMade(WakeUps::Listed), "") << "calls counted without the mark";
    {
        platform::RealTimeScope realTime;
        {
            platform::RealTimeExemption device;
            plant();
        }
        int exempt = 0;
        for (const auto& count : g_Calls) exempt += count.load();
        plant();
        EXPECT_EQ(exempt, 0) << "calls counted under an exemption";
    }
    EXPECT_TRUE(allDone);
    // Exactly one each also shows that the wrappers do not overlap: the new adds no malloc, and
    // the unlocks and the close add nothing.
    for (int c = 0; c < kKinds; ++c) EXPECT_EQ(g_Calls[c].load(), 1) << kCallNames[c];
    // The wake-up count is 1 at this point, so its absence comes from WakeUps::Allowed and not
    // from a zero count.
    EXPECT_EQ(RealTimeCallsMade(WakeUps::Allowed).find("wake-up"), std::string::npos);
    ResetRealTimeCalls();
    std::fclose(file);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(wake);
}

}  // namespace testing_support
