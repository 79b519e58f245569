#include "wavedata/SampleFileNames.h"

namespace {

// The file name cut after its last '.' (kept), or "" when the rule gives no name.
std::string StemWithDot(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (name.size() <= 4 || dot == std::string::npos || name[0] == '.') return "";
    return name.substr(0, dot + 1);
}

}  // namespace

std::string ProposedImportTargetName(const std::string& sourcePath) {
    const std::string stem = StemWithDot(sourcePath);
    return stem.empty() ? "*.wav" : stem + "wav";
}

std::string ProposedExportName(const std::string& wavePath) {
    const std::string stem = StemWithDot(wavePath);
    return stem.empty() ? "*.*" : stem.substr(0, stem.size() - 1);
}
