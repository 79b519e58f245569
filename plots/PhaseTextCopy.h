#pragma once
// The phase view's values as clipboard text: the table of the visible bins with their phases,
// the DDE link block that goes with it, and the measurement cursor's two values. Pure code.
#include <cstdint>
#include <string>
#include <vector>

class TSpectralData;

// ";Freq(Hz)\tPhase (deg) NAME\r\n", then for each bin from `first` up to, but not including,
// `last`: its frequency and the main spectrum's phase, and the second spectrum's phase when
// there is one, "%g"s separated by tabs, each line ended by "\r\n".
std::string PhaseValuesText(const TSpectralData& main, const TSpectralData* second, unsigned first, unsigned last);

// The 128-byte link that names a view's data for a DDE client: "Quorvex", "Data" and `item`
// (at most 100 characters) as NUL-ended strings (service, topic, item), two NULs after them,
// the rest zero.
std::vector<uint8_t> DataLinkBlock(const std::string& item);

// The link to the phase data: DataLinkBlock("Phase").
std::vector<uint8_t> PhaseLinkBlock();

// "Freq=\t%5.4f\r\nPhase=\t%5.4f\r\n" of the cursor's readings.
std::string CursorValuesText(double frequency, double phase);
