// Frame operations that other parts of the program call but whose own parts are not built yet.
// Each does nothing until its part replaces it here.
#include "app/CMainFrame.h"

// Will serve the command set on the session bus under the configured service name.
void CMainFrame::StartDdeServer() {}

// Will release the service name and end every client conversation.
void CMainFrame::StopDdeServer() {}

// Will send the item's new value to every client linked to it.
void CMainFrame::PostDdeAdvise(int) {}

// Will send every linked item's new value to its clients.
void CMainFrame::PostAllDdeAdvise() {}

// Will toggle the macro processor window (slot 18), asking it first before it closes.
void CMainFrame::OnMacroProcessor() {}

// Will run the data-logging settings sheet on copies and take them back on OK.
void CMainFrame::OnDataLoggingSetup() {}

// Will close the log files of both logging channels.
void CMainFrame::StopDataLogging() {}
