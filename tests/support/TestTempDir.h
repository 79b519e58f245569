#pragma once
// A fresh, empty folder for one test, removed with everything in it when the object goes.
#include <filesystem>
#include <string>

namespace testing_support {

class TestTempDir {
public:
    TestTempDir();
    ~TestTempDir();
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};

}  // namespace testing_support
