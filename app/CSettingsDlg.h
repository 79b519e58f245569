#pragma once
// CSettingsDlg: the "FFT Settings" page of the Processing Settings sheet. It edits the sheet's
// copy of FftSettings: sampling format, FFT size and decimation, each channel's window, overlap,
// channel processing, the cross-channel delay, averaging and the overload options, and shows the
// line resolution, frequency limit and time resolution that follow. Its rate list offers the
// rates that the input device chosen on the I/O Device page accepts. While a wave file is the
// current data outside Real Time mode the format belongs to the file and is not edited.
// GUI thread only.
#include <cstdint>
#include <functional>

#include "analysis/FftSettings.h"
#include "audio/DeviceSettings.h"
#include "platform/ui/PropertyPage.h"

class TLimitScroll;

class CSettingsDlg : public platform::PropertyPage {
public:
    // Control ids of the page.
    enum : int {
        kRate = 2008,
        kDecimation = 2189,
        kDecimationSpin = 2188,
        kFftSize = 1147,
        kLineResolution = 2181,
        kFrequencyLimit = 2182,
        kLowPass = 2156,
        kWindowLeft = 1163,
        kWindowRight = 1164,
        kLeftLabel = 2324,
        kRightLabel = 2323,
        kAdvanced = 2326,
        kOverlap = 1794,
        kOverlapSpin = 1057,
        kTimeResolution = 2183,
        kBits8 = 2169,
        kBits16 = 2170,
        kBits24 = 2171,
        kMono = 2172,
        kStereo = 2173,
        kIndependent = 2157,
        kChannelProcessing = 2009,
        kDelayLeft = 2186,
        kDelayRight = 2187,
        kDelayTime = 1703,
        kDelaySpin = 1058,
        kAverageMode = 1262,
        kAverageType = 1291,
        kSpeedBlocks = 1307,
        kOverloadDetection = 2184,
        kExcludeOverload = 2185,
    };

    // `fft` and `device` (the driver kind and input device) are the sheet's copies, not owned.
    CSettingsDlg(int16_t operatingMode, bool waveFileOpen, FftSettings* fft, const DeviceSettings* device,
                 QWidget* parent = nullptr);

    // The sheet's SetIndependentPages, called when the independence box changes the flag.
    void SetIndependenceHandler(std::function<void(bool)> handler) { m_OnIndependence = std::move(handler); }

    // Locks the format when it belongs to an open wave file, then LoadControls.
    void OnInitDialog() override;
    // Enables the lists and the overlap (Post Process mode only) and refills the rate list.
    void OnSetActive() override;
    // SaveControls, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    void LoadControls();
    // The controls into the copy; false, after telling the user, when a value is not allowed.
    bool SaveControls();
    bool IsFormatLocked() const { return m_bFormatLocked; }

    // Handlers of the controls.
    void OnAveragingModeChange();
    void OnMonoStereo();
    void OnFormatChange();
    void OnIndependent();
    void OnAdvancedSettings();

private:
    void BuildControls();
    void FillSamplingRates();
    void FillSpeedBlocksList();
    void ArrangeWindowLists();
    void UpdateResolution();
    void SetEnabled(int id, bool enabled);
    void SetShown(int id, bool shown);
    // The rate of the selected rate entry, 0 when none is selected.
    int SelectedRate() const;

    int16_t m_OperatingMode;
    bool m_bWaveFileOpen;
    FftSettings* m_pFft;
    const DeviceSettings* m_pDevice;
    bool m_bFormatLocked = false;
    std::function<void(bool)> m_OnIndependence;
    TLimitScroll* m_pDecimationSpin = nullptr;
    TLimitScroll* m_pOverlapSpin = nullptr;
    TLimitScroll* m_pDelaySpin = nullptr;
};
