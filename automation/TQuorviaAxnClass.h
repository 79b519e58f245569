#pragma once
// The automation object: IQuorvia_KV over the analyzer (the main frame, through
// AnalyzerCommands). Each method drives it as the menu commands and the command language do, on
// the GUI thread. The object holds a borrowed pointer to the analyzer it was made for; the
// frame's end clears it (ForgetFrame), after which every method answers E_FAIL. Its reference count starts at 1; the last Release frees it and
// lowers g_LiveAutomationObjects. The methods' bodies are spread over automation/Axn*.cpp by
// family.
#include <atomic>
#include <cstdint>

#include "automation/QuorviaKvMethodMacros.h"
#include "automation/client/IQuorvia_KV.h"

class AnalyzerCommands;

class TQuorviaAxnClass final : public quorvia_kv::IQuorvia_KV {
public:
    explicit TQuorviaAxnClass(AnalyzerCommands* analyzer);

    quorvia_kv::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

#define QUORVIA_KV_METHOD(position, name, count, ...) \
    quorvia_kv::HRESULT name(QUORVIA_KV_MAP(QUORVIA_KV_PARAM, QUORVIA_KV_COMMA, count, __VA_ARGS__)) override;
#include "automation/QuorviaKvMethods.def"
#undef QUORVIA_KV_METHOD

    // Every live object made for `analyzer` lets go of it (the frame is going).
    static void ForgetFrame(AnalyzerCommands* analyzer);

    // The analyzer that CreateAutomationObject gives new objects: the program's main frame.
    static AnalyzerCommands* s_pMainFrame;

private:
    ~TQuorviaAxnClass();

    std::atomic<int32_t> m_RefCount{1};
    AnalyzerCommands* m_pAnalyzer;
    TQuorviaAxnClass* m_pNextLive = nullptr;  // the live objects, for ForgetFrame
};

// The class-table entry's create function: a new object for s_pMainFrame, counted as live.
quorvia_kv::HRESULT CreateAutomationObject(quorvia_kv::IQuorvia_KV** object);
