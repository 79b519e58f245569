/*
 * Opens PCM streams by name through ALSA, using device definitions made for the tests. One test
 * follows a failed open, checking the reported step, error and text and that ALSA's own messages
 * reach stderr only with debug output on. The other opens a defined device in several sample
 * sizes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "platform/audio/PcmStream.h"
#include "support/TestAlsaDevices.h"

namespace {

// What opening an unknown device says on stderr, with the debug output on or off.
std::string StderrOfUnknownDevice(bool debug, platform::PcmOpenFailure* failure) {
    if (debug) setenv("QUORVEX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        platform::OpenPcmStream("no_such_device", platform::PcmDirection::Capture, platform::PcmFormat{}, 0, failure),
        nullptr);
    // Cleared after each run, so a run with debug off is not affected by an earlier one with it
    // on.
    unsetenv("QUORVEX_DEBUG");
    return testing::internal::GetCapturedStderr();
}

TEST(AlsaPcmStream, AnUnknownDeviceFailsToOpenAndAlsaSaysWhyOnTheDebugOutputOnly) {
    testing_support::UseTestAlsaDevices();
    platform::PcmOpenFailure failure;
    EXPECT_EQ(StderrOfUnknownDevice(false, &failure), "");
    EXPECT_EQ(failure.step, platform::PcmOpenStep::Open);
    // Errors keep ALSA's form, a negated errno value.
    EXPECT_EQ(failure.error, -ENOENT);
    EXPECT_NE(failure.text.find("no_such_device"), std::string::npos);
    const std::string debug = StderrOfUnknownDevice(true, &failure);
    EXPECT_NE(debug.find("ALSA lib"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Unknown PCM no_such_device"), std::string::npos) << debug;
}

TEST(AlsaPcmStream, OpensADefinedDeviceWithTheBufferAskedFor) {
    testing_support::UseTestAlsaDevices();
    for (int bytes : {1, 2, 3, 4}) {
        SCOPED_TRACE(bytes);
        platform::PcmOpenFailure failure;
        auto stream = platform::OpenPcmStream("virt_in", platform::PcmDirection::Capture,
                                              platform::PcmFormat{48000, 2, bytes}, 4 * 8192, &failure);
        ASSERT_NE(stream, nullptr) << failure.text;
        // The size is counted in frames: the same 32768 comes back whether a sample takes one byte
        // or four.
        EXPECT_EQ(stream->BufferFrames(), 4u * 8192);
    }
    platform::PcmOpenFailure failure;
    EXPECT_EQ(platform::OpenPcmStream("virt_in", platform::PcmDirection::Capture, platform::PcmFormat{48000, 2, 5}, 0,
                                      &failure),
              nullptr);
    // The device itself opens, as the loop above shows, so five bytes per sample fails at the
    // later format step.
    EXPECT_EQ(failure.step, platform::PcmOpenStep::Format);
}

}  // namespace
