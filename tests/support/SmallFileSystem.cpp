/*
 * Mounts a size-limited tmpfs and uses it up by writing or creating files until the system
 * refuses.
 */
#include "support/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace testing_support {

SmallFileSystem::SmallFileSystem(std::size_t bytes, std::size_t inodes) {
    const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0777";
    m_Mounted = ::mount("tmpfs", m_Dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

// The lazy unmount succeeds even with files still open, and comes before m_Dir is destroyed.
SmallFileSystem::~SmallFileSystem() {
    if (m_Mounted) ::umount2(m_Dir.Path().c_str(), MNT_DETACH);
}

// Check Mounted() first: without the mount this writes to the disk that holds the folder. The
// filler needs an inode of its own, so call this before FillInodes().
void SmallFileSystem::FillSpace() {
    const int fd = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    // The last partial block, byte by byte, so that not even one byte more fits.
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
}

void SmallFileSystem::FillInodes() {
    for (int i = 0;; ++i) {
        const int fd = ::open(File("inode" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return;
        ::close(fd);
    }
}

}  // namespace testing_support
