#pragma once
// Logging with levels to stderr, to a log file in the data folder and to any test capture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

namespace Log
{
void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view m)
{
    Write(LogLevel::Debug, m);
}
inline void Info(std::string_view m)
{
    Write(LogLevel::Info, m);
}
inline void Warning(std::string_view m)
{
    Write(LogLevel::Warning, m);
}
inline void Error(std::string_view m)
{
    Write(LogLevel::Error, m);
}

/// Lowest level written to stderr (default Info; tests use Warning).
void SetConsoleLevel(LogLevel level);
/// Opens (appends to) a log file; every level from Debug up goes there. Empty path closes it.
bool OpenFile(const std::string& path);
void CloseFile();

/// Starts this run's own log file in `folder` (created when missing): "joinwright-<date>-<time>-<pid>.log",
/// every line stamped with the local time. Older run logs beyond the newest `keep` (this one
/// included) are removed. Lines written before SetRunLogHeader are held back, so that the header is
/// the file's first line. Answers the file's path, or empty (with a warning) when it cannot be made.
std::string OpenRunLog(const std::string& folder, int keep = 5);
/// Writes the first line of the run log, then the lines held back since OpenRunLog.
void SetRunLogHeader(std::string_view line);

/// Number of warnings / errors written since start (or since ResetCounts).
int WarningCount();
int ErrorCount();
void ResetCounts();

struct Entry
{
    LogLevel level;
    std::string message;
};

/// Collects every message written while it lives (tests assert on them). Nests.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Entry>& Entries() const { return m_entries; }
    /// Number of captured entries at `level` whose text contains `needle`.
    int Count(LogLevel level, std::string_view needle = {}) const;
    bool Contains(std::string_view needle) const;
    void Clear() { m_entries.clear(); }

private:
    friend void Write(LogLevel, std::string_view);
    std::vector<Entry> m_entries;
    Capture* m_previous = nullptr;
};
} // namespace Log

/// Concatenates anything streamable: Cat("Level Name ", name, " has ", n, " pieces").
template <class... Args> std::string Cat(const Args&... args)
{
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}
