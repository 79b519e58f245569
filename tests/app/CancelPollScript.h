#pragma once
// The cancel poll of the long jobs answered by a test for its lifetime: `answer` gets the number
// of the call (from 1) and says whether Esc (or a click) is waiting; the kinds asked are kept.
#include <functional>
#include <vector>

#include "platform/core/UserHooks.h"

class CancelPollScript {
public:
    explicit CancelPollScript(std::function<bool(int)> answer) {
        platform::SetCancelPoll([this, answer](platform::CancelKind kind) {
            kinds.push_back(kind);
            return answer(int(kinds.size()));
        });
    }
    ~CancelPollScript() { platform::SetCancelPoll({}); }
    CancelPollScript(const CancelPollScript&) = delete;
    CancelPollScript& operator=(const CancelPollScript&) = delete;
    std::vector<platform::CancelKind> kinds;
};
