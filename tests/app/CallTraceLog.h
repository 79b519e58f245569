#pragma once
// Records the calls that report themselves to the call trace (app/CallTrace.h) for its
// lifetime: the frame's own and those of the tests' stand-in views, each call's text in order,
// in its own list or in one a test shares with other recorders (the scripted sound ports' log).
// `onCall` runs at every call, to look at the frame at that moment.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/CallTrace.h"

// What the Stop command of an idle frame without a generator or sound ports reports, in its
// order: the Post Process run's stop ends the alarms, then Stop's own step does (the playback's
// stop calls none).
inline const std::vector<std::string> kStopCommandCalls = {"StopAlarms", "StopAlarms"};

class CallTraceLog {
public:
    explicit CallTraceLog(std::vector<std::string>* shared = nullptr) : m_Calls(shared ? shared : &m_Own) {
        m_Previous = SetCallTraceRecorder([this](const std::string& call) {
            m_Calls->push_back(call);
            if (onCall) onCall(call);
        });
    }
    ~CallTraceLog() { SetCallTraceRecorder(std::move(m_Previous)); }
    CallTraceLog(const CallTraceLog&) = delete;
    CallTraceLog& operator=(const CallTraceLog&) = delete;

    const std::vector<std::string>& Calls() const { return *m_Calls; }
    void Clear() { m_Calls->clear(); }
    // The calls that begin with `prefix`, in order.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> found;
        std::copy_if(m_Calls->begin(), m_Calls->end(), std::back_inserter(found),
                     [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
        return found;
    }
    bool Has(const std::string& call) const {
        return std::find(m_Calls->begin(), m_Calls->end(), call) != m_Calls->end();
    }

    std::function<void(const std::string&)> onCall;

private:
    std::vector<std::string> m_Own;
    std::vector<std::string>* m_Calls;
    CallTraceRecorder m_Previous;
};
