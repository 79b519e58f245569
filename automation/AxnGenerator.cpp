// The automation object's signal generator: its window opened and closed, the output started
// and stopped, and a channel's waveform, level, single tone or tone table set. A change rebuilds
// the waveform on the generator's build thread, and the method waits on the GUI thread until the
// build has ended (the build thread ends it without the message loop).
#include <cmath>
#include <cstring>

#include "app/MainMenu.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "audio/TSoundOutput.h"
#include "audio/TonesFile.h"
#include "automation/AnalyzerCommands.h"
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
    if (!m_pAnalyzer) return E_FAIL;
    CSigGen* generator = m_pAnalyzer->GeneratorWindow();
    if (!generator) return E_FAIL;
    generator->Start();
    return S_OK;
}

HRESULT TQuorviaAxnClass::StopGenerator() {
    if (!m_pAnalyzer) return E_FAIL;
    if (CSigGen* generator = m_pAnalyzer->GeneratorWindow()) generator->Stop();
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorType(int32_t channel, int32_t waveform) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsGeneratorChannel(channel)) return E_INVALIDARG;
    CSigGen* generator = m_pAnalyzer->GeneratorWindow();
    if (!generator || !generator->SetWaveformType(channel, waveform)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorLevel(int32_t channel, float level) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsGeneratorChannel(channel) || std::isnan(level)) return E_INVALIDARG;
    CSigGen* generator = m_pAnalyzer->GeneratorWindow();
    if (!generator || level < kLevelLeastDb || level > kLevelMostDb || generator->WaitForBuild()) return E_FAIL;
    generator->StopOrStopAll();
    if (channel != 2) {
        GeneratorSettings settings = m_pAnalyzer->GetGeneratorSettings();
        // The module's output is calibrated in volts; a sound card's only relative to full scale.
        TSoundOutput* port = m_pAnalyzer->OutputPort();
        const bool module = port && port->IsDaqDevice();
        settings.OutputUnits = module ? kUnitsDbvRms : kUnitsDbFullScale;
        settings.FSOption = module ? 0 : 1;
        (channel == 0 ? settings.OutputLevel : settings.OutputLevelR) = level;
        m_pAnalyzer->SetGeneratorSettings(settings);
    }
    generator->StartBuildThread();
    for (int pass = 0; pass < kWaitPassesMost && generator->WaitForBuild(); ++pass) {}
    return S_OK;
}

HRESULT TQuorviaAxnClass::OpenGenerator() {
    if (!m_pAnalyzer) return E_FAIL;
    if (!m_pAnalyzer->GeneratorWindow()) m_pAnalyzer->OnCommand(kCmdSignalGenerator);
    return S_OK;
}

HRESULT TQuorviaAxnClass::CloseGenerator() {
    if (!m_pAnalyzer) return E_FAIL;
    if (m_pAnalyzer->GeneratorWindow()) m_pAnalyzer->OnCommand(kCmdSignalGenerator);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetGeneratorTone(int32_t channel, float frequency) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsGeneratorChannel(channel) || std::isnan(frequency)) return E_INVALIDARG;
    CSigGen* generator = m_pAnalyzer->GeneratorWindow();
    if (!generator || !generator->SetTone(frequency, 0.0f, channel)) return E_FAIL;
    return S_OK;
}

HRESULT TQuorviaAxnClass::LoadGeneratorTones(int32_t channel, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!fileName || std::strlen(fileName) < 3 || !IsGeneratorChannel(channel)) return E_INVALIDARG;
    CSigGen* generator = m_pAnalyzer->GeneratorWindow();
    if (!generator || generator->WaitForBuild()) return E_FAIL;
    GeneratorSettings settings = m_pAnalyzer->GetGeneratorSettings();
    LoadTonesFile(fileName, channel == 1 ? &settings.Right.Tones : &settings.Left.Tones);
    m_pAnalyzer->SetGeneratorSettings(settings);
    return generator->SetWaveformType(channel, kWaveMultipleTones) ? S_OK : E_FAIL;
}
