#include "platform/core/RealTimeScope.h"

namespace platform {
namespace {

// Constant-initialised, so reading it never runs an initialiser (it is read from inside an
// allocator that tests interpose).
constinit thread_local bool t_InRealTime = false;

}  // namespace

RealTimeScope::RealTimeScope() : m_Outer(t_InRealTime) { t_InRealTime = true; }

RealTimeScope::~RealTimeScope() { t_InRealTime = m_Outer; }

bool InRealTimeScope() { return t_InRealTime; }

}  // namespace platform
