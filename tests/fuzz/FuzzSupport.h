#pragma once
// Support of the fuzz targets: a private folder per process on tmpfs (every save forces its
// file to disk, which a disk-backed folder makes slow), removed at exit, and silent message
// boxes (the targets open thousands of damaged files). The first call installs both.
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

}  // namespace fuzzing
