// The analyzer's module link on the simulated module, bound by ordinal to the static library.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "audio/TDaqDevice.h"
#include "devicelink/LinkTestFixture.h"
#include "devicelink/ModuleCommandCodes.h"
#include "devicelink/client/DaqInputSettings.h"
#include "devicelink/client/LinkedTrevlink.h"

namespace {

using devicelink::sim::ModuleResponse;
using devicelink::sim::ReceivedCommand;

// Packs the three values into the settings word that the tests compare with CachedInputSettings.
// The order is gain, left, right, so Word(16, 1, 0) has gain 16, left 1 and right 0.
uint32_t Word(uint16_t gain, uint8_t left, uint8_t right) {
    return devicelink::PackDaqInputSettings({gain, left, right});
}

// Runs a TDaqDevice against the simulated module through a function table bound anew for each
// test. Every test begins with the module reporting itself started, so a test about booting has to
// clear the digital inputs before it opens the device.
class DaqDeviceTest : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The link keeps the last product record and digital inputs across links: start from a
        // process that has heard nothing yet, as a program does.
        Link().WithReplies([](devicelink::LinkReplies& r) { return r = devicelink::LinkReplies{}, 0; });
        uint16_t missing = 0;
        ASSERT_TRUE(devicelink::BindLinkedTrevlink(m_Table, devicelink::kAnalyzerOrdinals, missing)) << missing;
        m_Module->SetDigitalInput(linktest::kModuleStartedBit);
        m_Module->SetConfigWord(0x1100);
    }

    // The wait callback sleeps on the fixture's clock, so the boot and suspend waits are measured
    // in the same time as Now() and the module's time stamps. It captures the fixture, so the
    // device must not outlive the test.
    std::unique_ptr<TDaqDevice> MakeDevice() {
        return std::make_unique<TDaqDevice>(m_Table, [this](uint32_t ms) { m_Clock.SleepMs(ms); });
    }

    // A device opened on the module; its commands follow at once, while the link's own second
    // INIT may still be unanswered.
    std::unique_ptr<TDaqDevice> OpenDevice() {
        auto daq = MakeDevice();
        daq->Open();
        return daq;
    }

    std::vector<ReceivedCommand> Commands(uint16_t code) { return linktest::CommandsOf(*m_Module, code); }
    size_t Count(uint16_t code) { return Commands(code).size(); }
    // Counts sets and gets together, so a complete settings write adds three: the get that reads
    // the word, the set, and the get that reads it back.
    size_t PinCommands() { return Count(linktest::kCommandSetPin) + Count(linktest::kCommandGetPin); }

    void Answer(uint16_t code, std::function<void(ModuleResponse&)> change) {
        auto* module = m_Module.get();
        m_Module->SetCommandHandler(code, [module, change](const std::vector<uint8_t>& report) {
            ModuleResponse response = module->DefaultResponse(report);
            change(response);
            return response;
        });
    }

    devicelink::TrevlinkFunctions m_Table;
};

TEST_F(DaqDeviceTest, UnchangedSettingsAreWrittenOnce) {
    auto daq = OpenDevice();
    ASSERT_TRUE(daq->IsOpen());
    const DaqInputConfig config{Word(16, 1, 0), 0};
    EXPECT_TRUE(daq->WriteInputConfig(config, 0, 0, 1));
    const size_t afterFirst = PinCommands();
    EXPECT_EQ(3u, afterFirst);  // read, write, read back
    // The same settings and flag match the cache, so the call succeeds without a single pin
    // command.
    EXPECT_TRUE(daq->WriteInputConfig(config, 0, 0, 1));
    EXPECT_EQ(afterFirst, PinCommands());
    EXPECT_EQ(config.Settings, daq->CachedInputSettings());

    // Another power-down flag, or a reopen after the cache was forgotten, writes again.
    EXPECT_TRUE(daq->WriteInputConfig({config.Settings, 1}, 0, 0, 1));
    EXPECT_EQ(afterFirst + 3, PinCommands());
    daq->Reopen();
    // Reopening alone keeps the cache, so the count stays at 3 + 3 = 6. Only after
    // ForgetCachedInputSettings does the same call go to the module again and bring it to 9.
    EXPECT_TRUE(daq->WriteInputConfig({config.Settings, 1}, 0, 0, 1));
    EXPECT_EQ(afterFirst + 3, PinCommands());
    daq->ForgetCachedInputSettings();
    EXPECT_EQ(TDaqDevice::kNoCachedSettings, daq->CachedInputSettings());
    EXPECT_TRUE(daq->WriteInputConfig({config.Settings, 1}, 0, 0, 1));
    EXPECT_EQ(afterFirst + 6, PinCommands());
}

