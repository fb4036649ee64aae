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
