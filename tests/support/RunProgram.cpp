/*
 * Runs programs without additions to their environment, and gets frame counts from sox and Python
 * by having them print a number into a scratch file.
 */
#include "support/RunProgram.h"

#include <fstream>

#include "support/ChildProcess.h"

namespace testing_support {

int RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput,
               const std::string& standardError) {
    return RunProgramWithEnvironment(arguments, {}, standardOutput, standardError);
}

namespace {

long long NumberAnswer(const std::vector<std::string>& arguments, const std::string& scratch) {
    if (RunProgram(arguments, scratch) != 0) return -1;
    std::ifstream answer(scratch);
    long long number = -1;
    answer >> number;
    // A failed extraction stores 0 in number, so the stream is tested instead; 0 stays a real
    // answer.
    return answer ? number : -1;
}

}  // namespace

long long SoxFrameCount(const std::string& wave, const std::string& scratch) {
    return NumberAnswer({QUORVEX_SOX, "--i", "-s", wave}, scratch);
}

long long PythonWaveFramesRead(const std::string& wave, const std::string& scratch) {
    // Counts the bytes actually read: 4000 bytes of 16-bit stereo give 4000 // (2 * 2) = 1000
    // frames.
    static const char* const kRead =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "print(len(w.readframes(w.getnframes())) // (w.getsampwidth() * w.getnchannels()))\n";
    return NumberAnswer({QUORVEX_PYTHON3, "-c", kRead, wave}, scratch);
}

}  // namespace testing_support
