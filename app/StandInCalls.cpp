/*
 * Keeps one process-wide recorder, which SetStandInRecorder swaps and NoteStandInCall consults.
 */
#include "app/StandInCalls.h"

#include <utility>

namespace {

StandInRecorder& Recorder() {
    static StandInRecorder recorder;
    return recorder;
}

}  // namespace

StandInRecorder SetStandInRecorder(StandInRecorder recorder) { return std::exchange(Recorder(), std::move(recorder)); }

bool NoteStandInCall(const std::string& call) {
    const StandInRecorder& recorder = Recorder();
    // Calling an empty std::function throws, so it is tested first.
    return recorder ? recorder(call) : true;
}
