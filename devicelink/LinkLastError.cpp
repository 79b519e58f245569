/*
 * Keeps one last-error code per thread, 0 until that thread sets it.
 */
#include "devicelink/LinkLastError.h"

namespace devicelink {

namespace {
thread_local uint32_t t_LastError = 0;
}

uint32_t GetLinkLastError() { return t_LastError; }
void SetLinkLastError(uint32_t code) { t_LastError = code; }

}  // namespace devicelink
