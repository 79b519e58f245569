#pragma once
// A phase scope without a window that shows the frame's calls to it in the stand-in log: its
// refresh ("phase scope refreshed", without the mono shutdown) and its deletion ("phase scope
// closed"). Tests that follow the order of a frame's steps keep one open.
#include "app/CallTrace.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/TPhaseScope.h"
#include "utilities/UtilityWindowContext.h"

class LoggingPhaseScope : public TPhaseScope {
public:
    explicit LoggingPhaseScope(CMainFrame& frame)
        : TPhaseScope(frame.UtilityContext(), RecordsOf(frame).m_PhaseScopeSettings) {}
    ~LoggingPhaseScope() override { TraceCall("phase scope closed"); }
    void RefreshPlot() override { TraceCall("phase scope refreshed"); }
};
