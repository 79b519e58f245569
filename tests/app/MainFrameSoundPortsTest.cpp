/*
 * Checks how CMainFrame creates, replaces and deletes its sound input and output ports, with a
 * scripted factory that logs the calls and counts the live objects. The device choice and format
 * go into the frame's records before CreateSoundPorts, because the ports are made from the values
 * held at that moment. Once the frame is gone, the live counts must be back at zero.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/FrameFixture.h"
#include "audio/ScriptedSoundPorts.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "support/FrameRecordsAccess.h"

namespace {

using SoundPortsTest = FrameFixture;

TEST_F(SoundPortsTest, FrameMakesItsPortsForTheDeviceChoiceAndDeletesThemWithItself) {
    // Declared before the frame, so that even after a failed ASSERT the frame is destroyed first
    // and the factory after it.
    scripted::ScriptedSoundPortFactory factory;
    auto frame = std::make_unique<CMainFrame>();
    RecordsOf(*frame).m_Device.InputDeviceIndex = 3;
    RecordsOf(*frame).m_Device.OutputDeviceIndex = 5;
    RecordsOf(*frame).m_FftSettings.Format.Set(96000, 2, 3, false);
    frame->CreateSoundPorts();
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output()->GetDeviceIndex(), 5);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input()->GetPortType(), kWaveAudioPort);
    // The whole log is compared, so a stray call fails too. Set takes rate, channels, bytes; the
    // port gets channels, rate, bytes: (96000, 2, 3) arrives as "2 96000 3".
    EXPECT_EQ(factory.script.log.calls, (std::vector<std::string>{"in3.SetFormat 2 96000 3"}));

    // Applying settings makes the input port anew, with the format of the moment.
    RecordsOf(*frame).m_Device.InputDeviceIndex = 4;
    RecordsOf(*frame).m_FftSettings.Format.Set(44100, 1, 2, false);
    factory.script.log.calls.clear();
    frame->RecreateInputPort();
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input()->GetDeviceIndex(), 4);
    // The order matters: the old port is closed and destroyed before the new one gets its format.
    EXPECT_EQ(factory.script.log.calls,
              (std::vector<std::string>{"in3.Close", "in3.Destroyed", "in4.SetFormat 1 44100 2"}));
    EXPECT_EQ(factory.script.liveObjects, 2);

    // A second creation replaces both instead of losing them.
    frame->CreateSoundPorts();
    EXPECT_EQ(factory.script.liveObjects, 2);
    frame.reset();
    EXPECT_EQ(factory.script.liveObjects, 0);
}

TEST_F(SoundPortsTest, CallbackDriverPortsOfTheFrameShareOneDriverPort) {
    scripted::ScriptedSoundPortFactory factory;
    factory.script.entries = {scripted::Entry("system", 2, 2)};
    auto frame = std::make_unique<CMainFrame>();
    RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
    frame->CreateSoundPorts();
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input()->GetAsioPort(),
              RecordsOf(*frame).m_SoundPorts.Output()->GetAsioPort());
    // One reference for each of the two ports.
    EXPECT_EQ(GetAsioPortRefCount(), 2);
    frame->RecreateInputPort();
    EXPECT_EQ(factory.script.drivers, 1);  // the output port kept the driver port alive
    frame.reset();
    EXPECT_EQ(GetAsioPortRefCount(), 0);
    EXPECT_EQ(factory.script.liveDrivers, 0);
}

}  // namespace
