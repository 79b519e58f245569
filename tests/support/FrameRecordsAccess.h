#pragma once
// The frame for the tests, with their way to the records it owns: to set up a case and to read
// what a command left. Product code goes through the frame's interfaces instead.

#include "app/CMainFrame.h"

struct FrameRecordsAccess {
    static FrameRecords& Of(CMainFrame& frame) { return frame; }
    static const FrameRecords& Of(const CMainFrame& frame) { return frame; }
};

inline FrameRecords& RecordsOf(CMainFrame& frame) { return FrameRecordsAccess::Of(frame); }
inline const FrameRecords& RecordsOf(const CMainFrame& frame) { return FrameRecordsAccess::Of(frame); }
