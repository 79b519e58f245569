// The callback-driver port on a scripted server whose periods run on a thread of their own:
// the device list, the formats, the capture path (conversion, offsets, decimation, DC filter,
// ring and recording), playback, the input monitor, stopping one direction, and what the port
// does when the server changes its period or goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/CallbackPortSupport.h"
#include "audio/SoundPortFactory.h"
#include "audio/SoundPortType.h"
#include "platform/core/RepeatingTimer.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

using callback_test::Captured;
using callback_test::Port;
using callback_test::PreparedInput;

// The arguments are sampling rate, channels and bytes per sample, so this is 16-bit stereo at
// 48000 Hz.
const TWaveFormat kStereo16(48000, 2, 2);
constexpr double kPi = 3.14159265358979323846;

// The fixture holds the scripted server and the factory through which sound inputs and outputs get
// ports on it. Members are destroyed in reverse order and after a test's locals, so the host
// outlives the factory and the inputs and outputs a test makes.
class CallbackPortTest : public ::testing::Test {
protected:
    // Call this just while a client is open: the host returns null once the port has closed it,
    // and the reference would then be taken from a null pointer.
    scripted::ScriptedDriverClient& Client() { return *host.Client(); }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    scripted::ScriptedCallbackHost host;
    callback_test::HostPortFactory factory{host};
};

// ---- the device list

