#pragma once
// The callback-driver port on a scripted server, reached through the sound ports: a factory
// that makes TASIOSoundPort on a ScriptedCallbackHost, and helpers that open, prepare and read
// ports the way the acquisition and the generator do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/ScriptedCallbackHost.h"
#include "audio/SoundPortFactory.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "wavedata/TWaveData.h"

namespace callback_test {

// Installs itself for its lifetime; the shared port goes with it.
class HostPortFactory : public SoundPortFactory {
public:
    explicit HostPortFactory(platform::CallbackDriverHost& host) : m_Host(host) {
        m_Previous = SetSoundPortFactory(this);
    }
    ~HostPortFactory() override {
        DeleteSharedCallbackDriver();
        SetSoundPortFactory(m_Previous);
    }
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t) override { return nullptr; }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t) override { return nullptr; }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override {
        return std::make_unique<TASIOSoundPort>(m_Host);
    }

private:
    platform::CallbackDriverHost& m_Host;
    SoundPortFactory* m_Previous = nullptr;
};

inline TASIOSoundPort& Port(const TSoundPort& port) { return *static_cast<TASIOSoundPort*>(port.GetAsioPort()); }

// An input port of entry `entry`, opened in `format` and prepared for `block`-frame blocks.
inline std::unique_ptr<TSoundInput> PreparedInput(const TWaveFormat& format, int entry = 0, int32_t block = 1024,
                                                  TWaveData* target = nullptr) {
    auto in = std::make_unique<TSoundInput>(entry, kAsioPort);
    EXPECT_TRUE(in->Open(format));
    EXPECT_TRUE(in->PrepareBuffers(target, block));
    return in;
}

// The frames captured so far (the ring has not wrapped), as stored numbers.
inline std::vector<float> Captured(const TSoundInput& in, int channel) {
    const int32_t frames = in.GetFilledCount() - 1;  // a read stops short of the write index
    std::vector<float> left(std::max(frames, 0)), right(std::max(frames, 0));
    EXPECT_TRUE(in.Read(0, frames, left.data(), right.data()));
    return channel == 0 ? left : right;
}

// A 16-bit source whose frame f holds `value(f, channel)`.
template <typename Value>
std::unique_ptr<TWaveData> Source(uint32_t frames, unsigned channels, Value value, uint32_t rate = 48000) {
    auto source = std::make_unique<TWaveData>(frames, TWaveFormat(rate, channels, 2));
    for (uint32_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c) source->WriteSample(f, int(c), float(value(f, c)));
    source->SetPosition(0);
    return source;
}

// The DC-blocking filter of the capture path, written out: y = x - x1 + 0.9999 y1 in double,
// from a state of silence, stored truncated toward zero and clipped to the sample's range.
class DcBlock {
public:
    explicit DcBlock(double low = -32768, double high = 32767) : m_Low(low), m_High(high) {}
    double operator()(double x) {
        const double y = x - m_X1 + 0.9999 * m_Y1;
        m_X1 = x;
        m_Y1 = y;
        return std::clamp(std::trunc(y), m_Low, m_High);
    }

private:
    double m_Low, m_High;
    double m_X1 = 0.0;
    double m_Y1 = 0.0;
};

}  // namespace callback_test
