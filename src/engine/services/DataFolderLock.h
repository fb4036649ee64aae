#pragma once
// One game per data folder: a lock on "<data>/joinwright.lock", held while the game runs.
#include <memory>
#include <string>

class DataFolderLock
{
public:
    /// Takes the folder's lock. When another process holds it, answers nullptr and sets `why` to a
    /// line that names that process and the way out. The lock ends with the object (or the process).
    static std::unique_ptr<DataFolderLock> Acquire(const std::string& folder, std::string& why);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