TEST_F(CallbackPortTest, ListsTheServerWithAnEntryPerFurtherChannelPair) {
    // The channel counts are the server's totals, not those of the pair; first is the zero-based
    // channel the pair begins at.
    struct Expected {
        const char* name;
        int inputs, outputs, first;
    };
    struct Case {
        const char* what;
        int captures, playbacks;
        std::vector<std::string> cards;
        std::vector<Expected> entries;
    };
    // A direction that ends before the pair's first channel counts as 0. With 8 captures and 2
    // playbacks, the entry starting at channel 2 still shows all 8 inputs but no outputs; with 1
    // capture and 6 playbacks it is the other way round.
    const Case cases[] = {
        {"two of each", 2, 2, {}, {{"JACK server default", 2, 2, 0}}},
        {"eight captures, two playbacks",
         8,
         2,
         {},
         {{"JACK server default (1/2)", 8, 2, 0},
          {"JACK server default (3/4)", 8, 0, 2},
          {"JACK server default (5/6)", 8, 0, 4},
          {"JACK server default (7/8)", 8, 0, 6}}},
        {"pairs of outputs only",
         1,
         6,
         {},
         {{"JACK server default (1/2)", 1, 6, 0},
          {"JACK server default (3/4)", 0, 6, 2},
          {"JACK server default (5/6)", 0, 6, 4}}},
        {"the module's card", 2, 2, {"HDA Intel PCH", "XMOS USB Audio 2.0"}, {{"Tormelin-200", 2, 2, 0}}},
        {"another card", 2, 2, {"USB Audio CODEC"}, {{"JACK server default", 2, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.server.captures = c.captures;
        host.server.playbacks = c.playbacks;
        host.server.cardNames = c.cards;
        // The server has to be scripted before the port is made, because the entries read below
        // come from the server as it was then.
        TASIOSoundPort port(host);
        ASSERT_EQ(port.GetEntryCount(), int(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            SCOPED_TRACE(i);
            const AsioDeviceEntry& e = *port.GetEntry(int(i));
            EXPECT_TRUE(e.isValid);
            EXPECT_STREQ(e.asioDriverName, "default");
            EXPECT_STREQ(e.deviceName, c.entries[i].name);
            EXPECT_EQ(e.numInputChannels, c.entries[i].inputs);
            EXPECT_EQ(e.numOutputChannels, c.entries[i].outputs);
            EXPECT_EQ(e.firstChannel, c.entries[i].first);
            EXPECT_EQ(e.isDaq, std::string(c.entries[i].name) == "Tormelin-200");
            EXPECT_EQ(e.preferredBufferSize, 256);
            EXPECT_EQ(e.channelInfos, port.GetEntry(0)->channelInfos);
        }
        // An index just past the list still yields an entry, marked invalid; 256 and negative
        // indexes yield null. A caller therefore has to check both the pointer and isValid.
        EXPECT_FALSE(port.GetEntry(int(c.entries.size()))->isValid);
        EXPECT_EQ(port.GetEntry(256), nullptr);
        EXPECT_EQ(port.GetEntry(-1), nullptr);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CallbackPortTest, ListsTheRatesItCanRunAtTheServersRate) {
    struct Case {
        uint32_t serverRate;
        std::vector<double> rates;
    };
    // A rate is listed if a whole factor leads from it to the server's rate: 48000 is 6 x 8000, 4
    // x 12000, 3 x 16000 and 2 x 24000, and 44100 is 4 x 11025. At 96000 Hz nothing lower is
    // listed, not even 48000, since formats from 48000 Hz up are not decimated.
    const Case cases[] = {
        {48000, {8000, 12000, 16000, 24000, 48000}},
        {44100, {11025, 22050, 44100}},
        {96000, {96000}},
        {50000, {44100, 48000, 88200, 96000, 192000}},  // none of the probed rates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverRate);
        host.server.rate = c.serverRate;
        TASIOSoundPort port(host);
        const AsioDeviceEntry& e = *port.GetEntry(0);
        // The entry keeps its rates in an array with a separate count, so just the counted part is
        // compared.
        EXPECT_EQ(std::vector<double>(e.supportedFrequencies, e.supportedFrequencies + e.numSupportedFrequencies),
                  c.rates);
        // Until a format is set the port takes the server's rate and its width of 3 bytes.
        EXPECT_EQ(port.GetFormat().SamplingRate, c.serverRate);
        // The width does not depend on the rate, and the rate need not be in the list: at 50000 Hz
        // the port's format has 50000 although no such rate is listed.
        EXPECT_EQ(port.GetFormat().BytesPerSample, 3);
        // The lowest and highest formats match the two ends of the list, which relies on the rates
        // being in ascending order.
        EXPECT_EQ(port.GetLowestRateFormat().SamplingRate, uint32_t(c.rates.front()));
        EXPECT_EQ(port.GetHighestRateFormat().SamplingRate, uint32_t(c.rates.back()));
    }
}

TEST_F(CallbackPortTest, AServerThatDoesNotRunIsNotListedAndNobodyIsTold) {
    host.server.running = false;
    // The input can be made without a server. Its port then has an empty list, and Open fails
    // before a client is asked for, so the host counts no opens and no message box appears.
    TSoundInput in(0, kAsioPort);
    EXPECT_EQ(Port(in).GetEntryCount(), 0);
    EXPECT_FALSE(in.Open(kStereo16));
    EXPECT_EQ(host.opens, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(TASIOSoundPort::GetDeviceName(0), "");

    // Listed again when asked while no driver is loaded.
    host.server.running = true;
    // No Open comes in between, so it is this listing that finds the server now running.
    Port(in).EnumerateDevices(nullptr);
    EXPECT_EQ(TASIOSoundPort::GetDeviceName(0), "JACK server default");
}

// A server started after the program: Run and the device list ask for the servers as they are
// then, not as they were when the list was first made.
TEST_F(CallbackPortTest, AServerStartedLaterIsFoundByRunAndTheDeviceList) {
    host.server.running = false;
    EXPECT_FALSE(AnyInputDevice(kAsioPort));
    // The search leaves the shared driver in place even though it found nothing, so later searches
    // can put the question to it again.
    EXPECT_NE(FindSharedCallbackDriver(), nullptr);
    host.server.running = true;
    EXPECT_TRUE(AnyInputDevice(kAsioPort));
    EXPECT_EQ(TASIOSoundPort::GetDeviceName(0), "JACK server default");
    // The same holds in the other direction: a server that has gone must not be reported from the
    // earlier list.
    host.server.running = false;
    EXPECT_FALSE(AnyInputDevice(kAsioPort));
    DeleteSharedCallbackDriver();  // before the factory that made it
}

TEST_F(CallbackPortTest, DumpsTheEntriesAsText) {
    testing_support::TestTempDir dir;
    host.server.captures = 8;
    host.server.playbacks = 2;
    TASIOSoundPort port(host);
    const std::string log = dir.File("devices.txt");
    port.EnumerateDevices(log.c_str());

    // The expected text is put together by hand. Each entry lists all eight captures, not just its
    // own pair, so this block is used four times.
    std::string channels;
    for (int c = 0; c < 8; ++c)
        channels +=
            "Channel[" + std::to_string(c) + "]\n  isInput 1\n  isActive 0\n  channelGroup 0\n  type 18 (size 3)\n\n";
    const std::string outputs =
        "Channel[0]\n  isInput 0\n  isActive 0\n  channelGroup 0\n  type 18 (size 3)\n\n"
        "Channel[1]\n  isInput 0\n  isActive 0\n  channelGroup 0\n  type 18 (size 3)\n\n";
    // Just the output count, the name and the channel list differ between the entries of one
    // server, so these are the parameters; the input count stays 8 throughout.
    const auto entry = [&](int index, const std::string& name, int outs, const std::string& list) {
        return "\n=== ASIO Device[" + std::to_string(index) +
               "] ===\n"
               "isValid and Connected:    1\n"
               "asioDriverName: |default|\n"
               "deviceName: |" +
               name +
               "|\n"
               "numInputChannels: 8\n"
               "numOutputChannels: " +
               std::to_string(outs) +
               "\n"
               "supported Frequencies (5): 8000.000000 12000.000000 16000.000000 24000.000000 48000.000000 \n"
               "minBufferSize:\t256\n"
               "maxBufferSize:\t256\n"
               "preferredBufferSize: 256\n"
               "outputReady: 0\n" +
               list + "=== End of ASIO Device ===\n\n";
    };
    // The first entry alone has outputs, so its channel list holds the captures followed by the
    // playbacks, while the others end after the captures.
    const std::string expected =
        "device index: 0  Device Name: default\n"
        "Loading Driver for device name: default\n" +
        entry(0, "JACK server default (1/2)", 2, channels + outputs) +
        entry(1, "JACK server default (3/4)", 0, channels) + entry(2, "JACK server default (5/6)", 0, channels) +
        entry(3, "JACK server default (7/8)", 0, channels);
    EXPECT_EQ(ReadFile(log), expected);

    const std::string single = dir.File("one.txt");
    std::FILE* file = std::fopen(single.c_str(), "w");
    // The two bad indexes get different messages: 256 lies outside the table, while 4 lies inside
    // it but just past the four entries in use.
    port.DumpDeviceList(256, file);
    port.DumpDeviceList(4, file);
    std::fclose(file);
    EXPECT_EQ(ReadFile(single),
              "ASIO Devices: Invalid Index passed in (256)\n"
              "ASIO Devices: DeviceList[4] is not currently connected\n");

    // A pair entry of outputs alone lists the driver's outputs.
    host.server.captures = 1;
    host.server.playbacks = 4;
    TASIOSoundPort outputsOnly(host);
    const std::string pair = dir.File("pair.txt");
    file = std::fopen(pair.c_str(), "w");
    outputsOnly.DumpDeviceList(1, file);
    std::fclose(file);
    const std::string text = ReadFile(pair);
    // With 1 capture and 4 playbacks the second entry starts at channel 2, where there is no
    // input. It shows 0 inputs and the total of 4 outputs.
    EXPECT_NE(text.find("deviceName: |JACK server default (3/4)|\nnumInputChannels: 0\nnumOutputChannels: 4\n"),
              std::string::npos);
    EXPECT_EQ(text.find("isInput 1"), std::string::npos);
    // Channel 3 is the last of the four outputs; finding it shows that the list runs to the end of
    // the driver's channels.
    EXPECT_NE(text.find("Channel[3]\n  isInput 0"), std::string::npos);
}

// ---- formats

TEST_F(CallbackPortTest, FormatsDecimateBelow48000HzAndTheModuleTakesItsOwnRates) {
    // The flag daq puts the module's card behind the server, which changes the rules for supported
    // formats; factor is expected whether or not the format is supported.
    struct Case {
        uint32_t rate;
        unsigned bytes;
        bool daq;
        bool supported;
        int factor;
    };
    // The factor follows from the format's rate alone: 8000 Hz gives 48000 / 8000 = 6, and 11025
    // Hz gives 44100 / 11025 = 4, although a server at 48000 Hz cannot serve it. The module
    // accepts 192000 Hz at 2 bytes, but refuses 44100 Hz and a width of 4 bytes.
    const Case cases[] = {
        {8000, 2, false, true, 6},  {16000, 3, false, true, 3},  {44100, 2, false, false, 1},
        {48000, 2, false, true, 1}, {11025, 2, false, false, 4}, {48000, 3, true, true, 1},
        {44100, 3, true, false, 1}, {48000, 4, true, false, 1},  {4000, 2, true, true, 12},
        {192000, 2, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bytes) + " bytes" + (c.daq ? ", module" : ""));
        host.server.cardNames = c.daq ? std::vector<std::string>{"XMOS USB Audio 2.0"} : std::vector<std::string>{};
        TSoundInput in(0, kAsioPort);
        EXPECT_EQ(in.Open(TWaveFormat(c.rate, 2, c.bytes)), true);  // the port opens; the format is checked apart
        EXPECT_EQ(in.CheckFormat(TWaveFormat(c.rate, 2, c.bytes)), c.supported);
        EXPECT_EQ(Port(in).GetDecimationFactor(), c.factor);
        // Without decimation the port still reports a filter length, the fixed value 99, so this
        // number does not tell whether a filter is in use.
        EXPECT_EQ(Port(in).GetDecimationFilterLength(), c.factor > 1 ? GetDecimationFilterLength(c.factor) : 99u);
    }
}

TEST_F(CallbackPortTest, StartChecksTheServersRateAgainstTheFormat) {
    // The format has a factor of 1, so it would need a server at exactly 44100 Hz. Opening and
    // preparing succeed all the same; it is Start that refuses.
    auto in = PreparedInput(TWaveFormat(44100, 2, 2));  // the server runs at 48000 Hz
    EXPECT_FALSE(in->Start());
    EXPECT_FALSE(in->GetAsioPort()->IsInputStarted());
    EXPECT_TRUE(Client().IsActive());                // from its open on, so that its ports can be connected
    ASSERT_TRUE(in->Open(TWaveFormat(8000, 2, 2)));  // 6 x 8000 Hz
    // Buffers are prepared again after the second Open, because the format has changed since the
    // first preparation.
    ASSERT_TRUE(in->PrepareBuffers(nullptr, 1024));
    EXPECT_TRUE(in->Start());
    EXPECT_TRUE(Client().IsActive());
}

// ---- capture

TEST_F(CallbackPortTest, ConvertsFloatsToTheFormatsSamplesWithRoundingAndClipping) {
    struct Case {
        float value;
        unsigned bytes;
        float stored;
    };
    // At 2 bytes the scale is 32768: 0.25 gives 8192, while 1.0 would give 32768 and is clipped to
    // 32767. 0.6 / 32768 rounds to 1 and 0.4 / 32768 to 0. At 3 bytes the scale is 8388608.
    // One-byte samples are unsigned around 127, so 0.25 becomes 0.25 * 128 + 127 = 159, and -2.0
    // ends at the lowest value, 0.
    const Case cases[] = {
        {0.25f, 2, 8192},         {-0.25f, 2, -8192},   {1.0f, 2, 32767},     {-1.0f, 2, -32768},
        {1.5f, 2, 32767},         {-7.0f, 2, -32768},   {0.4f / 32768, 2, 0}, {0.6f / 32768, 2, 1},
        {-0.6f / 32768, 2, -1},   {0.25f, 3, 2097152},  {-1.5f, 3, -8388608}, {1.0f, 3, 8388607},
        {0.5f, 4, 1073741824.0f}, {0.25f, 1, 32 + 127}, {-2.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.bytes) + " bytes");
        // A fresh port's filter passes its first frame unchanged.
        host.server.signal = [&](int port, uint64_t) { return port == 0 ? c.value : -c.value; };
        // The input is made anew for each case, so the filter starts fresh and frame 0 shows the
        // conversion alone.
        auto in = PreparedInput(TWaveFormat(48000, 2, c.bytes));
        ASSERT_TRUE(in->Start());
        Client().RunPeriods(1);
        float left = 0, right = 0;
        ASSERT_TRUE(in->Read(0, 1, &left, &right));
        // The right port carries the opposite value, so swapped channels would show: 0.25 at 2
        // bytes would read as -8192 instead of 8192.
        EXPECT_EQ(left, c.stored);
    }
}

TEST_F(CallbackPortTest, TheModulesOffsetsAreSubtractedAtTheFormatsWidth) {
    host.server.cardNames = {"XMOS USB Audio 2.0"};
    host.server.signal = [](int, uint64_t) { return 0.25f; };
    // A signal of 0.25 is 2097152 at 3 bytes and 8192 at 2. Dropping the low byte turns -512 into
    // -2 and 1024 into 4, so 16-bit samples become 8192 + 2 and 8192 - 4. The reduction rounds
    // downwards: -1 stays -1, while 255 becomes 0.
    struct Case {
        unsigned bytes;
        int32_t left, right;
        float storedLeft, storedRight;
    };
    // The offsets are 24-bit numbers; at 16 bits they lose their low byte, keeping their sign.
    const Case cases[] = {
        {3, -512, 1024, 2097152 + 512, 2097152 - 1024},
        {2, -512, 1024, 8192 + 2, 8192 - 4},
        {2, -1, 255, 8192 + 1, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto in = PreparedInput(TWaveFormat(48000, 2, c.bytes));
        // The offsets take effect just for the module, which is recognised by the name of its
        // card; without this check a wrong name would look like a wrong offset.
        ASSERT_TRUE(in->IsDaqDevice());
        in->SetInputOffsets(c.left, c.right);
        ASSERT_TRUE(in->Start());
        Client().RunPeriods(1);
        float left = 0, right = 0;
        ASSERT_TRUE(in->Read(0, 1, &left, &right));
        EXPECT_EQ(left, c.storedLeft);
        EXPECT_EQ(right, c.storedRight);
    }
    // Other servers' samples keep their value.
    host.server.cardNames.clear();
    // The offsets are the same as in the second case above, which would give 8192 + 2 here if they
    // were applied.
    auto in = PreparedInput(TWaveFormat(48000, 2, 2));
    in->SetInputOffsets(-512, 1024);
    ASSERT_TRUE(in->Start());
    Client().RunPeriods(1);
    float left = 0;
    // A null pointer is passed for the channel that is not wanted.
    ASSERT_TRUE(in->Read(0, 1, &left, nullptr));
    EXPECT_EQ(left, 8192);
}

TEST_F(CallbackPortTest, CapturedFramesPassTheDcFilterIntoTheRingInOrder) {
    // A signal with a large offset, so the filter's work shows.
    const auto value = [](int port, uint64_t frame) {
        // The port number shifts the phase, so the two channels differ and cannot be mistaken for
        // each other. The peak is 0.8, so no sample is clipped.
        return float(0.3 + 0.5 * std::sin(2 * kPi * 440.0 * double(frame) / 48000.0 + port));
    };
    host.server.signal = value;
    auto in = PreparedInput(kStereo16);
    ASSERT_TRUE(in->Start());
    Client().RunPeriods(100);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        const std::vector<float> got = Captured(*in, channel);
        // Captured returns one frame fewer than were delivered, 25599 of 25600.
        ASSERT_EQ(got.size(), 100u * 256 - 1);
        // The filter carries state from frame to frame. The reference therefore needs an instance
        // for each channel and has to be run from frame 0 without skipping any.
        callback_test::DcBlock filter;
        for (size_t f = 0; f < got.size(); ++f) {
            // The port filters the sample after its conversion to the format, so the reference is
            // given the rounded 16-bit number, not the original float. The comparison is exact; a
            // frame lost, doubled or out of order would fail from that point on.
            const double x = std::round(double(value(channel, f)) * 32768.0);
            ASSERT_EQ(got[f], filter(x)) << "frame " << f;
        }
    }
    EXPECT_EQ(Port(*in).GetFramesDelivered(), 100u * 256);
    EXPECT_GT(LastCaptureTime.load(), 0u);
}

TEST_F(CallbackPortTest, ADecimatedSineKeepsItsPhaseAcrossPeriodsThatAreNoMultipleOfTheFactor) {
    // 250 leaves a remainder of 4 when divided by 6, so the periods start at different places in
    // the decimator's cycle: after one period 4 frames are over, after two 2, after three none.
    host.server.period = 250;  // not a multiple of 6
    host.server.signal = [](int, uint64_t frame) {
        return float(0.5 * std::sin(2 * kPi * 1000.0 * double(frame) / 48000.0));
    };
    auto in = PreparedInput(TWaveFormat(8000, 2, 3));
    ASSERT_TRUE(in->Start());
    Client().RunPeriods(240);  // 60000 frames at 48000 Hz
    const std::vector<float> got = Captured(*in, 0);
    ASSERT_EQ(Port(*in).GetFramesDelivered(), 60000u / 6);

    // Least-squares fit of a 1 kHz sine with offset over everything after the filter's start.
    const size_t from = 200;
    // These are the normal equations of the fit: s sums the products of the basis functions with
    // each other, r their products with the captured samples. The constant third basis function
    // takes up any offset.
    double s[3][3] = {}, r[3] = {};
    for (size_t n = from; n < got.size(); ++n) {
        const double phase = 2 * kPi * 1000.0 * double(n) / 8000.0;
        const double basis[3] = {std::sin(phase), std::cos(phase), 1.0};
        for (int i = 0; i < 3; ++i) {
            // Sine and cosine are fitted together because the filter's delay makes the phase
            // unknown; fitting both keeps the problem linear.
            r[i] += basis[i] * got[n];
            for (int j = 0; j < 3; ++j) s[i][j] += basis[i] * basis[j];
        }
    }
    // Solve the 3 x 3 normal equations (Cramer's rule).
    const auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double coefficients[3];
    for (int k = 0; k < 3; ++k) {
        // For coefficient k, column k of the matrix is replaced by the right-hand side, and the
        // determinant is divided by that of the unchanged matrix.
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = j == k ? r[i] : s[i][j];
        coefficients[k] = det(m) / det(s);
    }
    // The largest error is kept rather than a mean, so that a disturbance of a few frames is not
    // averaged away among thousands of good ones.
    double residual = 0;
    for (size_t n = from; n < got.size(); ++n) {
        const double phase = 2 * kPi * 1000.0 * double(n) / 8000.0;
        const double fit = coefficients[0] * std::sin(phase) + coefficients[1] * std::cos(phase) + coefficients[2];
        residual = std::max(residual, std::abs(got[n] - fit));
    }
    const double amplitude = std::hypot(coefficients[0], coefficients[1]);
    // Samples are 3 bytes wide, so dividing by 8388608 brings the amplitude back to the input's
    // scale. The gain at 1 kHz may be off by 1 percent.
    EXPECT_NEAR(amplitude / 8388608.0, 0.5, 0.005);
    // A frame lost at any period would leave an error of a sizeable part of the amplitude.
    EXPECT_LT(residual / amplitude, 1e-3);
}

TEST_F(CallbackPortTest, TheRecordingIsWrittenOnTheGuiThreadAndCompleteWhenStopReturns) {
    testing_support::TestTempDir dir;
    // The signal is a whole number of 16-bit steps, with the right channel one step above the
    // left.
    host.server.signal = [](int port, uint64_t frame) { return float((frame % 20000) + port) / 32768.0f; };
    TWaveFile target(1000000, kStereo16, dir.Path().string());
    auto in = PreparedInput(kStereo16, 0, 1024, &target);
    ASSERT_TRUE(in->Start());
    TASIOSoundPort& port = Port(*in);
    Client().RunPeriods(50);
    EXPECT_EQ(target.GetLength(), 0u);  // the driver's thread never touches the file
    // The periods have so far filled just the FIFO between the driver's thread and this one; this
    // call moves its contents to the file.
    port.ServiceBuffers();
    EXPECT_EQ(target.GetLength(), 50u * 256);
    // The loop below keeps draining until 150 periods have been delivered, counting the 50 from
    // before. That leaves up to 300 of the 400 to come, so Stop is called amid a running capture.
    Client().RunPeriodsAsync(400);  // still running when Stop comes; less than the FIFO holds
    while (port.GetFramesDelivered() < 150u * 256) port.ServiceBuffers();
    // Stop ends the delivery first and then has the rest of the FIFO written. The two counts can
    // be compared afterwards even though the server's periods may go on.
    in->Stop();
    Client().StopPeriods();
    EXPECT_EQ(target.GetLength(), port.GetFramesDelivered());
    EXPECT_EQ(port.GetOverflows(), 0u);
    // Frame for frame what the ring holds.
    const std::vector<float> ring = Captured(*in, 1);
    ASSERT_GE(target.GetLength(), ring.size());
    // The ring is the reference because both it and the file receive the filtered samples. Every
    // seventh frame is enough to reveal a shift and spares reads.
    for (uint32_t f = 0; f < ring.size(); f += 7) ASSERT_EQ(target.ReadSample(f, 1, false), ring[f]) << f;
}

TEST_F(CallbackPortTest, ARecordingTheGuiThreadDoesNotTakeCountsWhatItLost) {
    testing_support::TestTempDir dir;
    TWaveFile target(1000000, kStereo16, dir.Path().string());
    auto in = PreparedInput(kStereo16, 0, 1024, &target);
    ASSERT_TRUE(in->Start());
    // The division drops less than a period, so ten more periods overfill the FIFO by at least
    // nine. ServiceBuffers is not called in between, so nothing makes room.
    const uint64_t periods = 48000 * TASIOSoundPort::kFifoSeconds / 256 + 10;
    Client().RunPeriods(periods);
    in->Stop();
    TASIOSoundPort& port = Port(*in);
    EXPECT_EQ(port.GetFramesDelivered(), periods * 256);
    // The file gets exactly what the FIFO could hold, and the rest is counted as overflow in
    // frames, not periods. The count of delivered frames includes the lost ones.
    EXPECT_EQ(target.GetLength(), 48000u * TASIOSoundPort::kFifoSeconds);
    EXPECT_EQ(port.GetOverflows(), periods * 256 - target.GetLength());
}

// ---- playback

TEST_F(CallbackPortTest, PlaybackFollowsTheLoopStartAndEndRules) {
    testing_support::TestTempDir dir;
    // Frame f holds f in the left channel and -f in the right one.
    const auto numbered = [](uint32_t f, unsigned c) { return c == 0 ? double(f) : -double(f); };
    // The segment runs from start up to but not including end.
    struct Case {
        const char* what;
        bool loop;
        int32_t start, end;
        bool onDisk;
        unsigned channels;
    };
    // In 10240 frames the 1000-frame segment plays ten times and then 240 frames more. The
    // 30-frame one wraps eight times within a single period. From 9900 to 10400 just 100 frames
    // exist, and silence follows them.
    const Case cases[] = {
        {"looped segment", true, 100, 1100, false, 2},
        {"once, then silence", false, 100, 1100, false, 2},
        {"end beyond the source", false, 9900, 10400, false, 2},
        {"a segment shorter than a period, looped", true, 50, 80, false, 2},
        {"from a file on disk, looped", true, 5, 3005, true, 2},
        {"a mono source on both outputs", false, 0, 700, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source in memory is made for the disk case too, where it supplies the frames written
        // to the file.
        std::unique_ptr<TWaveData> source = callback_test::Source(10000, c.channels, numbered);
        std::unique_ptr<TWaveFile> file;
        if (c.onDisk) {
            file = std::make_unique<TWaveFile>(TWaveFormat(48000, 2, 2), false, dir.Path().string());
            // Two channels of 2 bytes make 4 bytes a frame; AppendNext is given the length in
            // bytes, 40000.
            std::vector<uint8_t> frames(size_t(10000) * 4);
            source->ReadBlock(frames.data(), 0, 10000, 2);
            ASSERT_TRUE(file->AppendNext(frames.data(), uint32_t(frames.size())));
            // If the data were held in memory, this case would merely repeat the looped one, so
            // the file mode is asserted first.
            ASSERT_EQ(file->m_Mode, TWaveFile::kFileMode);
        }
        TWaveData* played = file ? static_cast<TWaveData*>(file.get()) : source.get();
        TSoundOutput out(0, kAsioPort);
        ASSERT_TRUE(out.Open(kStereo16));
        ASSERT_TRUE(out.SetSource(played, c.loop, c.start, c.end));
        ASSERT_TRUE(out.Start());
        Client().RunPeriods(40);  // 10240 frames, within what the FIFO holds
        EXPECT_EQ(Port(out).GetUnderruns(), 0u);
        out.Stop();
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const std::vector<float>& got = Client().Played(channel);
            ASSERT_EQ(got.size(), 40u * 256);
            // The expected frame is worked out separately from the port: it counts up from start
            // and, in a loop, goes back before the frame at end is used.
            int64_t frame = c.start;
            for (size_t k = 0; k < got.size(); ++k, ++frame) {
                if (c.loop && frame == c.end) frame = c.start;
                const bool plays = frame < c.end && frame < 10000;
                // A mono source has just channel 0, which both outputs are expected to play.
                const double value = plays ? numbered(uint32_t(frame), c.channels == 1 ? 0 : unsigned(channel)) : 0.0;
                ASSERT_EQ(got[k], float(value / 32768.0)) << "frame " << k;
            }
        }
        // Reading ahead for playback must not move the position that belongs to the source's other
        // users.
        EXPECT_EQ(source->GetPosition(), 0u);  // the port keeps its own frame index
    }
}

// The caller ends a playback by the port's own clock: a server behind the wall clock has not
// played the last frames yet however long ago the playback started.
TEST_F(CallbackPortTest, TheOutputHasPlayedToItsEndOnlyOnceAPeriodTookItsLastFrame) {
    // The periods are run one by one from the test, so the port's clock moves by known steps of
    // 256 frames and no real time is involved.
    auto source = callback_test::Source(10000, 2, [](uint32_t f, unsigned) { return double(f); });
    TSoundOutput out(0, kAsioPort);
    ASSERT_TRUE(out.Open(kStereo16));
    // Frames [100, 1124) fill exactly four periods of 256; [100, 1125) needs a fifth.
    for (const int32_t end : {1124, 1125}) {
        SCOPED_TRACE(end);
        ASSERT_TRUE(out.SetSource(source.get(), false, 100, end));
        ASSERT_TRUE(out.Start());
        EXPECT_FALSE(out.HasPlayedToEnd());
        Client().RunPeriods(3);
        EXPECT_FALSE(out.HasPlayedToEnd()) << "three periods";
        Client().RunPeriods(1);
        // 1024 frames end with the fourth period. With 1125 as the end one frame is left over, and
        // the port must not report the end until a fifth period has taken it.
        EXPECT_EQ(out.HasPlayedToEnd(), end == 1124) << "four periods";
        Client().RunPeriods(1);
        EXPECT_TRUE(out.HasPlayedToEnd()) << "five periods";
        // A source given again starts its count again.
        ASSERT_TRUE(out.SetSource(source.get(), false, 0, 512));
        EXPECT_FALSE(out.HasPlayedToEnd());
        // The new segment of 512 frames fills two periods, although the output has run for five
        // periods already.
        Client().RunPeriods(2);
        EXPECT_TRUE(out.HasPlayedToEnd());
        out.Stop();
    }
    // A loop has no end of its own; a stopped output plays nothing more.
    ASSERT_TRUE(out.SetSource(source.get(), true, 0, 5000));
    ASSERT_TRUE(out.Start());
    // For a loop the answer is true at once, so code that waits for the end does not wait for
    // ever.
    EXPECT_TRUE(out.HasPlayedToEnd());
    ASSERT_TRUE(out.SetSource(source.get(), false, 0, 5000));
    EXPECT_FALSE(out.HasPlayedToEnd());
    // No period has run since the last source was given, so it is Stop, not the playback, that
    // turns the answer to true.
    out.Stop();
    EXPECT_TRUE(out.HasPlayedToEnd());
}

TEST_F(CallbackPortTest, ASourceGivenWhilePlayingReplacesTheOldOneFromItsStart) {
    // A constant in the first source and a ramp in the second make the moment of the change
    // visible to the frame.
    auto first = callback_test::Source(10000, 2, [](uint32_t, unsigned) { return 1000.0; });
    auto second = callback_test::Source(10000, 2, [](uint32_t f, unsigned) { return double(f); });
    TSoundOutput out(0, kAsioPort);
    ASSERT_TRUE(out.Open(kStereo16));
    ASSERT_TRUE(out.SetSource(first.get(), true, 0, -1));
    ASSERT_TRUE(out.Start());
    Client().RunPeriods(4);
    // The port fills its FIFO ahead of the periods, so frames of the old source are still waiting
    // here. They have to be dropped, or the new source would be heard late.
    ASSERT_TRUE(out.SetSource(second.get(), false, 500, 9000));
    Client().RunPeriods(4);
    const std::vector<float>& got = Client().Played(0);
    ASSERT_EQ(got.size(), 8u * 256);
    // The change falls exactly on a period's border: frame 1023 is the last of the old source, and
    // frame 1024 is frame 500 of the new one.
    for (size_t k = 0; k < 4 * 256; ++k) ASSERT_EQ(got[k], 1000.0f / 32768.0f);
    for (size_t k = 0; k < 4 * 256; ++k) ASSERT_EQ(got[4 * 256 + k], float(500 + k) / 32768.0f);
}

TEST_F(CallbackPortTest, TheInputMonitorPlaysTheInputAndLeavesTheSource) {
    // The second port lies 0.01 above the first, which tells the channels apart.
    host.server.signal = [](int port, uint64_t frame) { return float(frame % 1000) / 1000.0f - 0.5f + 0.01f * port; };
    auto source = callback_test::Source(10000, 2, [](uint32_t f, unsigned) { return double(f); });
    TSoundOutput out(0, kAsioPort);
    ASSERT_TRUE(out.Open(kStereo16));
    ASSERT_TRUE(out.SetSource(source.get(), false, 0, -1));
    TASIOSoundPort& port = Port(out);
    // The monitor is switched on before the run starts, while the output already has a source;
    // from then on the input takes the source's place.
    port.SetInputMonitor(true, 1.0f);
    auto in = PreparedInput(kStereo16);  // with the monitor chosen, the output runs too
    ASSERT_TRUE(in->Start());
    EXPECT_TRUE(port.IsOutputStarted());
    Client().RunPeriods(10);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& got = Client().Played(channel);
        ASSERT_EQ(got.size(), 10u * 256);
        // The output equals the raw input float for float, in the same period: the monitored
        // signal passes neither the conversion to 16 bits nor the DC filter.
        for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], host.server.signal(channel, k)) << k;
    }
    // The source did not move: playing it again starts where it was set to start.
    port.SetInputMonitor(false, 1.0f);
    // What the monitor played is cleared, so index 0 below is the first frame after the switch.
    Client().ClearPlayed();
    Client().RunPeriods(1);
    EXPECT_EQ(Client().Played(0)[0], 0.0f);
    // Ten periods went by under the monitor, yet the source begins at frame 0, so the last frame
    // of this period is 255.
    EXPECT_EQ(Client().Played(0)[255], 255.0f / 32768.0f);
    EXPECT_EQ(port.GetUnderruns(), 0u);
}

// ---- running and stopping

TEST_F(CallbackPortTest, StartConnectsTheEntrysPortsFromItsFirstChannel) {
    // More captures than playbacks, and different entries for input and output, keep the two
    // directions' first channels from being confused.
    host.server.captures = 8;
    host.server.playbacks = 4;
    // Each capture port carries its own number.
    host.server.signal = [](int port, uint64_t) { return float(port + 1) / 32768.0f; };
    auto source = callback_test::Source(10000, 2, [](uint32_t, unsigned c) { return 100.0 + c; });
    auto in = PreparedInput(kStereo16, 2);  // (5/6)
    TSoundOutput out(1, kAsioPort);         // (3/4)
    ASSERT_TRUE(out.Open(kStereo16));
    ASSERT_TRUE(out.SetSource(source.get(), true, 0, -1));
    // The output is never started by the test; since it has a source, it begins with the input.
    ASSERT_TRUE(in->Start());
    // Port names count from 1 and channels from 0: entry 2 starts at channel 4, which is
    // capture_5, and entry 1 starts at channel 2, which is playback_3.
    EXPECT_EQ(Client().InputSource(0), "system:capture_5");
    EXPECT_EQ(Client().InputSource(1), "system:capture_6");
    EXPECT_EQ(Client().OutputDestination(0), "system:playback_3");
    EXPECT_EQ(Client().OutputDestination(1), "system:playback_4");
    EXPECT_EQ(Client().Name(), "quorvex");
    Client().RunPeriods(2);
    float left = 0, right = 0;
    ASSERT_TRUE(in->Read(0, 1, &left, &right));
    // Port number 4 carries 5 / 32768, which is 5 at 16 bits, so the value read is the port's
    // name.
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 6);
    // Both directions began in the same period.
    EXPECT_EQ(Client().Played(1)[0], 101.0f / 32768.0f);
}

