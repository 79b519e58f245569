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

// The frames that sox, which no one here wrote, counts in the wave file `wave` ("sox --i -s"),
// its answer kept in the file `scratch`; −1 when it gave none.
long long SoxFrameCount(const std::string& wave, const std::string& scratch);
// The frames that Python's wave module, which no one here wrote either, reads from `wave` (its
// readframes of every frame the file claims), kept likewise; −1 when it could not read the file.
long long PythonWaveFramesRead(const std::string& wave, const std::string& scratch);

}  // namespace testing_support
