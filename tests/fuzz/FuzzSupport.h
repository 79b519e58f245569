#pragma once
// Support of the fuzz targets: a private folder per process on tmpfs (every save forces its
// file to disk, which a disk-backed folder makes slow), removed at exit, and silent message
// boxes (the targets open thousands of damaged files). The first call installs both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "platform/core/MessageBoxService.h"

namespace fuzzing {

class QuietPresenter : public platform::MessageBoxPresenter {
public:
    platform::MessageBoxAnswer Present(const platform::MessageBoxRequest& request) override {
        return platform::DefaultAnswer(request.buttons, request.defaultButton);
    }
};

inline const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/dev/shm/qvfuzzXXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        static QuietPresenter presenter;
        platform::SetMessageBoxPresenter(&presenter);
        static std::string removeAtExit = pattern;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return std::string(pattern);
    }();
    return folder;
}

// Writes one fuzz input to `path`; false when the file could not be written whole.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace fuzzing
