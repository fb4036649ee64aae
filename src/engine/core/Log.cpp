#include "engine/core/Log.h"

#include <cstdio>
#include <ctime>

namespace Log
{
namespace
{
LogLevel g_consoleLevel = LogLevel::Info;
FILE* g_file = nullptr;
int g_warnings = 0;
int g_errors = 0;
Capture* g_capture = nullptr;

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
    if (level == LogLevel::Warning) ++g_warnings;
    if (level == LogLevel::Error) ++g_errors;
    if (level >= g_consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", Tag(level), int(message.size()), message.data());
    if (g_file)
    {
        std::fprintf(g_file, "[%s] %.*s\n", Tag(level), int(message.size()), message.data());
        if (level >= LogLevel::Warning) std::fflush(g_file);
    }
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
    if (path.empty()) return true;
    g_file = std::fopen(path.c_str(), "a");
    return g_file != nullptr;
}

void CloseFile()
{
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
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
