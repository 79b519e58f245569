#include "support/TestAlsaDevices.h"

#include <dlfcn.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

std::string UseTestAlsaDevices() {
    static const std::string played = [] {
        const char* base = std::getenv("QUORVEX_TEST_TMP");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "qvalsa-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        const std::filesystem::path folder = pattern;
        const std::string wav = (folder / "PLAYED.wav").string();
        const std::string raw = (folder / "INPUT.raw").string();
        std::ofstream(raw, std::ios::binary).put('\0');
        std::ofstream rc(folder / ".asoundrc");
        rc << "pcm.virt_out { type file slave.pcm \"null\" file \"" << wav << "\" format \"wav\" }\n"
           << "pcm.virt_in  { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << raw
           << "\" format \"raw\" }\n"
           << "pcm.virt     { type asym playback.pcm \"virt_out\" capture.pcm \"virt_in\" }\n"
           << "pcm.!default { type plug slave.pcm \"virt\" }\n"
           << "pcm.module { type asym playback.pcm \"virt_out\" capture.pcm \"virt_in\" hint { show on description \""
           << kTestModuleDescription << "\" } }\n"
           << "pcm.sensor { type asym playback.pcm \"virt_out\" capture.pcm \"virt_in\" hint { show on description \""
           << kTestSensorDescription << "\" } }\n";
        rc.close();
        setenv("HOME", folder.c_str(), 1);
        // A test that used ALSA before has it holding the configuration it read then: it is
        // dropped, so the next use reads this one (looked up, the helper does not link ALSA).
        using FreeConfig = int (*)();
        if (auto freeConfig = reinterpret_cast<FreeConfig>(dlsym(RTLD_DEFAULT, "snd_config_update_free_global")))
            freeConfig();
        // The folder (with its capture file, which tests make large) goes when the process ends.
        static std::filesystem::path created;
        created = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(created, ignored);
        });
        return wav;
    }();
    return played;
}

std::string TestAlsaCaptureFile() {
    const std::string played = UseTestAlsaDevices();
    return played.substr(0, played.rfind('/')) + "/INPUT.raw";
}

}  // namespace testing_support
