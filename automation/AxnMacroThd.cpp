// The automation object's macro command processor and THD-versus-frequency window: opened and
// closed through their frame commands, a macro loaded, run and stopped, a sweep started and
// saved. A run or a sweep goes on after the method has returned, on its window's timer.
#include <cstring>

#include "app/CMainFrame.h"
#include "automation/TMacro.h"
#include "automation/TQuorviaAxnClass.h"
#include "utilities/TTHDFreq.h"

using namespace quorvia_kv;

namespace {

// Null, or shorter than 3 bytes: no name of a file.
bool IsShortName(const char* name) { return !name || std::strlen(name) < 3; }

}  // namespace

HRESULT TQuorviaAxnClass::LoadMacroFile(const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (IsShortName(fileName)) return E_INVALIDARG;
    if (!m_pFrame->m_pMacro) m_pFrame->OnMacroProcessor();
    TMacro* macro = m_pFrame->m_pMacro;
    if (!macro) return E_FAIL;
    if (macro->m_bRunning) macro->OnStop();
    return macro->LoadFile(fileName) ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::RunMacro() {
    if (!m_pFrame) return E_FAIL;
    TMacro* macro = m_pFrame->m_pMacro;
    if (!macro) return E_FAIL;
    if (macro->m_bRunning) macro->OnStop();
    macro->OnRun();
    // The run's first step may close the window (and so end the run).
    macro = m_pFrame ? m_pFrame->m_pMacro : nullptr;
    return macro && macro->m_bRunning ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::StopMacro() {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_pMacro) return E_FAIL;
    m_pFrame->m_pMacro->OnStop();
    return S_OK;
}

HRESULT TQuorviaAxnClass::OpenTHDvsFreq() {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_pThdFreq) m_pFrame->OnThdNVsFrequency();
    return S_OK;
}

HRESULT TQuorviaAxnClass::StartTHDvsFreq() {
    if (!m_pFrame) return E_FAIL;
    TTHDFreq* window = m_pFrame->m_pThdFreq;
    if (!window) return E_FAIL;
    // A client starts a new sweep without being asked about the unsaved one.
    window->m_bDataChanged = 0;
    window->OnStart();
    return m_pFrame->m_pThdFreq && m_pFrame->m_pThdFreq->IsMeasuring() ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::SaveTHDvsFreq(const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (IsShortName(fileName)) return E_INVALIDARG;
    if (!m_pFrame->m_pThdFreq) return E_FAIL;
    m_pFrame->m_pThdFreq->SaveFile(fileName);
    return S_OK;
}

HRESULT TQuorviaAxnClass::CloseTHDvsFreq() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_pThdFreq) m_pFrame->OnThdNVsFrequency();
    return S_OK;
}
