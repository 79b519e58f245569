#pragma once
// A fixture that runs the device link against one simulated module on a simulated clock:
// installs the clock, the backend and a trace recorder, and closes the link at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devicelink/HidPacketLink.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"
#include "devicelink/sim/SimulatedModule.h"
#include "devicelink/sim/VirtualLinkClock.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace linktest {

class TraceRecorder : public devicelink::LinkTraceSink {
public:
    void Trace(const std::string& text) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Lines.push_back(text);
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Lines;
    }
    size_t Count(const std::string& text) {
        auto lines = Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Lines.clear();
    }

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

inline const std::string kModulePath = "/dev/hidraw7#vid_20b1&pid_0101&mi_03#1-2.4";

class LinkTest : public ::testing::Test {
protected:
    explicit LinkTest(devicelink::sim::SimulatedModuleOptions options = {}) : m_Options(options) {}

    void SetUp() override {
        m_PreviousClock = devicelink::SetLinkClock(&m_Clock);
        m_Participant = std::make_unique<devicelink::sim::VirtualLinkClock::Participant>(m_Clock);
        m_Module = std::make_unique<devicelink::sim::SimulatedModule>(m_Clock, kModulePath, m_Options);
        m_Backend.AddModule(*m_Module);
        m_PreviousBackend = platform::SetHidBackend(&m_Backend);
        m_PreviousSink = devicelink::SetLinkTraceSink(&m_Traces);
        devicelink::HidPacketLink::Instance().SetDigitalOutput(0);
    }

    void TearDown() override {
        DestroyHIDUSBPacket();
        devicelink::SetLinkTraceSink(m_PreviousSink);
        platform::SetHidBackend(m_PreviousBackend);
        m_Module.reset();
        m_Participant.reset();
        devicelink::SetLinkClock(m_PreviousClock);
    }

    // Opens the link on the module and waits until the INIT exchange is through.
    void OpenLink() {
        std::u16string path = devicelink::Utf8ToUtf16(kModulePath);
        ASSERT_EQ(1, InitializeHIDUSBPacketPath(path.c_str()));
        ASSERT_TRUE(m_Module->WaitForCommands(2, 1000));
        Sleep(10);
    }

    void Sleep(uint32_t ms) { m_Clock.SleepMs(ms); }

    // Sleeps in steps of `stepMs` until `done()` or `limitMs` ran out; returns done().
    template <typename F>
    bool SleepUntil(F done, uint32_t limitMs, uint32_t stepMs = 10) {
        for (uint32_t waited = 0; !done() && waited < limitMs; waited += stepMs) Sleep(stepMs);
        return done();
    }

    // Lets the link read `report` as the module's next answer and act on it.
    void Exchange(std::vector<uint8_t> report) {
        m_Module->QueueRawReport(std::move(report));
        ASSERT_TRUE(m_Module->WaitForRawReportsTaken(1000));
    }

    devicelink::HidPacketLink& Link() { return devicelink::HidPacketLink::Instance(); }
    uint64_t Now() { return m_Clock.NowMs(); }

    devicelink::sim::SimulatedModuleOptions m_Options;
    devicelink::sim::VirtualLinkClock m_Clock;
    std::unique_ptr<devicelink::sim::VirtualLinkClock::Participant> m_Participant;
    std::unique_ptr<devicelink::sim::SimulatedModule> m_Module;
    devicelink::sim::SimulatedHidBackend m_Backend;
    TraceRecorder m_Traces;
    testing_support::ScriptedMessageBoxPresenter m_Boxes;

private:
    devicelink::LinkClock* m_PreviousClock = nullptr;
    platform::HidBackend* m_PreviousBackend = nullptr;
    devicelink::LinkTraceSink* m_PreviousSink = nullptr;
};

}  // namespace linktest