// Repeating timers on a clock the test moves: each ticks once a whole interval has passed
// since it started, last ticked or was restarted.
class ManualTimers {
public:
    // The factory in place is kept and put back by the destructor, so later tests get their usual
    // timers. This object must be made before a run starts, and outlive the timers it hands out,
    // as they refer to it.
    ManualTimers() {
        m_Previous = platform::SetRepeatingTimerFactory([this](unsigned interval, std::function<void()> tick) {
            return std::unique_ptr<platform::RepeatingTimer>(std::make_unique<Timer>(*this, interval, std::move(tick)));
        });
    }
    ~ManualTimers() { platform::SetRepeatingTimerFactory(std::move(m_Previous)); }
    size_t Count() const { return m_Live.size(); }
    // Time moves in steps of 1 ms, so that timers with different intervals tick in the right order
    // and one that is restarted in a tick counts from there.
    void Advance(unsigned ms) {
        for (unsigned step = 0; step < ms; ++step) {
            // The size is read again on each pass, as a tick can remove timers from the list or
            // add some.
            for (size_t i = 0; i < m_Live.size(); ++i) {
                Timer* timer = m_Live[i];
                if (++timer->elapsed < timer->interval) continue;
                // The count is set back before the tick, because the timer may no longer exist
                // afterwards.
                timer->elapsed = 0;
                timer->tick();  // may destroy the timer
            }
        }
    }

private:
    // A timer enters itself in the owner's list when made and leaves it when destroyed, so Count
    // gives the number of timers alive.
    struct Timer : platform::RepeatingTimer {
        Timer(ManualTimers& set, unsigned intervalMs, std::function<void()> onTick)
            : owner(set), interval(intervalMs), tick(std::move(onTick)) {
            owner.m_Live.push_back(this);
        }
        ~Timer() override { std::erase(owner.m_Live, this); }
        void Restart() override { elapsed = 0; }
        ManualTimers& owner;
        unsigned interval;
        std::function<void()> tick;
        unsigned elapsed = 0;
    };
    std::vector<Timer*> m_Live;
    platform::RepeatingTimerFactory m_Previous;
};

