#include "platform/audio/AlsaQuietScope.h"

#include <cstdarg>
#include <dlfcn.h>

namespace platform {

namespace {

using LocalHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                              va_list arguments);
using SetLocalHandler = LocalHandler (*)(LocalHandler);

void Quiet(const char*, int, const char*, int, const char*, va_list) {}

// ALSA's snd_lib_error_set_local, looked up by its C name (its header does not declare it
// with C linkage for C++), or null where the library lacks it.
SetLocalHandler SetLocal()
{
    static const SetLocalHandler set =
        reinterpret_cast<SetLocalHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_local"));
    return set;
}

}  // namespace

AlsaQuietScope::AlsaQuietScope()
{
    if (SetLocalHandler set = SetLocal())
        m_Previous = reinterpret_cast<void*>(set(Quiet));
}

AlsaQuietScope::~AlsaQuietScope()
{
    if (SetLocalHandler set = SetLocal())
        set(reinterpret_cast<LocalHandler>(m_Previous));
}

}  // namespace platform
