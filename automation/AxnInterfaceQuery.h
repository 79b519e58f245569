#pragma once
// The QueryInterface answer of the automation server's objects and of the client library's: the
// object itself (with a new reference) for IID_IUnknown and its own interface, else null and
// E_NOINTERFACE.
#include <cstring>

#include "automation/client/IQuorvia_KV.h"

template <class Interface>
quorvia_kv::HRESULT AnswerInterfaceQuery(Interface* self, const char* ownIid, const char* iid, void** object,
                                         quorvia_kv::HRESULT nullResult) {
    if (!object) return nullResult;
    if (iid && (std::strcmp(iid, quorvia_kv::IID_IUnknown) == 0 || std::strcmp(iid, ownIid) == 0)) {
        self->AddRef();
        *object = self;
        return quorvia_kv::S_OK;
    }
    *object = nullptr;
    return quorvia_kv::E_NOINTERFACE;
}
