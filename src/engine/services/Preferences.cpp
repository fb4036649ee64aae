#include "engine/services/Preferences.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

int MemoryPreferences::GetInt(const std::string& key, int fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

std::string MemoryPreferences::GetString(const std::string& key, const std::string& fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

FilePreferences::FilePreferences(std::string path) : m_path(std::move(path))
{
    Load();
}

void FilePreferences::Load()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return;
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    try
    {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("the file does not hold an object");
        std::map<std::string, Entry> values;
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            if (it->is_number_integer())
            {
                auto v = it->get<int64_t>();
                if (v < INT32_MIN || v > INT32_MAX)
                    throw std::runtime_error("value of " + it.key() + " out of range");
                values[it.key()] = int(v);
            }
            else if (it->is_string())
                values[it.key()] = it->get<std::string>();
            else
                throw std::runtime_error("value of " + it.key() + " is neither an integer nor a text");
        }
        m_values = std::move(values);
        return;
    }
    catch (const std::exception& e)
    {
        why = e.what();
    }
    m_wasCorrupt = true;
    // Never overwrite an earlier unreadable copy: the first is "<file>.corrupt", later ones are numbered.
    std::string aside = m_path + ".corrupt";
    for (int n = 1; fs::exists(aside, ec) && n < 10000; ++n)
        aside = Cat(m_path, ".", n, ".corrupt");
    fs::rename(m_path, aside, ec);
    if (ec)
    {
        ec.clear();
        fs::copy_file(m_path, aside, ec);
    }
    if (ec)
        Log::Error(Cat("Preferences file ", m_path, " could not be read (", why, ") nor set aside (",
                       ec.message(), "); the game starts from defaults and the next save replaces it"));
    else
        Log::Error(Cat("Preferences file ", m_path, " could not be read (", why, "); it was kept as ", aside,
                       " and the game starts from defaults"));
}

static bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0)
    {
        ssize_t w = ::write(fd, data, n);
        if (w < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool FilePreferences::Flush()
{
    namespace fs = std::filesystem;
    ++flushes;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : m_values)
    {
        if (const int* i = std::get_if<int>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    const std::string text = j.dump(1);
    std::error_code ec;
    fs::path target(m_path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = m_path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        Log::Error(Cat("Cannot write preferences to ", tmp, ": ", std::strerror(errno)));
        return false;
    }
    const size_t half = text.size() / 2;
    bool ok = WriteAll(fd, text.data(), half);
    if (ok && crashAfterPartialWrite && !crashAfterPartialWrite())
    {
        ::close(fd); // the "crash": the temporary file stays half written, the real one untouched
        return false;
    }
    ok = ok && WriteAll(fd, text.data() + half, text.size() - half) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), m_path.c_str()) != 0)
    {
        Log::Error(Cat("Cannot write preferences to ", m_path, ": ", std::strerror(errno)));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0)
    {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
