#pragma once
// The device link's debug traces. They go to the debug output (stderr when QUORVEX_DEBUG is
// set) and to a sink that a test may install to look at them. Any thread may trace.
#include <string>

namespace devicelink {

class LinkTraceSink {
public:
    virtual ~LinkTraceSink() = default;
    // Called on the tracing thread, one call per trace text.
    virtual void Trace(const std::string& text) = 0;
};

// Installs `sink` (not owned; nullptr removes it). Returns the previous one.
LinkTraceSink* SetLinkTraceSink(LinkTraceSink* sink);

void LinkTrace(const std::string& text);
void LinkTracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace devicelink
