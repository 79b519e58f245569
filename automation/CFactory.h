#pragma once
// The class factory of the automation class: it makes the automation objects its class-table
// entry's create function gives, and keeps the server lock count. Its reference count starts at
// 1 and it frees itself when the count reaches 0. GUI thread (the counts are atomic).
#include <atomic>
#include <cstdint>

#include "automation/client/IQuorvia_KV.h"

struct ClassTableEntry;

class CFactory final : public quorvia_kv::IClassFactory {
public:
    explicit CFactory(ClassTableEntry* entry) : m_pEntry(entry) {}

    // IID_IUnknown and IID_IClassFactory give the factory itself; any other null and E_NOINTERFACE.
    quorvia_kv::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // A non-null outer is refused with CLASS_E_NOAGGREGATION. Otherwise the entry's create
    // function makes the object, which is asked for `iid` and loses its creation reference: an
    // interface it lacks frees it at once (E_NOINTERFACE).
    quorvia_kv::HRESULT CreateInstance(void* outer, const char* iid, void** object) override;
    // Raises (lock non-zero) or lowers the server lock count; when then no object lives and no
    // lock is held, asks the program to close (g_RequestServerClose).
    quorvia_kv::HRESULT LockServer(int32_t lock) override;

private:
    ~CFactory() = default;

    std::atomic<int32_t> m_RefCount{1};
    ClassTableEntry* m_pEntry;
};
