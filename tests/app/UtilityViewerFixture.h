#pragma once
// A frame with its main window shown offscreen, for the utility viewers' tests: every utility
// window is closed and the test's wave file (if any) deleted at the end.
#include <QApplication>

#include "app/RecordingFrame.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

class UtilityViewerFixture : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        frame->OnCloseAllUtilities();
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
        RecordingFrameFixture::TearDown();
    }

    TWaveFile* wave = nullptr;  // the test's own, made the frame's current wave
};
