#pragma once
// Views of every kind standing in for the real ones in the frame's view management, for the
// tests of the commands that open and close views (configuration loads, mode switches). The
// frame makes them through its view factories; each notes through the stand-in log that it was
// opened, with the rectangle the frame opens it at ("OpenPhaseView 1 {180,180,1220,540}"), and
// that it was closed ("Phase 1 closed") when the frame deletes it. Header only.
#include <string>
#include <utility>

#include "app/CallTrace.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"

template <class View>
class NotingView : public View {
public:
    explicit NotingView(std::string name) : m_Name(std::move(name)) {}
    ~NotingView() override { TraceCall(m_Name + " closed"); }

private:
    std::string m_Name;
};

inline std::string StandInRectText(const platform::ScreenRect& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

// A stand-in view of a kind, noted as opened at the frame's stored rectangle of its slot.
template <class View>
View* MakeNotingView(CMainFrame& frame, const std::string& command, const std::string& kind, WindowSlot slot,
                     int channel) {
    platform::ScreenRect rect;
    frame.GetStoredWindowRect(rect, slot, channel);
    const std::string suffix = slot == kSlotTimeSeries ? "" : " " + std::to_string(channel);
    TraceCall(command + suffix + " " + StandInRectText(rect));
    return new NotingView<View>(kind + suffix);
}

// Every kind's factory makes its stand-in.
inline void InstallNotingViews(CMainFrame& frame) {
    PlotViewFactories& f = RecordsOf(frame).m_ViewFactories;
    f.timeSeries = [&frame](FrameActions&) {
        return MakeNotingView<TSeriesPlot>(frame, "OpenTimeSeriesView", "TimeSeries", kSlotTimeSeries, 0);
    };
    f.spectrum = [&frame](FrameActions&, int c) {
        return MakeNotingView<TSpectraPlot>(frame, "OpenSpectrumView", "Spectrum", kSlotSpectrum, c);
    };
    f.phase = [&frame](FrameActions&, int c) {
        return MakeNotingView<TPhasePlot>(frame, "OpenPhaseView", "Phase", kSlotPhase, c);
    };
    f.spectrogram = [&frame](FrameActions&, int c) {
        return MakeNotingView<TSpectrogram>(frame, "OpenSpectrogramView", "Spectrogram", kSlotSpectrogram, c);
    };
    f.surface = [&frame](FrameActions&, int c) {
        return MakeNotingView<TSurfacePlot>(frame, "OpenSurfaceView", "Surface", kSlotSurface, c);
    };
}
