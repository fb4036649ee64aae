/*
 * Sends messages to stderr, the open log file and the live captures under one recursive lock,
 * counting warnings and errors on the way. A run log starts in a holding state: its lines wait in
 * memory until the header is written, then follow it. If no header comes, they are written without
 * it once the queue is full or the file is closed. A file opened through OpenFile has neither the
 * holding nor the time stamps.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace Log
{
namespace
{
LogLevel g_consoleLevel = LogLevel::Info;
FILE* g_file = nullptr;
int g_warnings = 0;
int g_errors = 0;
// Innermost live capture; the outer ones hang off it through m_previous.
Capture* g_capture = nullptr;
// Writes may come from the save writer thread too.
std::recursive_mutex g_mutex;
bool g_stamp = false;            ///< lines in the file carry the time
bool g_holding = false;          ///< the run log's header has not been written yet
std::vector<std::string> g_held; ///< lines waiting for the header
constexpr size_t kMaxHeld = 500;

std::string Stamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[80];
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

// Needs g_file open and g_mutex held by the caller.
void WriteHeld()
{
    for (const auto& l : g_held)
        std::fputs(l.c_str(), g_file);
    g_held.clear();
    g_holding = false;
    std::fflush(g_file);
}

const char* Tag(LogLevel l)
{
    switch (l)
    {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Write(LogLevel level, std::string_view message)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Counted before the console filter, so a warning hidden from the terminal still counts.
    if (level == LogLevel::Warning) ++g_warnings;
    if (level == LogLevel::Error) ++g_errors;
    if (level >= g_consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", Tag(level), int(message.size()), message.data());
    if (g_file)
    {
        std::string line = Cat(g_stamp ? Stamp() : std::string(), "[", Tag(level), "] ", message, "\n");
        // With 500 lines held, the next one finds the queue full: the held lines are written, then
        // this one, and a header that arrives later is ignored.
        if (g_holding && g_held.size() < kMaxHeld)
            g_held.push_back(std::move(line));
        else
        {
            if (g_holding) WriteHeld(); // no header came: keep what was said rather than lose it
            std::fputs(line.c_str(), g_file);
            // Lower levels may wait in the stdio buffer; a warning pushes them out along with
            // itself.
            if (level >= LogLevel::Warning) std::fflush(g_file);
        }
    }
    // Nested captures each get their own copy, whatever the console level.
    for (Capture* c = g_capture; c; c = c->m_previous)
        c->m_entries.push_back({level, std::string(message)});
}

void SetConsoleLevel(LogLevel level)
{
    g_consoleLevel = level;
}

bool OpenFile(const std::string& path)
{
    CloseFile();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (path.empty()) return true;
    g_file = std::fopen(path.c_str(), "a");
    return g_file != nullptr;
}

void CloseFile()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_file && g_holding) WriteHeld();
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_stamp = g_holding = false;
    g_held.clear();
}

std::string OpenRunLog(const std::string& folder, int keep)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string path;
    for (int n = 0; n < 100; ++n)
    {
        path = (fs::path(folder) / Cat("joinwright-", stamp, "-", ::getpid(), n ? Cat("-", n) : "", ".log"))
                   .string();
        if (!fs::exists(path, ec)) break;
    }
    CloseFile();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The "x" makes the open fail if the file exists, so another log is not overwritten even when
    // it appeared after the check above or all 100 names were taken.
    g_file = std::fopen(path.c_str(), "wx");
    if (!g_file)
    {
        // Write locks g_mutex again on this same thread, which is why the mutex is recursive.
        Warning(Cat("Cannot create the log file ", path, ": messages go to the terminal only"));
        return {};
    }
    g_stamp = true;
    g_holding = true;
    // Names begin with the date and time, so sorting by name sorts by age.
    std::vector<fs::path> logs;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (name.rfind("joinwright-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log" &&
            it->is_regular_file(ec))
            logs.push_back(it->path());
    }
    std::sort(logs.begin(), logs.end());
    const size_t keepCount = size_t(std::max(1, keep));
    // With 7 logs and keep 5, indexes 0 and 1 go. Adding keepCount to i, rather than subtracting
    // it from the size, avoids unsigned wraparound when there are fewer logs. The path test spares
    // this run's file if a clock set back sorts it among the oldest.
    for (size_t i = 0; i + keepCount < logs.size(); ++i)
        if (logs[i] != fs::path(path)) fs::remove(logs[i], ec);
    return path;
}

void SetRunLogHeader(std::string_view line)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_file || !g_holding) return;
    std::fputs(Cat(Stamp(), line, "\n").c_str(), g_file);
    WriteHeld();
}

int WarningCount()
{
    return g_warnings;
}
int ErrorCount()
{
    return g_errors;
}
void ResetCounts()
{
    g_warnings = g_errors = 0;
}

Capture::Capture() : m_previous(g_capture)
{
    g_capture = this;
}
// Captures must end in reverse order of creation, since this puts back the one that was current at
// construction.
Capture::~Capture()
{
    g_capture = m_previous;
}

int Capture::Count(LogLevel level, std::string_view needle) const
{
    int n = 0;
    for (const auto& e : m_entries)
        if (e.level == level && (needle.empty() || e.message.find(needle) != std::string::npos)) ++n;
    return n;
}

bool Capture::Contains(std::string_view needle) const
{
    for (const auto& e : m_entries)
        if (e.message.find(needle) != std::string::npos) return true;
    return false;
}
} // namespace Log
