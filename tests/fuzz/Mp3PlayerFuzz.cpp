// Fuzz target for the MP3 library's exported interface: the input bytes are written to a file,
// opened by a player, played into a WAV file (from a start time and with a seek that the last
// input byte chooses) and closed again. A run that does not end within a few seconds is stopped;
// the fuzzer's own timeout catches a player that cannot be stopped.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzzing::Folder() + "/input.mp3";
    const std::string output = fuzzing::Folder() + "/output.wav";
    if (!fuzzing::WriteInput(input, data, size)) return 0;
    const uint8_t control = size > 0 ? data[size - 1] : 0;

    if (!MP3Init(0)) return 0;
    if (MP3Open(0, input.c_str()) && MP3SetDevice(0, 2, output.c_str())) {
        (void)MP3GetLength(0);
        (void)MP3GetBitrate(0);
        (void)MP3GetFrequency(0);
        bool done = false;
        const int32_t start = (control & 0x0F) * 20;
        if (MP3Play(0, start, 0, &done) == 0) {
            if (control & 0x10) MP3Seek(0, static_cast<uint32_t>(control) * 7);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!std::atomic_ref<bool>(done).load() && MP3GetPlayerMode(0) == 3 &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (void)MP3GetCurrentPos(0);
            MP3Stop(0);
        }
        MP3Close(0);
    }
    MP3DeInit(0);
    return 0;
}
