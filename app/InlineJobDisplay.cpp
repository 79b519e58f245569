/*
 * Brackets a job that blocks the GUI thread: Begin saves the caption and shows the progress, Step
 * moves it, and End undoes both.
 */
#include "app/InlineJobDisplay.h"

#include <QProgressBar>

#include "app/CStatusbar.h"
#include "platform/ui/FrameWindow.h"

InlineJobDisplay::InlineJobDisplay(CStatusbar* statusbar, platform::FrameWindow* window)
    : m_pStatusbar(statusbar), m_pWindow(window) {}

InlineJobDisplay::~InlineJobDisplay() { End(); }

void InlineJobDisplay::Begin(const char* caption) {
    if (m_pStatusbar) {
        m_pStatusbar->ShowProgress();
        if (QProgressBar* control = m_pStatusbar->ProgressControl()) control->repaint();
    }
    if (m_pWindow) {
        m_Caption = m_pWindow->windowTitle();
        m_pWindow->setWindowTitle(QString::fromLatin1(caption));
    }
    m_bShown = true;
}

void InlineJobDisplay::Step(int percent) {
    // A negative percent is dropped, as the cast would make it huge.
    if (m_pStatusbar && percent >= 0) m_pStatusbar->SetProgress(unsigned(percent));
}

void InlineJobDisplay::End(bool restoreCaption) {
    // The destructor calls End again; without this return it would overwrite a caption the caller
    // set after End(false).
    if (!m_bShown) return;
    m_bShown = false;
    if (m_pStatusbar) m_pStatusbar->HideProgress();
    if (m_pWindow && restoreCaption) m_pWindow->setWindowTitle(m_Caption);
}