TEST_F(DaqDeviceTest, WritesGainAndPowerIntoTheConfigurationWord) {
    // The starting word has bits 4 to 7 set, and they are still set in the expected 0x15F3. The
    // write therefore merges into the word it has read instead of replacing it.
    m_Module->SetConfigWord(0x00F0);
    auto daq = OpenDevice();
    EXPECT_TRUE(daq->WriteInputConfig({Word(64, 1, 0), 0}, 0, 0, 1));
    EXPECT_EQ(0x15F3, m_Module->ConfigWord());
    auto sets = Commands(linktest::kCommandSetPin);
    ASSERT_EQ(1u, sets.size());
    // The word in the sent report is checked as well as the one the module stored, so the test
    // also covers where the command carries it.
    EXPECT_EQ(0x15F3, devicelink::GetU16(sets[0].report.data() + 15));
}

TEST_F(DaqDeviceTest, DifferingReadBackFailsAndKeepsTheCache) {
    auto daq = OpenDevice();
    ASSERT_TRUE(daq->WriteInputConfig({Word(4, 0, 0), 0}, 0, 0, 1));
    // From now on the module keeps its word: the read-back differs.
    m_Module->SetCommandHandler(linktest::kCommandSetPin, [](const std::vector<uint8_t>&) { return ModuleResponse{}; });
    const size_t before = Count(linktest::kCommandSetPin);
    EXPECT_FALSE(daq->WriteInputConfig({Word(16, 1, 1), 0}, 0, 0, 1));
    // The cache still describes the last write that was confirmed. If it took the failed settings,
    // the repeat below would pass as unchanged and return true without sending anything; instead
    // each attempt sends its own set, hence before + 2.
    EXPECT_EQ(Word(4, 0, 0), daq->CachedInputSettings());
    EXPECT_FALSE(daq->WriteInputConfig({Word(16, 1, 1), 0}, 0, 0, 1));
    EXPECT_EQ(before + 2, Count(linktest::kCommandSetPin));
}

TEST_F(DaqDeviceTest, UninitialisedModuleIsBootedOnceThenReopened) {
    m_Module->SetDigitalInput(0);
    auto daq = MakeDevice();
    daq->Open();
    ASSERT_TRUE(daq->IsOpen());
    auto boots = Commands(linktest::kCommandBootStart);
    ASSERT_EQ(1u, boots.size());
    auto opens = m_Module->OpenAttempts();
    ASSERT_EQ(2u, opens.size());
    // The first open finds the module not started and leads to the boot. The second may come only
    // after the module has had 1500 ms to start.
    EXPECT_GE(opens[1] - boots[0].timeMs, 1500u);
    EXPECT_TRUE(m_Module->Started());

    m_Module->SetDigitalInput(0);  // the module reports itself not started again
    // The device has already booted the module once, so this reopen adds one open attempt, from 2
    // to 3, and sends no further boot although the started bit is clear.
    daq->Reopen();
    EXPECT_TRUE(daq->IsOpen());
    EXPECT_EQ(3u, m_Module->OpenAttempts().size());
    EXPECT_EQ(1u, Count(linktest::kCommandBootStart));
}

TEST_F(DaqDeviceTest, StartedModuleIsOpenedOnceWithoutBoot) {
    auto daq = MakeDevice();
    daq->Open();
    daq->Open();  // nothing while open
    EXPECT_EQ(0u, Count(linktest::kCommandBootStart));
    // One open for the start-up check, one for the reopen after it.
    EXPECT_EQ(2u, m_Module->OpenAttempts().size());
    EXPECT_EQ(1, daq->DeviceCount());
}

