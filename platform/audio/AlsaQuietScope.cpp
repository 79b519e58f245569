#include "platform/audio/AlsaQuietScope.h"

#include <dlfcn.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/DebugOutput.h"

namespace platform {

namespace {

using LocalHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                              va_list arguments);
using SetLocalHandler = LocalHandler (*)(LocalHandler);

// One debug line per message, as ALSA would print it.
void Forward(const char* file, int line, const char* function, int error, const char* format, va_list arguments) {
    if (!DebugOutputEnabled()) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    DebugPrintf("ALSA lib %s:%d:(%s) %s%s%s", file ? file : "", line, function ? function : "", text,
                error != 0 ? ": " : "", error != 0 ? std::strerror(error < 0 ? -error : error) : "");
}

// ALSA's snd_lib_error_set_local, looked up by its C name (its header does not declare it
// with C linkage for C++), or null where the library lacks it.
SetLocalHandler SetLocal() {
    static const SetLocalHandler set =
        reinterpret_cast<SetLocalHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_local"));
    return set;
}

}  // namespace

AlsaQuietScope::AlsaQuietScope() {
    if (SetLocalHandler set = SetLocal()) m_Previous = reinterpret_cast<void*>(set(Forward));
}

AlsaQuietScope::~AlsaQuietScope() {
    if (SetLocalHandler set = SetLocal()) set(reinterpret_cast<LocalHandler>(m_Previous));
}

}  // namespace platform
