/*
 * Passes each trace text to the debug output first and then to the installed sink, if there is
 * one.
 */
#include "devicelink/LinkTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/core/DebugOutput.h"

namespace devicelink {

namespace {
std::atomic<LinkTraceSink*> g_Sink{nullptr};
}

LinkTraceSink* SetLinkTraceSink(LinkTraceSink* sink) { return g_Sink.exchange(sink); }

void LinkTrace(const std::string& text) {
    platform::DebugOutput(text);
    if (LinkTraceSink* sink = g_Sink.load()) sink->Trace(text);
}

void LinkTracef(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // A longer text is cut to 1023 characters and its ending 0.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LinkTrace(buffer);
}

}  // namespace devicelink
