#include "automation/TQuorviaAxnClass.h"

#include <cstring>
#include <new>

#include "automation/AxnInterfaceQuery.h"
#include "automation/LiveAutomationObjects.h"

using namespace quorvia_kv;

namespace {

// The live objects, newest first: the frame's end must reach each of them.
TQuorviaAxnClass* g_LiveObjects = nullptr;

// The methods of the families not built yet answer as a missing frame would, or E_NOTIMPL.
HRESULT NotBuiltYet(const CMainFrame* frame) { return frame ? E_NOTIMPL : E_FAIL; }

}  // namespace

CMainFrame* TQuorviaAxnClass::s_pMainFrame = nullptr;

TQuorviaAxnClass::TQuorviaAxnClass(CMainFrame* frame) : m_pFrame(frame), m_pNextLive(g_LiveObjects) {
    g_LiveObjects = this;
}

TQuorviaAxnClass::~TQuorviaAxnClass() {
    for (TQuorviaAxnClass** link = &g_LiveObjects; *link; link = &(*link)->m_pNextLive) {
        if (*link == this) {
            *link = m_pNextLive;
            break;
        }
    }
}

void TQuorviaAxnClass::ForgetFrame(CMainFrame* frame) {
    for (TQuorviaAxnClass* object = g_LiveObjects; object; object = object->m_pNextLive)
        if (object->m_pFrame == frame) object->m_pFrame = nullptr;
    if (s_pMainFrame == frame) s_pMainFrame = nullptr;
}

HRESULT TQuorviaAxnClass::QueryInterface(const char* iid, void** object) {
    return AnswerInterfaceQuery<IQuorvia_KV>(this, IID_IQuorvia_KV, iid, object, E_POINTER);
}

uint32_t TQuorviaAxnClass::AddRef() { return static_cast<uint32_t>(++m_RefCount); }

uint32_t TQuorviaAxnClass::Release() {
    const int32_t count = --m_RefCount;
    if (count == 0) {
        --g_LiveAutomationObjects;
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

HRESULT CreateAutomationObject(IQuorvia_KV** object) {
    auto* made = new (std::nothrow) TQuorviaAxnClass(TQuorviaAxnClass::s_pMainFrame);
    *object = made;
    if (!made) return E_OUTOFMEMORY;
    ++g_LiveAutomationObjects;
    return S_OK;
}

// ---- the measurement getters, arrays, generator, plots and windows, overlays, macros and the
// THD-versus-frequency window: not built yet
HRESULT TQuorviaAxnClass::SetMarker(int32_t, int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::StartGenerator() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::StopGenerator() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetGeneratorType(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetGeneratorLevel(int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakFrequency(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetNthPeakFrequency(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetNthPeakFrequencyInRange(int32_t, int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakAmplitude(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetNthPeakAmplitude(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetNthPeakAmplitudeInRange(int32_t, int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTotalPower(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTotalPowerInRange(int32_t, int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTHD(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTHDInRange(int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTHDN(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetTHDNInRange(int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetIMD(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSNR(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSNRInRange(int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSINAD(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSINADInRange(int32_t, float, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetMarker(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetMarkerAmplitude(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetWaveData(int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetWaveDataRange(int32_t, int32_t, int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetWaveDataTimeRange(int32_t, float, float, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetLowerFrequencyLimit(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetUpperFrequencyLimit(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetAmplitudeAt(int32_t, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSpectrum(int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetSpectrumInRange(int32_t, float, float, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldAt(int32_t, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldSpectrum(int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldSpectrumInRange(int32_t, float, float, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPhaseAt(int32_t, float, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPhaseSpectrum(int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPhaseSpectrumInRange(int32_t, float, float, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetLeqValues(int32_t, float*, float*, float*, float*, float*, float*, float*, float*, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetSpectrumFrequencySpan(int32_t, float, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetSpectrumPlotTop(int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetSpectrumPlotRange(int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetSpectrumGraphStyle(int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::OpenPlot(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::ClosePlot(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::MinimizeWindow() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::MaximizeWindow() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::RestoreWindow() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::HideWindow() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::ShowWindow() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::OpenGenerator() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::CloseGenerator() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetGeneratorTone(int32_t, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetComplexSpectrum(int32_t, QuorviaKvArray**, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetComplexSpectrumInRange(int32_t, float, float, QuorviaKvArray**, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SavePlotBitmap(int32_t, int32_t, const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::StoreOverlay(int32_t, int32_t, int32_t, const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::ShowOverlay(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::HideOverlay(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SaveOverlayFile(int32_t, int32_t, const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::LoadOverlayFile(int32_t, int32_t, const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SetTimeSeriesSpan(float, float) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::LoadMacroFile(const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::RunMacro() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::StopMacro() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::PrintPlot(int32_t, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::ExportSpectrum(int32_t, const char*, int32_t) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::OpenTHDvsFreq() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::StartTHDvsFreq() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::SaveTHDvsFreq(const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::CloseTHDvsFreq() { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetDelay(float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::LoadGeneratorTones(int32_t, const char*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetInputData(int32_t, QuorviaKvArray**, QuorviaKvArray**) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldPeakFrequency(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldPeakAmplitude(int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetPeakHoldTotalPower(int32_t, int32_t, float*) { return NotBuiltYet(m_pFrame); }
HRESULT TQuorviaAxnClass::GetAlarmState(int32_t, int32_t*) { return NotBuiltYet(m_pFrame); }
