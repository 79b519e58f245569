/*
 * Forwards port creation, input re-creation and deletion to m_SoundPorts, using the analyzer's
 * format.
 */
#include "app/CMainFrame.h"

void CMainFrame::CreateSoundPorts() { m_SoundPorts.Create(m_FftSettings.Format); }

void CMainFrame::RecreateInputPort() { m_SoundPorts.RecreateInput(m_FftSettings.Format); }

void CMainFrame::DeleteSoundPorts() { m_SoundPorts.Delete(); }
