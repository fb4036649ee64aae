/*
 * Lets one process at a time use a data folder by holding an flock on a file inside it. Acquire
 * opens the file, tries the lock without waiting and records its process id, which a later
 * contender reads for its message.
 */
#include "engine/services/DataFolderLock.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, std::string& why)
{
    const std::string path = (std::filesystem::path(folder) / "joinwright.lock").string();
    // Not truncated here, as the holder's id must survive a failed attempt. O_CLOEXEC keeps
    // programs started later from inheriting the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
    {
        why = Cat("cannot open the lock file ", path, ": ", std::strerror(errno));
        return nullptr;
    }
    // flock belongs to this open file: it ends when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved because the calls below may overwrite errno.
        const int err = errno;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        // "1234\n" gives 1234; an empty file gives 0, and the message omits the process.
        const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        ::close(fd);
        if (err == EWOULDBLOCK)
            why = Cat("another joinwright", pid > 0 ? Cat(" (process ", pid, ")") : std::string(),
                      " is already running with the data folder ", folder,
                      "; close it first, or give this one its own folder with --data-dir");
        else
            why = Cat("cannot lock ", path, ": ", std::strerror(err));
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The id is informative: the lock holds even if writing it fails.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        Log::Debug(Cat("Cannot write the process id into ", path));
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock()
{
    // Closing releases the lock; the file stays behind and does not block the next start.
    if (m_fd >= 0) ::close(m_fd);
}
