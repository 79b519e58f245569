/*
 * Makes automation objects through the create function in the class-table entry and hands out the
 * interface asked for. Its own life follows its reference count, while the lock count and the
 * live-object count together decide when the program is asked to close.
 */
#include "automation/CFactory.h"

#include <cstring>

#include "automation/AxnInterfaceQuery.h"
#include "automation/ClassTableEntry.h"
#include "automation/LiveAutomationObjects.h"

using namespace quorvia_kv;

ClassTableEntry g_ClassTable[1] = {
    {"org.quorvia_kv.Quorvex", nullptr, "Quorvia-KV Automation Controller", "Quorvia_KV.Axn.1", "Quorvia_KV.Axn"}};

HRESULT CFactory::QueryInterface(const char* iid, void** object) {
    return AnswerInterfaceQuery<IClassFactory>(this, IID_IClassFactory, iid, object, E_POINTER);
}

uint32_t CFactory::AddRef() { return static_cast<uint32_t>(++m_RefCount); }

uint32_t CFactory::Release() {
    // The decremented value itself is tested, so just one caller can see 0 and delete.
    const int32_t count = --m_RefCount;
    if (count == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

HRESULT CFactory::CreateInstance(void* outer, const char* iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The table starts with a null create function, so a call before it is bound ends here.
    if (!m_pEntry || !m_pEntry->create) return E_UNEXPECTED;
    IQuorvia_KV* created = nullptr;
    const HRESULT made = m_pEntry->create(&created);
    if (FAILED(made)) return made;
    const HRESULT hr = created->QueryInterface(iid, object);
    // On success the caller's reference from QueryInterface keeps the object alive.
    created->Release();
    return hr;
}

HRESULT CFactory::LockServer(int32_t lock) {
    const int32_t locks = lock ? ++g_ServerLockCount : --g_ServerLockCount;
    if (g_LiveAutomationObjects.load() == 0 && locks <= 0 && g_RequestServerClose) g_RequestServerClose();
    return S_OK;
}
