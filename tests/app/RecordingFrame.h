#pragma once
// A frame under test whose calls into unbuilt parts are recorded: scripted sound ports and a
// fixed device list stand in for the system's, stand-in views note their opening and closing,
// and the stand-ins' calls land in the ports' log, so one list shows the order of all. The data root is the program folder's ("opt/product/"),
// with its configuration folder made.
#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CallTraceLog.h"
#include "app/FixedSoundDeviceList.h"
#include "app/FrameFixture.h"
#include "app/StandInViews.h"
#include "audio/ScriptedSoundPorts.h"
#include "platform/core/MainWindow.h"
#include "support/QtTestApp.h"

class RecordingFrameFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        frame = std::make_unique<CMainFrame>();
        InstallNotingViews(*frame);
        std::filesystem::create_directories(ConfigFolder());
    }
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }

    // The frame's main window, made (with its ports and chain) and the log cleared after it.
    void MakeWindow() {
        ASSERT_TRUE(frame->CreateFrameWindow());
        log.Clear();
    }
    std::string ConfigFolder() const { return Root() + "opt/product/config"; }
    std::string ConfigFile(const std::string& name) const { return ConfigFolder() + "/" + name; }

    FixedSoundDeviceList devices;
    scripted::ScriptedSoundPortFactory ports;
    CallTraceLog log{&ports.script.log.calls};
    std::unique_ptr<CMainFrame> frame;
};
