#pragma once

// A small tmpfs of a test's own, mounted on construction and unmounted with the object, for
// a library on a disk that fills up. Mounting needs root (as in CI); Mounted() says whether
// it worked, and Error() why not.
#include <filesystem>
#include <string>

namespace brevicor::testing {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    std::string Error() const;
    unsigned long long FreeBytes() const;

private:
    std::filesystem::path m_where;
    bool m_mounted = false;
    int m_error = 0;
};

} // namespace brevicor::testing
