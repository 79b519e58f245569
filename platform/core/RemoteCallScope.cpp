/*
 * Counts the open scopes per thread; a pause sets the count aside as zero and writes it back when
 * it ends.
 */
#include "platform/core/RemoteCallScope.h"

namespace platform {
namespace {

thread_local int t_depth = 0;

}  // namespace

RemoteCallScope::RemoteCallScope() { ++t_depth; }

RemoteCallScope::~RemoteCallScope() { --t_depth; }

RemoteCallPause::RemoteCallPause() : m_Depth(t_depth) { t_depth = 0; }

RemoteCallPause::~RemoteCallPause() { t_depth = m_Depth; }

bool ServingRemoteCall() { return t_depth > 0; }

}  // namespace platform
