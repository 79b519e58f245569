#pragma once
// A few of the frame's calls report themselves here (the alerts' checks and alarms, the bars'
// menu checks), so that a test can follow them: which were made, in what order, with what.
// Without a recorder nothing is kept. GUI thread only.
#include <functional>
#include <string>

// Gets each call as text ("CheckAlerts 0").
using CallTraceRecorder = std::function<void(const std::string& call)>;

// Installs `recorder` (empty: none) and returns the previous one.
CallTraceRecorder SetCallTraceRecorder(CallTraceRecorder recorder);

// Reports `call` to the recorder, if there is one.
void TraceCall(const std::string& call);
