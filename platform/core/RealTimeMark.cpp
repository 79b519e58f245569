/*
 * Keeps one flag per thread that scopes and exemptions save, overwrite and put back, so nested
 * ones must end in reverse order.
 */
#include "platform/core/RealTimeMark.h"

namespace platform {
namespace {

thread_local bool t_RealTime = false;

}  // namespace

RealTimeScope::RealTimeScope() : m_Previous(t_RealTime) { t_RealTime = true; }

RealTimeScope::~RealTimeScope() { t_RealTime = m_Previous; }

RealTimeExemption::RealTimeExemption() : m_Previous(t_RealTime) { t_RealTime = false; }

RealTimeExemption::~RealTimeExemption() { t_RealTime = m_Previous; }

bool InRealTimeCode() { return t_RealTime; }

}  // namespace platform
