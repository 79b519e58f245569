#pragma once
// Counts the calls real-time code must not make, made while the calling thread carries the
// real-time mark (platform/core/RealTimeMark.h). RealTimeCallCounter.cpp replaces malloc,
// calloc, realloc, free, the global operator new and delete, pthread_mutex_lock and trylock,
// open, the write calls and the stdio writes with versions that count and then call the C
// library's own. That takes over the whole program's allocator, so only the programs that check
// real-time code link it, and only in builds without the sanitizers (they own these functions).
//
// Calls made under a RealTimeExemption (a device's own read, write or wait) are not counted. A
// write to an eventfd, the wake-up real-time code may post, is counted apart from other writes.
#include <string>

namespace testing_support {

enum class RealTimeCall {
    Malloc,  // malloc, calloc and realloc
    Free,
    New,     // every form of the global operator new
    Delete,  // every form of the global operator delete
    MutexLock,
    MutexTryLock,
    Open,        // open and open64
    Write,       // write, pwrite and writev to anything but an eventfd
    StdioWrite,  // fwrite, fputs, fputc, fprintf and vfprintf
    WakeUp,      // write to an eventfd
    Kinds
};

// The name a report gives the call ("malloc", "operator new", "eventfd wake-up").
const char* RealTimeCallName(RealTimeCall call);

void ResetRealTimeCalls();
int RealTimeCalls(RealTimeCall call);

// Whether a report of the calls made lists the wake-ups: code that hands data over to the GUI
// thread wakes it, code that does not must not write even an eventfd.
enum class WakeUps { Listed, Allowed };

// The calls counted since the last reset, as "malloc x2 write x1 ", empty when there were none.
std::string RealTimeCallsMade(WakeUps wakeUps);

// The counter's own check: plants one call of each kind outside the mark, under the mark within
// an exemption, and under the mark, and expects the last, and only it, to be counted, once each.
void ExpectTheCounterCatchesPlantedCalls();

}  // namespace testing_support
