/*
 * Builds the suffix for a kind of temporary file and tests names against prefix, six random
 * characters and suffix.
 */
#include "wavedata/TemporaryWaveNames.h"

namespace {

// The random part that the system's temporary-file function puts after the prefix.
constexpr std::size_t kRandomChars = 6;

}  // namespace

const char* TemporaryWaveSuffix(WorkingFileKind kind) {
    switch (kind) {
    case WorkingFileKind::Copy: return ".copy.tmp";
    case WorkingFileKind::Output: return ".part.tmp";
    default: return ".tmp";
    }
}

bool IsTemporaryWaveName(std::string_view name, WorkingFileKind kind) {
    const std::string_view prefix = kTemporaryWavePrefix;
    const std::string_view suffix = TemporaryWaveSuffix(kind);
    // The dot test keeps the kinds apart: "wavA.copy.tmp" has the 13 characters of an unsaved
    // name, but its middle part is "A.copy".
    return name.size() == prefix.size() + kRandomChars + suffix.size() && name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size() + kRandomChars) == suffix &&
           name.substr(prefix.size(), kRandomChars).find('.') == std::string_view::npos;
}
