#pragma once
// The automation object: IQuorvia_KV over the main frame. Each method drives the frame as the
// menu commands and the command language do, on the GUI thread. The object holds a borrowed
// pointer to the frame it was made for; the frame's end clears it (ForgetFrame), after which
// every method answers E_FAIL. Its reference count starts at 1; the last Release frees it and
// lowers g_LiveAutomationObjects. The methods' bodies are spread over automation/Axn*.cpp by
// family.
#include <atomic>
#include <cstdint>

#include "automation/QuorviaKvMethodMacros.h"
#include "automation/client/IQuorvia_KV.h"

class CMainFrame;

class TQuorviaAxnClass final : public quorvia_kv::IQuorvia_KV {
public:
    explicit TQuorviaAxnClass(CMainFrame* frame);

    quorvia_kv::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

#define QUORVIA_KV_METHOD(position, name, count, ...) \
    quorvia_kv::HRESULT name(QUORVIA_KV_MAP(QUORVIA_KV_PARAM, QUORVIA_KV_COMMA, count, __VA_ARGS__)) override;
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD

    // Every live object made for `frame` lets go of it (the frame is going).
    static void ForgetFrame(CMainFrame* frame);

    // The frame that CreateAutomationObject gives new objects: the program's main frame.
    static CMainFrame* s_pMainFrame;

private:
    ~TQuorviaAxnClass();

    std::atomic<int32_t> m_RefCount{1};
    CMainFrame* m_pFrame;
    TQuorviaAxnClass* m_pNextLive = nullptr;  // the live objects, for ForgetFrame
};

// The class-table entry's create function: a new object for s_pMainFrame, counted as live.
quorvia_kv::HRESULT CreateAutomationObject(quorvia_kv::IQuorvia_KV** object);
