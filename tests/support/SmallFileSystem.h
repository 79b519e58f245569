#pragma once
// A small file system of its own for a test that saves into a full disk or one without a free
// inode: a tmpfs of `bytes` and `inodes` mounted on a fresh folder, unmounted (and removed) when
// the object goes. Mounting needs root; Mounted() is false where it cannot be made.
#include <cstddef>
#include <string>

#include "support/TestTempDir.h"

namespace testing_support {

class SmallFileSystem {
public:
    SmallFileSystem(std::size_t bytes, std::size_t inodes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_Mounted; }
    std::string File(const std::string& name) const { return m_Dir.File(name); }
    std::string Path() const { return m_Dir.Path().string(); }
    // Fills what is left: the data blocks with one file, or every inode with empty files.
    void FillSpace();
    void FillInodes();

private:
    TestTempDir m_Dir;
    bool m_Mounted = false;
};

}  // namespace testing_support
