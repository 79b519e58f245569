// The automation object's signal generator: its window opened and closed, the output started
// and stopped, and a channel's waveform, level, single tone or tone table set. A change rebuilds
// the waveform on the generator's build thread, and the method waits on the GUI thread until the
// build has ended (the build thread ends it without the message loop).
#include <cmath>
#include <cstring>

#include "app/CMainFrame.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "audio/TSoundOutput.h"
#include "audio/TonesFile.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"

using namespace quorvia_kv;

namespace {

constexpr float kLevelLeastDb = -120.0f;
constexpr float kLevelMostDb = 0.0f;
constexpr int kWaitPassesMost = 1001;  // passes of CSigGen::WaitForBuild before the wait is given up

// Channel 0 left, 1 right, 2 both (what "both" changes is each method's).
bool IsGeneratorChannel(int32_t channel) { return channel >= 0 && channel <= 2; }

}  // namespace

HRESULT TQuorviaAxnClass::StartGenerator() {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_pSigGen) return E_FAIL;
    m_pFrame->m_pSigGen->Start();
    return S_OK;
}

HRESULT TQuorviaAxnClass::StopGenerator() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_pSigGen) m_pFrame->m_pSigGen->Stop();
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorType(int32_t channel, int32_t waveform) {
    if (!m_pFrame) return E_FAIL;
    if (!IsGeneratorChannel(channel)) return E_INVALIDARG;
    CSigGen* generator = m_pFrame->m_pSigGen;
    if (!generator || !generator->SetWaveformType(channel, waveform)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorLevel(int32_t channel, float level) {
    if (!m_pFrame) return E_FAIL;
    if (!IsGeneratorChannel(channel) || std::isnan(level)) return E_INVALIDARG;
    CSigGen* generator = m_pFrame->m_pSigGen;
    if (!generator || level < kLevelLeastDb || level > kLevelMostDb || generator->WaitForBuild()) return E_FAIL;
    generator->StopOrStopAll();
    GeneratorSettings& settings = m_pFrame->m_GeneratorSettings;
    if (channel != 2) {
        // The module's output is calibrated in volts; a sound card's only relative to full scale.
        TSoundOutput* port = m_pFrame->m_SoundPorts.Output();
        const bool module = port && port->IsDaqDevice();
        settings.OutputUnits = module ? kUnitsDbvRms : kUnitsDbFullScale;
        settings.FSOption = module ? 0 : 1;
        (channel == 0 ? settings.OutputLevel : settings.OutputLevelR) = level;
    }
    generator->StartBuildThread();
    for (int pass = 0; pass < kWaitPassesMost && generator->WaitForBuild(); ++pass) {}
    return S_OK;
}

HRESULT TQuorviaAxnClass::OpenGenerator() {
    if (!m_pFrame) return E_FAIL;
    if (!m_pFrame->m_pSigGen) m_pFrame->OnSignalGenerator();
    return S_OK;
}

HRESULT TQuorviaAxnClass::CloseGenerator() {
    if (!m_pFrame) return E_FAIL;
    if (m_pFrame->m_pSigGen) m_pFrame->OnSignalGenerator();
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorTone(int32_t channel, float frequency) {
    if (!m_pFrame) return E_FAIL;
    if (!IsGeneratorChannel(channel) || std::isnan(frequency)) return E_INVALIDARG;
    CSigGen* generator = m_pFrame->m_pSigGen;
    if (!generator || !generator->SetTone(frequency, 0.0f, channel)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::LoadGeneratorTones(int32_t channel, const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!fileName || std::strlen(fileName) < 3 || !IsGeneratorChannel(channel)) return E_INVALIDARG;
    CSigGen* generator = m_pFrame->m_pSigGen;
    if (!generator || generator->WaitForBuild()) return E_FAIL;
    GeneratorSettings& settings = m_pFrame->m_GeneratorSettings;
    LoadTonesFile(fileName, channel == 1 ? &settings.Right.Tones : &settings.Left.Tones);
    return generator->SetWaveformType(channel, kWaveMultipleTones) ? S_OK : E_FAIL;
}
