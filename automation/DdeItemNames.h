/*
 * Gives every request and advise item a fixed number and ties that number to the item's text name.
 * The enumerators count up in the order of the name table, so a value can index the table
 * directly, while FindDdeItemNumber goes from a received name back to the number. Enum, count and
 * table therefore have to change together. Poke items have a table of their own and no
 * enumerators, and the lookup does not find them.
 */
#pragma once
// The names of the command server's items on its topic "Data": the 153 request and advise items,
// whose place in the table is the item's number, and the three poke items. Pure code.
#include <array>
#include <string_view>

// Sizes the name table and is checked against the last enumerator below.
inline constexpr int kDdeItemCount = 153;
inline constexpr int kDdePokeItemCount = 3;

// The items by number, in the order of kDdeItemNames.
enum DdeItem : int {
    // Values are implicit, each one above the last. An item inserted in the middle renumbers all
    // that follow, along with the tens noted at the side, and needs its name at the same place in
    // the table.
    kDdeItemPeakFrequency,  // 0
    kDdeItemPeakAmplitude,
    kDdeItemTotalPower,
    kDdeItemTotalPowerA,
    kDdeItemTotalPowerB,
    kDdeItemTotalPowerC,
    kDdeItemThd,
    kDdeItemThdN,
    kDdeItemImd,
    kDdeItemSnr,
    kDdeItemSpectrum,  // 10
    kDdeItemPhase,
    kDdeItemTimeSeries,
    // Marker n has number 12 + n, up to 20 for marker 8.
    kDdeItemMarker1Amplitude,
    kDdeItemMarker2Amplitude,
    kDdeItemMarker3Amplitude,
    kDdeItemMarker4Amplitude,
    kDdeItemMarker5Amplitude,
    kDdeItemMarker6Amplitude,
    kDdeItemMarker7Amplitude,
    kDdeItemMarker8Amplitude,  // 20
    kDdeItemFftCount,
    kDdeItemCurrentTime,
    kDdeItemTotalTime,
    kDdeItemLoggingStatus,
    kDdeItemPeakHold,
    kDdeItemFftOverlap,
    kDdeItemFftSize,
    kDdeItemAverageSize,
    kDdeItemSmoothingWindow,
    // Six frequencies, then six amplitudes: the amplitude of a peak is its frequency item plus 6,
    // so peak 2 has 31 and 37.
    kDdeItemPeak1Frequency,  // 30
    kDdeItemPeak2Frequency,
    kDdeItemPeak3Frequency,
    kDdeItemPeak4Frequency,
    kDdeItemPeak5Frequency,
    kDdeItemPeak6Frequency,
    kDdeItemPeak1Amplitude,
    kDdeItemPeak2Amplitude,
    kDdeItemPeak3Amplitude,
    kDdeItemPeak4Amplitude,
    kDdeItemPeak5Amplitude,  // 40
    kDdeItemPeak6Amplitude,
    kDdeItemTotalPowerInTimeSegment,
    kDdeItemZoomedSpectrum,
    kDdeItemZoomedPhase,
    kDdeItemMarkedSpectrum,
    kDdeItemMarkedPhase,
    kDdeItemZoomedTimeSeries,
    kDdeItemBrennickMarineEvent,
    kDdeItemBrennickToneMaskEvent,
    kDdeItemTotalPowerFlat,  // 50
    kDdeItemSinad,
    kDdeItemSfdr,
    kDdeItemNf,
    kDdeItemDelayFinder,
    kDdeItemMacroStatus,
    kDdeItemFileClosed,
    kDdeItemPassString,
    kDdeItemVersionNumber,
    kDdeItemAverageType,
    kDdeItemAverageMode,  // 60
    kDdeItemDecimationRatio,
    kDdeItemMode,
    // From here to 94 the items come in pairs, left on an odd number and right on the next: 63 and
    // 64, 79 and 80. Later groups do not keep the odd and even rule.
    kDdeItemAmplitudeAxisScalingLeft,
    kDdeItemAmplitudeAxisScalingRight,
    kDdeItemFrequencyAxisScalingLeft,
    kDdeItemFrequencyAxisScalingRight,
    kDdeItemSpectrumWeightingLeft,
    kDdeItemSpectrumWeightingRight,
    kDdeItemPsdLeft,
    kDdeItemPsdRight,  // 70
    kDdeItemPsdTypeLeft,
    kDdeItemPsdTypeRight,
    kDdeItemMicCompensationLeft,
    kDdeItemMicCompensationRight,
    kDdeItemMicCompensationFileLeft,
    kDdeItemMicCompensationFileRight,
    kDdeItemSignalGeneratorTypeLeft,
    kDdeItemSignalGeneratorTypeRight,
    kDdeItemSpectrumLeft,
    kDdeItemSpectrumRight,  // 80
    kDdeItemZoomedSpectrumLeft,
    kDdeItemZoomedSpectrumRight,
    kDdeItemMarkedSpectrumLeft,
    kDdeItemMarkedSpectrumRight,
    kDdeItemPhaseLeft,
    kDdeItemPhaseRight,
    kDdeItemZoomedPhaseLeft,
    kDdeItemZoomedPhaseRight,
    kDdeItemMarkedPhaseLeft,
    kDdeItemMarkedPhaseRight,  // 90
    kDdeItemTimeSeriesLeft,
    kDdeItemTimeSeriesRight,
    kDdeItemZoomedTimeSeriesLeft,
    kDdeItemZoomedTimeSeriesRight,
    kDdeItemLastLoggingTime,
    kDdeItemLeqValues,
    kDdeItemLeqT,
    kDdeItemLeq,
    kDdeItemLsel,
    kDdeItemLpk,  // 100
    kDdeItemLmax,
    kDdeItemLmin,
    kDdeItemL10,
    kDdeItemL50,
    kDdeItemL90,
    kDdeItemWaveSegment,
    kDdeItemWaveSegmentLeft,
    kDdeItemWaveSegmentRight,
    kDdeItemOverloadStatus,
    kDdeItemOverloadCount,  // 110
    kDdeItemTotalPowerWeightingLeft,
    kDdeItemTotalPowerWeightingRight,
    // Three triples starting at 113, 116 and 119, each in the order no channel, left, right.
    kDdeItemPeakHoldSpectrum,
    kDdeItemPeakHoldSpectrumLeft,
    kDdeItemPeakHoldSpectrumRight,
    kDdeItemZoomedPeakHoldSpectrum,
    kDdeItemZoomedPeakHoldSpectrumLeft,
    kDdeItemZoomedPeakHoldSpectrumRight,
    kDdeItemMarkedPeakHoldSpectrum,
    kDdeItemMarkedPeakHoldSpectrumLeft,  // 120
    kDdeItemMarkedPeakHoldSpectrumRight,
    kDdeItemSamplingRate,
    // Not a constant offset from the unmarked items: flat power stands before A here, so peak
    // frequency is 0 and 123, but A-weighted power 3 and 127.
    kDdeItemMarkedPeakFrequency,
    kDdeItemMarkedPeakAmplitude,
    kDdeItemMarkedTotalPower,
    kDdeItemMarkedTotalPowerFlat,
    kDdeItemMarkedTotalPowerA,
    kDdeItemMarkedTotalPowerB,
    kDdeItemMarkedTotalPowerC,
    kDdeItemThdVsFrequency,  // 130
    kDdeItemCompareLeftThdVsFreqToLimits,
    kDdeItemCompareRightThdVsFreqToLimits,
    kDdeItemCurrentSample,
    kDdeItemTotalSamples,
    // Ordered by channel, then spectrum before peak hold, then overlay. The number is 135, plus 8
    // for right, plus 4 for peak hold, plus the overlay less 1: right peak hold against overlay 3
    // is 135 + 8 + 4 + 2 = 149.
    kDdeItemCompareLeftSpectrumToOverlay1,
    kDdeItemCompareLeftSpectrumToOverlay2,
    kDdeItemCompareLeftSpectrumToOverlay3,
    kDdeItemCompareLeftSpectrumToOverlay4,
    kDdeItemCompareLeftPeakHoldToOverlay1,
    kDdeItemCompareLeftPeakHoldToOverlay2,  // 140
    kDdeItemCompareLeftPeakHoldToOverlay3,
    kDdeItemCompareLeftPeakHoldToOverlay4,
    kDdeItemCompareRightSpectrumToOverlay1,
    kDdeItemCompareRightSpectrumToOverlay2,
    kDdeItemCompareRightSpectrumToOverlay3,
    kDdeItemCompareRightSpectrumToOverlay4,
    kDdeItemCompareRightPeakHoldToOverlay1,
    kDdeItemCompareRightPeakHoldToOverlay2,
    kDdeItemCompareRightPeakHoldToOverlay3,
    kDdeItemCompareRightPeakHoldToOverlay4,  // 150
    kDdeItemWaveSampleLeft,
    kDdeItemWaveSampleRight,
};
// Stops the build when an item is added or removed without the count. It cannot notice two items
// swapped, or names in a different order from the enum.
static_assert(kDdeItemWaveSampleRight == kDdeItemCount - 1, "one number an item");

// The size is fixed by the type, so a definition with too few names would still compile and end in
// null pointers.
extern const std::array<const char*, kDdeItemCount> kDdeItemNames;
// "TimeSeriesData", "CalibrationData", "WaveData".
extern const std::array<const char*, kDdePokeItemCount> kDdePokeItemNames;

// The number of the first item whose name equals `name`, ASCII letters ignoring case; −1 for a
// name outside the 153 (a poke item's too).
int FindDdeItemNumber(std::string_view name);
