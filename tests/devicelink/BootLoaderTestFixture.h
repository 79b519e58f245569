#pragma once
// A link to the simulated module with a simulated boot loader on SPI selector 2, the channel in
// its starting settings, an empty file table and a fixed local time for file dates.
#include <string>
#include <vector>

#include "LinkTestFixture.h"
#include "devicelink/BootFileRecord.h"
#include "devicelink/BootFileTable.h"
#include "devicelink/BootSpiChannel.h"
#include "devicelink/sim/SimulatedBootLoader.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;
using devicelink::sim::SimulatedBootLoader;
using devicelink::sim::SpiTransfer;

// The test clock's local time: 29 February 2024, 13:45:07 (variant date 45351.573).
inline platform::LocalTime TestLocalTime() {
    platform::LocalTime t;
    t.year = 2024, t.month = 2, t.day = 29, t.hour = 13, t.minute = 45, t.second = 7, t.milliseconds = 321;
    return t;
}
inline const double kTestLocalDate = 45351.0 + (13 * 3600 + 45 * 60 + 7) / 86400.0;

inline Bytes Ascii(const std::string& text, std::initializer_list<uint8_t> rest = {}) {
    Bytes b(text.begin(), text.end());
    b.insert(b.end(), rest);
    return b;
}

// A slot record in the loader's wire form, built here byte by byte: pairs swapped, "*" for
// empty bytes.
inline std::array<uint8_t, 128> WireRecord(const std::string& name, const std::string& modified,
                                           const std::string& created) {
    Bytes plain(128, '*');
    std::copy(name.begin(), name.end(), plain.begin());
    std::copy(modified.begin(), modified.end(), plain.begin() + 64);
    std::copy(created.begin(), created.end(), plain.begin() + 84);
    std::array<uint8_t, 128> wire;
    for (size_t i = 0; i < 128; i += 2) wire[i] = plain[i + 1], wire[i + 1] = plain[i];
    return wire;
}

// Resets what the library keeps of the boot loader between tests.
inline void ResetBootLoaderState() {
    devicelink::BootSpiChannel::Instance().Configure(2, 2);
    devicelink::BootSpiChannel::Instance().SetReadPrefix(true);
    devicelink::TheBootLoaderState() = {};
    devicelink::SetFileDateClock(nullptr);
}

class BootLoaderTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ResetBootLoaderState();
        devicelink::SetFileDateClock(&TestLocalTime);
        m_Module->AttachSpiDevice(2, &m_Loader);
        OpenLink();
        m_Loader.ClearTransfers();
    }
    void TearDown() override {
        LinkTest::TearDown();
        ResetBootLoaderState();
    }

    std::vector<SpiTransfer> Transfers() { return m_Loader.Transfers(); }

    // The messages the loader received (transfers that wrote one), in order.
    std::vector<Bytes> Messages() {
        std::vector<Bytes> out;
        for (const auto& t : m_Loader.Transfers())
            if (!t.flag && t.write.size() > 4) out.push_back(t.write);
        return out;
    }
    // The messages with this "BOOT" code.
    std::vector<Bytes> BootMessages(uint8_t code) {
        std::vector<Bytes> out;
        for (const auto& m : Messages())
            if (m[0] == 'B' && m[4] == code) out.push_back(m);
        return out;
    }

    SimulatedBootLoader m_Loader;
};

}  // namespace linktest
