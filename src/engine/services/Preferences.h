#pragma once
// The preference store: integers and strings by key, changed in memory, written by Flush().
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

class IPreferences
{
public:
    virtual ~IPreferences() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = {}) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    /// Writes every value; false (with an error logged) when it could not.
    virtual bool Flush() = 0;
};

/// Values in memory; counts flushes (tests).
class MemoryPreferences : public IPreferences
{
public:
    using Entry = std::variant<int, std::string>;
    bool HasKey(const std::string& key) const override { return m_values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback = 0) const override;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const override;
    void SetInt(const std::string& key, int value) override { m_values[key] = value; }
    void SetString(const std::string& key, const std::string& value) override { m_values[key] = value; }
    void DeleteKey(const std::string& key) override { m_values.erase(key); }
    void DeleteAll() override { m_values.clear(); }
    bool Flush() override
    {
        ++flushes;
        return true;
    }
    const std::map<std::string, Entry>& Values() const { return m_values; }
    int flushes = 0;

protected:
    std::map<std::string, Entry> m_values;
};

/// Values in one JSON file. Flush writes a temporary file beside it, syncs it and renames it over
/// the old one, so a crash never leaves half a file. A file that cannot be read is moved aside as
/// "<file>.corrupt", reported once, and the store starts empty.
class FilePreferences : public MemoryPreferences
{
public:
    explicit FilePreferences(std::string path);
    const std::string& Path() const { return m_path; }
    bool Flush() override;
    /// Whether the file existed but had to be set aside at load.
    bool WasCorrupt() const { return m_wasCorrupt; }

    /// Test hook: called after half of the temporary file is written; returning false abandons
    /// the flush there, as a crash would.
    std::function<bool()> crashAfterPartialWrite;

private:
    void Load();
    std::string m_path;
    bool m_wasCorrupt = false;
};
