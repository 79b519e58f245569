#pragma once
// What a phase, spectrogram or 3-D surface view of one channel draws, and the members of those
// views that hold it: the channel's primary and secondary spectrum (the processing chain's, not
// owned; either may be null), copies of the analyzer's FFT settings and of the channel's
// scaling, and the frame's marker and display records of the channel (not owned).
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"

class TSpectralData;
struct MarkerSettings;

template <class Settings>
struct ChannelViewBinding {
    const TSpectralData* spectrum = nullptr;
    const TSpectralData* secondSpectrum = nullptr;
    int channel = 0;
    FftSettings fft;
    ScalingSettings scaling;
    MarkerSettings* markers = nullptr;
    Settings* settings = nullptr;
};

// The views derive from it beside TPlotBase; their own Bind adds what the view does besides.
template <class Settings>
class ChannelViewState {
public:
    // Takes the spectra, the copies and the records as they are.
    void Bind(const ChannelViewBinding<Settings>& b) {
        m_pSpectrum = b.spectrum;
        m_pSpectrum2 = b.secondSpectrum;
        m_Channel = b.channel;
        m_Fft = b.fft;
        m_Scaling = b.scaling;
        m_pMarkers = b.markers;
        m_pSettings = b.settings;
    }
    ChannelViewBinding<Settings> Binding() const {
        return {m_pSpectrum, m_pSpectrum2, m_Channel, m_Fft, m_Scaling, m_pMarkers, m_pSettings};
    }
    int Channel() const { return m_Channel; }

protected:
    ~ChannelViewState() = default;

    const TSpectralData* m_pSpectrum = nullptr;
    const TSpectralData* m_pSpectrum2 = nullptr;
    int m_Channel = 0;
    FftSettings m_Fft;  // copies taken when the view is made
    ScalingSettings m_Scaling;
    MarkerSettings* m_pMarkers = nullptr;  // the frame's records, not owned
    Settings* m_pSettings = nullptr;
};