TEST_F(CallbackPortTest, ThePortsTimerServicesOnlyWhenNoOneElseHasForAWholeInterval) {
    // Made before the input, so the port's timer comes from this factory and is destroyed before
    // it.
    ManualTimers timers;
    testing_support::TestTempDir dir;
    TWaveFile target(1000000, kStereo16, dir.Path().string());
    auto in = PreparedInput(kStereo16, 0, 1024, &target);
    ASSERT_TRUE(in->Start());
    ASSERT_EQ(timers.Count(), 1u);
    TASIOSoundPort& port = Port(*in);
    constexpr unsigned kInterval = TASIOSoundPort::kServiceIntervalMs;

    // Left alone, the timer drains the recording once an interval.
    Client().RunPeriods(2);
    // One step short of the interval nothing has been written yet; the next millisecond brings the
    // tick.
    timers.Advance(kInterval - 1);
    EXPECT_EQ(target.GetLength(), 0u);
    timers.Advance(1);
    EXPECT_EQ(target.GetLength(), 2u * 256);

    // An acquisition servicing the port at shorter steps holds the timer off: its tick comes a
    // whole interval after the last service.
    for (int step = 1; step <= 5; ++step) {
        // Each step is 10 ms short of the interval. If servicing did not restart the timer, its
        // count would run on over the steps and it would tick before the explicit call, so the
        // first length would be too large.
        Client().RunPeriods(1);
        timers.Advance(kInterval - 10);
        EXPECT_EQ(target.GetLength(), (1u + step) * 256);
        port.ServiceBuffers();
        EXPECT_EQ(target.GetLength(), (2u + step) * 256);
    }
    // Two periods from the first tick and five from the steps make 7 in the file; this is the
    // eighth, and nobody services it but the timer.
    Client().RunPeriods(1);
    timers.Advance(kInterval - 1);
    EXPECT_EQ(target.GetLength(), 7u * 256);
    timers.Advance(1);
    EXPECT_EQ(target.GetLength(), 8u * 256);

    // Once the run stops, its timer goes.
    in->Stop();
    // A timer left alive would go on calling a port whose run is over.
    EXPECT_EQ(timers.Count(), 0u);
    EXPECT_EQ(target.GetLength(), port.GetFramesDelivered());
}

