#include "support/RunProgram.h"

#include "support/ChildProcess.h"

namespace testing_support {

int RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput) {
    return RunProgramWithEnvironment(arguments, {}, standardOutput);
}

}  // namespace testing_support
