#pragma once
// The settings records that the configuration file and the program ini file hold, named as the
// frame names its members. SettingsRecords refers to them wherever they live: in a frame
// (SettingsRecords::Of(frame)) or in a SettingsRecordStore of their own. The readers and
// writers of those files (ConfigurationReader, ProgramIniSettings) work on SettingsRecords
// alone, so the frame's file commands and a test or fuzz target without a frame run the same
// code. Plain data; the owner of the records says which thread uses them (the frame's: the
// GUI thread).
#include <cstdint>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/ScalingSettings.h"
#include "app/DataPaths.h"
#include "app/FileIoSettings.h"
#include "app/PrintOptions.h"
#include "app/RunControlSettings.h"
#include "app/WindowSlot.h"
#include "audio/DeviceSettings.h"
#include "audio/GeneratorSettings.h"
#include "automation/DataLogSettings.h"
#include "automation/MacroOptions.h"
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/CselSettings.h"
#include "utilities/DelayFinderSettings.h"
#include "utilities/LeqSettings.h"
#include "utilities/PhaseScopeSettings.h"
#include "utilities/ReverbSettings.h"
#include "utilities/ThdFreqSettings.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/TriggerSettings.h"

// Every record as X(type, name, extent): extent is an array's bounds, or empty.
// clang-format off
#define QUORVEX_SETTINGS_RECORDS(X)                                   \
    X(uint8_t, m_bShowToolbar, )                                      \
    X(uint8_t, m_bShowToolbar2, )                                     \
    X(uint8_t, m_bShowStatusbar, )                                    \
    X(int16_t, m_OperatingMode, )                                     \
    X(FftSettings, m_FftSettings, )                                   \
    X(ScalingSettings, m_Scaling, [2])                                \
    X(CalibrationSettings, m_Calibration, [2])                        \
    X(TriggerSettings, m_Trigger, )                                   \
    X(FilterSettings, m_FilterSettings, )                             \
    X(DeviceSettings, m_Device, )                                     \
    X(RunControlSettings, m_RunControl, )                             \
    X(char, m_OpenFileName, [kPathChars])                             \
    X(FileIoSettings, m_FileIo, )                                     \
    X(TimeSeriesPlotSettings, m_SeriesOpts, )                         \
    X(MarkerSettings, m_Markers, [2])                                 \
    X(SpectrumPlotSettings, m_SpectrumOpts, [2])                      \
    X(PhasePlotSettings, m_PhaseOpts, [2])                            \
    X(SpectrogramPlotSettings, m_SpectrogramOpts, [2])                \
    X(SurfacePlotSettings, m_SurfaceOpts, [2])                        \
    X(DataPaths, m_DataPaths, )                                       \
    X(char, m_CurrentConfigName, [kPathChars])                        \
    X(WindowPlacementEntry, m_WindowPlacements, [kPlacementEntries])  \
    X(GeneratorSettings, m_GeneratorSettings, )                       \
    X(int16_t, m_NoiseFigurePolarity, )                               \
    X(LeqSettings, m_LeqSettings, )                                   \
    X(ThdFreqSettings, m_ThdFreqSettings, )                           \
    X(ReverbSettings, m_ReverbSettings, )                             \
    X(MacroOptions, m_MacroOptions, )                                 \
    X(DelayFinderSettings, m_DelayFinderSettings, )                   \
    X(PhaseScopeSettings, m_PhaseScopeSettings, )                     \
    X(CselSettings, m_CselSettings, )                                 \
    X(DataLogSettings, m_DataLogSettings, )                           \
    X(AlertChannelSettings, m_AlertSettings, [2])                     \
    X(PrintOptions, m_PrintOptions, )
// clang-format on

// References to the records of one owner; they stay valid as long as it does.
struct SettingsRecords {
    template <class T>
    using Ref = T&;
#define QUORVEX_SETTINGS_RECORD_REFERENCE(type, name, extent) Ref<type extent> name;
    QUORVEX_SETTINGS_RECORDS(QUORVEX_SETTINGS_RECORD_REFERENCE)
#undef QUORVEX_SETTINGS_RECORD_REFERENCE

    // The records of any owner whose members have these names and types (a frame, a store).
    template <class Owner>
    static SettingsRecords Of(Owner& owner) {
#define QUORVEX_SETTINGS_RECORD_OF(type, name, extent) owner.name,
        return SettingsRecords{QUORVEX_SETTINGS_RECORDS(QUORVEX_SETTINGS_RECORD_OF)};
#undef QUORVEX_SETTINGS_RECORD_OF
    }

    // Every record at its first-start value (each record's Defaults()), the device choice's
    // ports kept; the data folders and the window placements are left as they are (they
    // depend on the data root and the desktop, which the frame knows).
    void SetFirstStartValues() const;
};

// The records held on their own, for a reader without a frame.
struct SettingsRecordStore {
#define QUORVEX_SETTINGS_RECORD_VALUE(type, name, extent) type name extent{};
    QUORVEX_SETTINGS_RECORDS(QUORVEX_SETTINGS_RECORD_VALUE)
#undef QUORVEX_SETTINGS_RECORD_VALUE
};