TEST_F(CallbackPortTest, StoppingTheOutputLeavesCaptureRunning) {
    // The values run from 1 to 100 and are never 0, so a zero in the output can be nothing but
    // silence.
    auto source = callback_test::Source(10000, 2, [](uint32_t f, unsigned) { return double(f % 100 + 1); });
    auto in = PreparedInput(kStereo16);
    TSoundOutput out(0, kAsioPort);
    ASSERT_TRUE(out.Open(kStereo16));
    ASSERT_TRUE(out.SetSource(source.get(), true, 0, -1));
    ASSERT_TRUE(in->Start());
    ASSERT_TRUE(out.Start());  // running already
    TASIOSoundPort& port = Port(out);
    // The number is far more than will run; StopPeriods ends the thread. Until then the test and
    // the periods work at the same time, as with a real server.
    Client().RunPeriodsAsync(1000000);
    while (port.GetFramesDelivered() < 20 * 256) std::this_thread::yield();
    out.Stop();  // while the periods run
    EXPECT_FALSE(port.IsOutputStarted());
    EXPECT_TRUE(in->GetAsioPort()->IsInputStarted());
    source.reset();  // a stopped output's source is the caller's again
    // The source is gone by now, so this call would fail if the port still read ahead from it.
    port.ServiceBuffers();
    // Twenty more periods have to arrive after the output's stop, which shows that capture went
    // on.
    const uint64_t delivered = port.GetFramesDelivered();
    while (port.GetFramesDelivered() < delivered + 20 * 256) std::this_thread::yield();
    // The periods are stopped before the played samples are read, as their thread adds to the same
    // vectors.
    Client().StopPeriods();
    // The ports keep their connections: the output's stay for its next start.
    EXPECT_TRUE(Client().IsActive());
    EXPECT_EQ(Client().OutputDestination(0), "system:playback_1");
    EXPECT_EQ(Client().InputSource(0), "system:capture_1");
    // Once stopped, the output only plays silence: the last periods are all zero.
    const std::vector<float>& played = Client().Played(0);
    ASSERT_GE(played.size(), 20u * 256);
    // At least twenty periods ran after the stop, so the last ten lie well behind it.
    for (size_t k = played.size() - 10 * 256; k < played.size(); ++k) ASSERT_EQ(played[k], 0.0f) << k;

    // The last direction to stop leaves the client in the server's graph with its connections,
    // so that connections made by hand stay for the next run.
    in->Stop();
    EXPECT_TRUE(Client().IsActive());
    EXPECT_EQ(Client().InputSource(0), "system:capture_1");
    EXPECT_FALSE(port.IsStarted());
}

