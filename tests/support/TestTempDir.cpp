/*
 * Makes a uniquely named folder under QUORVEX_TEST_TMP, or under the system's temporary folder
 * when that is unset or empty.
 */
#include "support/TestTempDir.h"

#include <unistd.h>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TestTempDir::TestTempDir() {
    const char* base = std::getenv("QUORVEX_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "qvtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TestTempDir::~TestTempDir() {
    // With the error code, a failed removal is ignored rather than thrown out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

}  // namespace testing_support
