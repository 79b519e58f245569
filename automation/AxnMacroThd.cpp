// The automation object's macro command processor and THD-versus-frequency window: opened and
// closed through their frame commands, a macro loaded, run and stopped, a sweep started and
// saved. A run or a sweep goes on after the method has returned, on its window's timer.
#include <cstring>

#include "app/MainMenu.h"
#include "automation/AnalyzerCommands.h"
#include "automation/TMacro.h"
#include "automation/TQuorviaAxnClass.h"
#include "utilities/TTHDFreq.h"

using namespace quorvia_kv;

namespace {

// Null, or shorter than 3 bytes: no name of a file.
bool IsShortName(const char* name) { return !name || std::strlen(name) < 3; }

}  // namespace

HRESULT TQuorviaAxnClass::LoadMacroFile(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (IsShortName(fileName)) return E_INVALIDARG;
    if (!m_pAnalyzer->MacroWindow()) m_pAnalyzer->OnCommand(kCmdMacroProcessor);
    TMacro* macro = m_pAnalyzer->MacroWindow();
    if (!macro) return E_FAIL;
    if (macro->m_bRunning) macro->OnStop();
    return macro->LoadFile(fileName) ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::RunMacro() {
    if (!m_pAnalyzer) return E_FAIL;
    TMacro* macro = m_pAnalyzer->MacroWindow();
    if (!macro) return E_FAIL;
    if (macro->m_bRunning) macro->OnStop();
    macro->OnRun();
    // The run's first step may close the window (and so end the run).
    macro = m_pAnalyzer ? m_pAnalyzer->MacroWindow() : nullptr;
    return macro && macro->m_bRunning ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::StopMacro() {
    if (!m_pAnalyzer) return E_FAIL;
    TMacro* macro = m_pAnalyzer->MacroWindow();
    if (!macro) return E_FAIL;
    macro->OnStop();
    return S_OK;
}

HRESULT TQuorviaAxnClass::OpenTHDvsFreq() {
    if (!m_pAnalyzer) return E_FAIL;
    if (!m_pAnalyzer->ThdFreqWindow()) m_pAnalyzer->OnCommand(kCmdThdNVsFrequency);
    return S_OK;
}

HRESULT TQuorviaAxnClass::StartTHDvsFreq() {
    if (!m_pAnalyzer) return E_FAIL;
    TTHDFreq* window = m_pAnalyzer->ThdFreqWindow();
    if (!window) return E_FAIL;
    // A client starts a new sweep without being asked about the unsaved one.
    window->m_bDataChanged = 0;
    window->OnStart();
    window = m_pAnalyzer->ThdFreqWindow();
    return window && window->IsMeasuring() ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::SaveTHDvsFreq(const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (IsShortName(fileName)) return E_INVALIDARG;
    TTHDFreq* window = m_pAnalyzer->ThdFreqWindow();
    if (!window) return E_FAIL;
    window->SaveFile(fileName);
    return S_OK;
}

HRESULT TQuorviaAxnClass::CloseTHDvsFreq() {
    if (!m_pAnalyzer) return E_FAIL;
    if (m_pAnalyzer->ThdFreqWindow()) m_pAnalyzer->OnCommand(kCmdThdNVsFrequency);
    return S_OK;
}