TEST_F(CallbackPortTest, AStoppedRunStartsAgain) {
    host.server.signal = [](int, uint64_t frame) { return float(frame % 30000) / 32768.0f; };
    auto in = PreparedInput(kStereo16);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Preparing again empties the ring, so each run starts its count from 0 and ends at 768
        // instead of adding to the run before.
        ASSERT_TRUE(in->PrepareBuffers(nullptr, 1024));
        ASSERT_TRUE(in->Start());
        Client().RunPeriods(3);
        EXPECT_EQ(in->GetFilledCount(), 3 * 256);
        in->Stop();
        Client().RunPeriods(3);  // nothing reaches the ring of a stopped run
        EXPECT_EQ(in->GetFilledCount(), 3 * 256);
    }
    // All three runs share one client: stopping does not close it, and starting does not open
    // another.
    EXPECT_EQ(host.opens, 1);
}

TEST_F(CallbackPortTest, APeriodWithinTheBuffersIsTakenALongerOneStopsTheRun) {
    struct Case {
        uint32_t period;
        bool keepsRunning;
    };
    // The limit itself is still allowed: 8192 frames fit, and 16384 end the run.
    const Case cases[] = {{128, true},
                          {1024, true},
                          {TASIOSoundPort::kPreparedPeriodFrames, true},
                          {TASIOSoundPort::kPreparedPeriodFrames * 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // The message boxes belong to the fixture and would otherwise carry over from one case to
        // the next.
        boxes.Clear();
        testing_support::TestTempDir dir;
        TWaveFile target(1000000, kStereo16, dir.Path().string());
        auto in = PreparedInput(kStereo16, 0, 1024, &target);
        ASSERT_TRUE(in->Start());
        Client().RunPeriods(2);
        // The period changes in the middle of a run, after 512 frames of the old length.
        Client().ChangePeriod(c.period);
        Client().RunPeriods(2);
        TASIOSoundPort& port = Port(*in);
        // The run's state and messages are looked at after this call, since it is here, on the GUI
        // thread, that the port acts on the change.
        port.ServiceBuffers();
        EXPECT_EQ(port.IsInputStarted(), c.keepsRunning);
        // The entry shows the new period even when the run could not go on with it.
        EXPECT_EQ(port.GetEntry(0)->preferredBufferSize, int32_t(c.period));
        if (c.keepsRunning) {
            // For a period of 128 that is 512 + 256 = 768 frames, for 1024 it is 512 + 2048 =
            // 2560.
            EXPECT_EQ(port.GetFramesDelivered(), 2 * 256 + 2 * c.period);
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            // Nothing of the longer periods is taken, not even the part that would fit.
            EXPECT_EQ(port.GetFramesDelivered(), 2u * 256);
            EXPECT_EQ(target.GetLength(), 2u * 256);  // what came before is kept
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                         "SoundIO - The JACK server \"default\" changed its period to 16384 frames, "
                                         "more than the 8192 frames this program is prepared for. The run was "
                                         "stopped."});
        }
    }
}

