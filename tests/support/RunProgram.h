#pragma once
// Runs another program for a test (an encoder, a reference reader) with an argument vector,
// never through a shell; argv[0] is a full path. Its standard output goes into the file
// `standardOutput` and its standard error into `standardError` when they are named.
#include <string>
#include <vector>

namespace testing_support {

// The program's exit status, or −1 when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& arguments, const std::string& standardOutput = "",
               const std::string& standardError = "");

}  // namespace testing_support
