#include "support/RunProgram.h"

#include "support/ChildProcess.h"

namespace testing_support {

int RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput,
               const std::string& standardError) {
    return RunProgramWithEnvironment(arguments, {}, standardOutput, standardError);
}

}  // namespace testing_support