TEST_F(CallbackPortTest, AServerThatShutsDownStopsTheRunAndTheNextOpenLoadsAgain) {
    testing_support::TestTempDir dir;
    TWaveFile target(1000000, kStereo16, dir.Path().string());
    auto in = PreparedInput(kStereo16, 0, 1024, &target);
    ASSERT_TRUE(in->Start());
    Client().RunPeriods(3);
    // An xrun is just counted; the run goes on.
    Client().Xrun();
    TASIOSoundPort& port = Port(*in);
    EXPECT_EQ(port.GetXruns(), 1u);
    Client().Shutdown();
    // The driver counts as not loaded from the moment of the shutdown, while stopping the run,
    // writing the file and telling the user wait for ServiceBuffers.
    EXPECT_FALSE(port.IsDriverLoaded());
    port.ServiceBuffers();
    EXPECT_FALSE(port.IsInputStarted());
    EXPECT_EQ(target.GetLength(), 3u * 256);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"SoundIO - The JACK server \"default\" has shut down. The run was stopped."});
    EXPECT_EQ(host.Client(), nullptr);  // closed

    // The server comes back: opening a port loads the driver again instead of trusting the
    // dead client. While it is away, the open fails.
    host.server.running = false;
    TSoundOutput away(0, kAsioPort);
    EXPECT_FALSE(away.Open(kStereo16));
    host.server.running = true;
    TSoundOutput back(0, kAsioPort);
    EXPECT_TRUE(back.Open(kStereo16));
    // The two opens are the first input's and this one's; the attempt while the server was away
    // did not get as far as a client.
    EXPECT_EQ(host.opens, 2);
    // The single box is the one about the shutdown: the failed open added none.
    EXPECT_EQ(boxes.Count(), 1u);
}

}  // namespace
