#pragma once
// One channel's spectrum view options, kept in CMainFrame; saved in [SpectrumOpts] (left) and
// [SpectrumOpts2] (right). Each of the view's two panes has 14 overlay slots (12 loaded from
// files, 13 and 14 the composite overlays) and two composite definitions.
#include <cstdint>

inline constexpr int kOverlaySlots = 14;

// The colours overlay slots 1 to 14 start with, in both panes; slot 13 is black.
inline constexpr uint32_t kDefaultOverlayColors[kOverlaySlots] = {32768,   11447808, 8388736,  16711935, 16512,
                                                                  4227327, 3342130,  14474350, 706760,   16750335,
                                                                  32896,   4239103,  0,        7237230};

struct OverlaySlotSettings {
    uint8_t Shown = 0;
    uint32_t Color = 0;
    float OffsetDb = 0.0f;  // added to the overlay's levels

    bool operator==(const OverlaySlotSettings&) const = default;
};

struct CompositeOverlaySettings {
    int16_t CompositeType = 0;  // 0 average of the included slots, 1 one slot minus another
    uint8_t Include[kOverlaySlots] = {};
    int16_t FirstIndex = 0;  // zero-based slot indexes of the subtraction
    int16_t SecondIndex = 0;

    // The first-start values: overlays 0 and 1.
    static CompositeOverlaySettings Defaults();

    bool operator==(const CompositeOverlaySettings&) const = default;
};

struct SpectrumPlotSettings {
    int16_t PlotType = 0;  // 0 line, 1 bar, 2 stepped bar
    uint8_t ShowToolbar = 0;
    uint8_t GridYEnabled = 0;
    uint8_t GridXEnabled = 0;
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    uint32_t BackgroundColor = 0;
    uint32_t PeakColor = 0;
    uint32_t LineColor = 0;
    uint32_t GridColor = 0;
    uint32_t MarkerColor = 0;
    uint8_t ShowRMSLevel = 0;
    uint8_t ShowPowerMeter = 0;
    int16_t PeakHold = 0;  // 0 off, 1 fast, 2 medium, 3 slow, 4 forever
    uint8_t ShowOverlayControls = 0;
    uint16_t OverlayLegendSize = 0;
    OverlaySlotSettings Overlays1[kOverlaySlots];
    OverlaySlotSettings Overlays2[kOverlaySlots];
    CompositeOverlaySettings Composite1;   // C1 of pane 1
    CompositeOverlaySettings Composite21;  // C2 of pane 1
    CompositeOverlaySettings Composite2;   // C1 of pane 2
    CompositeOverlaySettings Composite22;  // C2 of pane 2
    uint8_t GrabCursorFlag = 0;
    uint8_t GrabCursorToPeakHoldFlag = 0;
    uint8_t IntervalFlag = 0;
    float IntervalSecs = 0.0f;
    uint8_t DrawThickSpectrum = 0;
    uint8_t DrawThickPeakHold = 0;
    uint8_t DrawThickOverlays = 0;
    uint8_t DrawThickMarkers = 0;

    // The first-start values.
    static SpectrumPlotSettings Defaults();

    bool operator==(const SpectrumPlotSettings&) const = default;
};
