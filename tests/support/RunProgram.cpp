#include "support/RunProgram.h"

#include <fstream>

#include "support/ChildProcess.h"

namespace testing_support {

int RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput,
               const std::string& standardError) {
    return RunProgramWithEnvironment(arguments, {}, standardOutput, standardError);
}

long long SoxFrameCount(const std::string& wave, const std::string& scratch) {
    if (RunProgram({QUORVEX_SOX, "--i", "-s", wave}, scratch) != 0) return -1;
    std::ifstream answer(scratch);
    long long frames = -1;
    answer >> frames;
    return answer ? frames : -1;
}

}  // namespace testing_support
