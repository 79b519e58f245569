/*
 * Hands each reported call to one replaceable recorder shared by the whole program, and drops it
 * while none is installed.
 */
#include "app/CallTrace.h"

#include <utility>

namespace {

CallTraceRecorder& Recorder() {
    static CallTraceRecorder recorder;
    return recorder;
}

}  // namespace

CallTraceRecorder SetCallTraceRecorder(CallTraceRecorder recorder) {
    return std::exchange(Recorder(), std::move(recorder));
}

void TraceCall(const std::string& call) {
    if (const CallTraceRecorder& recorder = Recorder()) recorder(call);
}
