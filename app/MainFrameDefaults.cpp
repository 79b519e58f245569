// The values every settings record has at a first start, before the program ini file and the
// start-up configuration are read, and what every member keeps that neither file sets. Each
// record gives its own first-start values (its Defaults()). The configuration reader has
// defaults of its own for missing keys, which differ from these in places.
#include "app/CMainFrame.h"
#include "app/SettingsRecords.h"

void CMainFrame::SetConstructionDefaults() {
    SettingsRecords::Of(*this).SetFirstStartValues();

    m_TriggerCount = 0;
    m_bTriggerDetected = 0;
    m_bPostTriggerFilling = 0;
    m_PostTriggerFillPct = 0.0f;

    m_RemoteRunCount = 0;
    m_bRemoteRunRequest = 0;

    m_bRunning = 0;
    m_BlocksAnalysed = 0;
    m_RunStartTimeOfDay = 0.0;
    m_OverloadCount[0] = m_OverloadCount[1] = 0;
    m_bLiveBlocksShown = 0;

    m_bSkipNextKeyUp = 0;
    m_bPlaybackRunning = 0;
}