TEST_F(DaqDeviceTest, CloseSuspendsOnlyWithPowerDownFlagAndStartedModule) {
    struct Case {
        const char* name;
        uint16_t powerDown;
        bool started;
        bool suspends;
    };
    // Both conditions are needed for a suspend: the flag from the last written configuration and
    // the started bit the module last reported. The second and third rows each remove one of them.
    const Case cases[] = {
        {"flag set, module started", 1, true, true},
        {"flag clear", 0, true, false},
        {"module not started", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one module, and the last row leaves the started bit clear. Setting it
        // here lets each device open without a boot.
        m_Module->SetDigitalInput(linktest::kModuleStartedBit);
        auto daq = OpenDevice();
        ASSERT_TRUE(daq->WriteInputConfig({Word(1, 0, 0), c.powerDown}, 0, 0, 1));
        if (!c.started) {
            m_Module->SetDigitalInput(0);
            Sleep(20);  // a report carries the new digital inputs to the link
        }
        // The module's command list grows over the cases, so each case compares against the counts
        // taken just before its Close.
        const size_t suspendsBefore = Count(linktest::kCommandSuspend);
        const size_t bootsBefore = Count(linktest::kCommandBootAfterSuspend);
        const uint64_t start = Now();
        daq->Close();
        EXPECT_FALSE(Link().IsOpen());
        EXPECT_EQ(c.suspends ? 1u : 0u, Count(linktest::kCommandSuspend) - suspendsBefore);
        EXPECT_EQ(c.suspends ? 1u : 0u, Count(linktest::kCommandBootAfterSuspend) - bootsBefore);
        if (c.suspends) {
            // The wait takes place inside Close, which returns only after the suspend, at least
            // 1500 ms and the boot command that follows it.
            EXPECT_GE(Now() - start, 1500u);
            EXPECT_LT(Commands(linktest::kCommandSuspend).back().timeMs,
                      Commands(linktest::kCommandBootAfterSuspend).back().timeMs);
        }
    }
}

TEST_F(DaqDeviceTest, WithoutAModuleEveryOperationFails) {
    devicelink::sim::SimulatedHidBackend empty;
    platform::HidBackend* previous = platform::SetHidBackend(&empty);
    auto daq = MakeDevice();
    EXPECT_FALSE(daq->WriteInputConfig({Word(4, 0, 0), 0}, 0, 0, 1));
    EXPECT_EQ(0, daq->DeviceCount());
    EXPECT_FALSE(daq->IsOpen());
    // A recognisable value that must still be there after the failed read: the output argument is
    // written only on success.
    uint16_t in = 0xABCD;
    EXPECT_FALSE(daq->SetDigitalOutputs(1));
    EXPECT_FALSE(daq->GetDigitalInputs(in));
    EXPECT_EQ(0xABCD, in);
    daq->Close();
    // The backend pointer is global and would otherwise point to a destroyed local in later tests.
    // The checks above are EXPECTs, so a failing one does not return before this line.
    platform::SetHidBackend(previous);
}

TEST_F(DaqDeviceTest, BusyModuleLeavesTheLinkClosed) {
    int error = 0;
    auto holder = m_Module->Open(error);  // another program holds the module
    ASSERT_TRUE(holder);
    auto daq = MakeDevice();
    daq->Open();
    // A module held elsewhere is still counted; only opening it fails. That separates a busy
    // module from an absent one, where the count is 0.
    EXPECT_EQ(1, daq->DeviceCount());
    EXPECT_FALSE(daq->IsOpen());
    EXPECT_FALSE(daq->WriteInputConfig({Word(4, 0, 0), 0}, 0, 0, 1));
    uint16_t in = 0;
    EXPECT_FALSE(daq->SetDigitalOutputs(1));
    EXPECT_FALSE(daq->GetDigitalInputs(in));
    EXPECT_TRUE(m_Module->Commands().empty());
}

TEST_F(DaqDeviceTest, DigitalLinesUseThreeBits) {
    auto daq = OpenDevice();
    EXPECT_TRUE(daq->SetDigitalOutputs(0x0F));
    Sleep(20);
    EXPECT_EQ(7, m_Module->DigitalOutput());
    // 0x0D is binary 1101. Keeping the low three bits gives 101, so 5 is read below, and the
    // started bit is not passed on to the caller. The output side cuts 0x0F to 7 in the same way.
    m_Module->SetDigitalInput(linktest::kModuleStartedBit | 0x0D);
    Sleep(20);
    uint16_t in = 0;
    EXPECT_TRUE(daq->GetDigitalInputs(in));
    EXPECT_EQ(5, in);
}

TEST_F(DaqDeviceTest, RegisterReadIsOneSpiTransfer) {
    m_Module->SetRegister(42, 0xFFFFF830u);  // -2000
    auto daq = OpenDevice();
    uint32_t value = 0;
    ASSERT_TRUE(daq->ReadDeviceRegister(42, value));
    EXPECT_EQ(0xFFFFF830u, value);
    auto transfers = Commands(linktest::kCommandSpi);
    ASSERT_EQ(1u, transfers.size());
    const uint8_t* r = transfers[0].report.data();
    EXPECT_EQ(0x0101, devicelink::GetU16(r + 13));  // flag off
    EXPECT_EQ(3, devicelink::GetU16(r + 15));
    EXPECT_EQ(25, devicelink::GetU16(r + 17));
    EXPECT_EQ(2, devicelink::GetU16(r + 19));
    EXPECT_EQ(0, devicelink::GetU16(r + 21));
    EXPECT_EQ(4, devicelink::GetU16(r + 23));  // read length
    EXPECT_EQ(2, devicelink::GetU16(r + 25));  // write length
    // The two bytes to be written follow the length fields directly: a 3, then the register
    // number.
    EXPECT_EQ(3, r[27]);
    EXPECT_EQ(42, r[28]);

    // No reply: false and the value untouched.
    m_Module->SetCommandHandler(linktest::kCommandSpi, [](const std::vector<uint8_t>&) { return ModuleResponse{}; });
    value = 77;
    EXPECT_FALSE(daq->ReadDeviceRegister(50, value));
    EXPECT_EQ(77u, value);
    daq->Close();
    // A closed device fails in the same way as a missing reply, again without touching the value.
    EXPECT_FALSE(daq->ReadDeviceRegister(50, value));
    EXPECT_EQ(77u, value);
}

TEST(DaqVoltageRange, GainCodesAndRangesBothWays) {
    // Only the codes 4, 16 and 64 have a range of their own. Others, such as 8 and 0, fall back to
    // the 10 V range of code 1.
    const std::pair<int, float> toRange[] = {{4, 2.5f},  {16, 0.625f}, {64, 0.15625f},
                                             {8, 10.0f}, {1, 10.0f},   {0, 10.0f}};
    for (auto [code, volts] : toRange) EXPECT_EQ(volts, DaqGainCodeToVoltageRange(code)) << code;
    // A range matches a code when it lies within 10 percent of the nominal value, bounds excluded:
    // for 2.5 V that is above 2.25 and below 2.75, so 2.3 gives 4. Anything outside the three
    // bands gives 1, zero and negative ranges included. The bounds are exact in binary, so the
    // comparison at the edge is not blurred by rounding.
    const std::pair<float, int> toCode[] = {
        {0.15625f, 64},
        {0.625f, 16},
        {2.5f, 4},
        {10.0f, 1},
        // Each band's bounds are outside it.
        {0.140625f, 1},
        {0.171875f, 1},
        {0.5625f, 1},
        {0.6875f, 1},
        {2.25f, 1},
        {2.75f, 1},
        {0.15f, 64},
        {0.6f, 16},
        {2.3f, 4},
        {0.0f, 1},
        {-2.5f, 1},
    };
    for (auto [volts, code] : toCode) EXPECT_EQ(code, DaqVoltageRangeToGainCode(volts)) << volts;
}

}  // namespace
