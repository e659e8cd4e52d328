/*
 * Mounts a tmpfs of the given size at a folder for the object's lifetime and records errno when
 * the mount fails. It detaches the mount on destruction and can report the space still free.
 */
#include "tests/native/support/small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace brevicor::testing {

SmallDisk::SmallDisk(const std::filesystem::path& where, const char* size) : m_where(where) {
    std::filesystem::create_directories(where);
    const std::string options = std::string("size=") + size;
    m_mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    m_error = m_mounted ? 0 : errno;
}

SmallDisk::~SmallDisk() {
    if (m_mounted) {
        // MNT_DETACH unmounts lazily, so a file still open on the disk does not make destruction
        // fail.
        umount2(m_where.c_str(), MNT_DETACH);
    }
}

std::string SmallDisk::Error() const {
    return std::strerror(m_error);
}

unsigned long long SmallDisk::FreeBytes() const {
    struct statvfs info {};
    statvfs(m_where.c_str(), &info);
    // f_bavail counts the blocks open to unprivileged use, each f_frsize bytes.
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
}

} // namespace brevicor::testing
