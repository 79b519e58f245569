// The values every settings record has at a first start, before the program ini file and the
// start-up configuration are read, and what every member keeps that neither file sets. Each
// record gives its own first-start values (its Defaults()). The configuration reader has
// defaults of its own for missing keys, which differ from these in places.
#include "app/CMainFrame.h"
#include "app/SettingsRecords.h"

void CMainFrame::SetConstructionDefaults() {
    SettingsRecords::Of(Records()).SetFirstStartValues();
    m_Run = FrameRunState{};
}
