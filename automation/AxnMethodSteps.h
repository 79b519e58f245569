#pragma once
// Steps that many methods of the automation object share. GUI thread.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeArgument.h"
#include "automation/client/IQuorvia_KV.h"
#include "platform/core/FileSystem.h"

// A file name of a method as the file it names: a name of more than 3 bytes that does not start
// with "/" is joined to the data folder `folder`; none when the result is longer than 259 bytes.
inline std::optional<std::string> AxnFileName(const AnalyzerCommands& analyzer, const char* name, DataFolder folder) {
    return DdeFileName(name, analyzer.GetDataPaths().Folders[folder]);
}

// Whether a regular file opens for reading (it is closed again at once). A FIFO or a device is
// never opened, so that a name cannot block the analyzer.
inline bool AxnFileOpens(const std::string& path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The name is used unchanged when it is this short (the methods then refuse or warn).
inline bool AxnNameTooShort(const char* name) { return std::char_traits<char>::length(name) < 4; }

// Seconds of `frames` at `rate`; 0 when the rate is 0.
inline float AxnSecondsOf(double frames, uint32_t rate) { return rate ? float(frames / rate) : 0.0f; }

// A target of AnalyzerCommands::TargetSpectrum.
inline bool AxnIsTarget(int32_t target) { return target >= 0 && target <= 3; }
// The channel whose records (scaling, plot settings, markers) a target uses: the combined and
// coherence results have none of their own and take the left channel's.
inline int AxnTargetChannel(int32_t target) { return target == 1 ? 1 : 0; }

// Whether every float argument of a call is finite (a NaN or infinity is no frequency or level).
template <class... Floats>
bool AxnFinite(Floats... values) {
    return (std::isfinite(values) && ...);
}
