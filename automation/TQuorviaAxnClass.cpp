/*
 * Manages the lifetime of the automation objects and their tie to the main frame. Each object
 * links itself into a list when built and unlinks itself when destroyed, so ForgetFrame can clear
 * the analyzer pointer in those that clients still hold.
 */
#include "automation/TQuorviaAxnClass.h"

#include <cstring>
#include <new>

#include "automation/AxnInterfaceQuery.h"
#include "automation/LiveAutomationObjects.h"

using namespace quorvia_kv;

namespace {

// The live objects, newest first: the frame's end must reach each of them.
TQuorviaAxnClass* g_LiveObjects = nullptr;

}  // namespace

AnalyzerCommands* TQuorviaAxnClass::s_pMainFrame = nullptr;

TQuorviaAxnClass::TQuorviaAxnClass(AnalyzerCommands* analyzer) : m_pAnalyzer(analyzer), m_pNextLive(g_LiveObjects) {
    g_LiveObjects = this;
}

TQuorviaAxnClass::~TQuorviaAxnClass() {
    // Walking the links instead of the objects lets the first entry be removed like any other.
    for (TQuorviaAxnClass** link = &g_LiveObjects; *link; link = &(*link)->m_pNextLive) {
        if (*link == this) {
            *link = m_pNextLive;
            break;
        }
    }
}

void TQuorviaAxnClass::ForgetFrame(AnalyzerCommands* analyzer) {
    for (TQuorviaAxnClass* object = g_LiveObjects; object; object = object->m_pNextLive)
        if (object->m_pAnalyzer == analyzer) object->m_pAnalyzer = nullptr;
    if (s_pMainFrame == analyzer) s_pMainFrame = nullptr;
}

HRESULT TQuorviaAxnClass::QueryInterface(const char* iid, void** object) {
    return AnswerInterfaceQuery<IQuorvia_KV>(this, IID_IQuorvia_KV, iid, object, E_POINTER);
}

uint32_t TQuorviaAxnClass::AddRef() { return static_cast<uint32_t>(++m_RefCount); }

uint32_t TQuorviaAxnClass::Release() {
    // The count is kept in a local because the object is gone after the delete.
    const int32_t count = --m_RefCount;
    if (count == 0) {
        --g_LiveAutomationObjects;
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

HRESULT CreateAutomationObject(IQuorvia_KV** object) {
    // The nothrow form gives null when memory runs out, so the caller's pointer becomes null and
    // the live count stays unchanged.
    auto* made = new (std::nothrow) TQuorviaAxnClass(TQuorviaAxnClass::s_pMainFrame);
    *object = made;
    if (!made) return E_OUTOFMEMORY;
    ++g_LiveAutomationObjects;
    return S_OK;
}
