#pragma once
// What programs that no one here wrote read from our files: Python's wave module (with numpy
// and scipy for reference computations) and sox. Each is run with an argument vector; answers
// travel through files in a scratch folder. Header only.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace testing_support {

// The system's python3 running `script` with `arguments`; its exit status.
inline int RunPython(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {QUORVEX_PYTHON3, "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv);
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A wave file as Python's wave module reads it; frames −1 when it could not read it.
struct PythonWave {
    int channels = 0;
    int rate = 0;
    int width = 0;  // bytes per sample
    long long frames = -1;
    std::vector<uint8_t> data;  // the frames' bytes
};

inline PythonWave ReadWaveWithPython(const std::string& path, const std::string& scratchFolder) {
    static const char* kScript =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"
        "open(sys.argv[3], 'w').write('%d %d %d %d' % (w.getnchannels(), w.getframerate(), w.getsampwidth(), "
        "w.getnframes()))\n";
    const std::string raw = scratchFolder + "/python-wave.raw", info = scratchFolder + "/python-wave.txt";
    PythonWave wave;
    if (RunPython(kScript, {path, raw, info}) != 0) return wave;
    std::ifstream in(info);
    in >> wave.channels >> wave.rate >> wave.width >> wave.frames;
    if (!in) wave.frames = -1;
    wave.data = ReadFileBytes(raw);
    return wave;
}

// "sox --i <option> <path>", e.g. "-r" for the rate, "-c" the channels, "-b" the bits, "-s" the
// frames, "-e" the encoding; "" when sox gave no answer.
inline std::string SoxInfo(const std::string& path, const std::string& option, const std::string& scratchFolder) {
    const std::string answer = scratchFolder + "/sox-info.txt";
    if (RunProgram({QUORVEX_SOX, "--i", option, path}, answer) != 0) return "";
    std::ifstream in(answer);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace testing_support
