#pragma once
// The preference store: integers and strings by key, changed in memory, written by Flush().
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

/// Why values did not reach the disk. `kind` is None while every flush goes through.
struct SaveProblem
{
    enum class Kind
    {
        None,
        DiskFull,   ///< no space left (ENOSPC, EDQUOT)
        ReadOnly,   ///< the folder or the file may not be written (EROFS, EACCES, EPERM)
        Unreadable, ///< the save file could not be read at start; it is not written over in this run
        Other,      ///< any other write error
    };
    Kind kind = Kind::None;
    std::string detail; ///< one line for the log: the file and the system's reason
};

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
    /// The reason the last flush failed (kind None when it went through or none was made).
    virtual SaveProblem Problem() const { return {}; }
    /// Blocks until every flush made so far is on disk (or failed); stores that write in the call
    /// return at once.
    virtual void WaitForWrites() {}
    /// Runs `done` on the main thread once every flush made so far is on disk (or failed): in the
    /// call for stores that write in Flush, else from the Tick (or WaitForWrites) after the writer
    /// has finished them. What announces a save uses it instead of waiting for the disk.
    virtual void WhenWritten(std::function<void()> done) { done(); }
    /// Called once a frame on the main thread: runs the WhenWritten calls whose flushes are done.
    virtual void Tick() {}
};

/// Values in memory; counts flushes (tests).
class MemoryPreferences : public IPreferences
{
public:
    using Entry = std::variant<int, std::string>;
    using ValueMap = std::map<std::string, Entry>;
    bool HasKey(const std::string& key) const override { return m_values.count(key) != 0; }
    /// A key that holds a text answers `fallback`, with a warning naming the key.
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
    const ValueMap& Values() const { return m_values; }
    int flushes = 0;

protected:
    ValueMap m_values;
};

/// How a FilePreferences is made (test hooks included).
struct FilePreferencesOptions
{
    /// Flushes hand a snapshot to a writer thread (the last snapshot wins) instead of writing in
    /// the call. The destructor writes what is still pending.
    bool background = false;
    /// Test hook: reading the file fails with this errno (EIO, ...).
    int readErrno = 0;
    /// How the log names the file, and what happens when it is damaged and no good copy is left.
    std::string kind = "Preferences file";
    std::string fallback = "the game starts from defaults";
};

/// Values in one JSON file.
///
/// Writing: every flush writes its own temporary file beside the target, syncs it, keeps the file
/// it replaces as "<file>.bak" (a hard link) and renames the new one over it, so a crash, or another
/// store flushing the same path, never leaves half a file. The file carries a checksum of its values
/// ("#Checksum"); files without one (older versions) load as they are. A symlinked file stays a
/// symlink: the write goes to its target.
///
/// Reading: only a regular file of at most kMaxFileSize bytes is read.
/// - Damaged (not JSON, not an object, wrong checksum, too large): moved aside as "<file>.corrupt",
///   reported once, and the last good copy "<file>.bak" is used (else the store starts empty).
/// - Unreadable (an I/O error, no permission, a directory or FIFO in its place): not damage. The file
///   stays where it is, the real cause is reported, and nothing is written over it in this run
///   (Problem() answers Unreadable; the ".bak" values, if readable, are used in memory).
/// - A value that is not a whole number in the 32-bit range nor a text is dropped alone, with a
///   warning naming it; the original file is copied aside as "<file>.corrupt" once.
class FilePreferences : public MemoryPreferences
{
public:
    static constexpr size_t kMaxFileSize = 1u << 20;
    static constexpr const char* kChecksumKey = "#Checksum";

    explicit FilePreferences(std::string path, FilePreferencesOptions options = {});
    ~FilePreferences() override;
    FilePreferences(const FilePreferences&) = delete;
    FilePreferences& operator=(const FilePreferences&) = delete;

    const std::string& Path() const { return m_path; }
    bool Flush() override;
    SaveProblem Problem() const override;
    /// Blocks until every snapshot handed to the writer thread is on disk (or failed), then runs the
    /// WhenWritten calls now due.
    void WaitForWrites() override;
    /// Calls not yet due are dropped with the store, never run.
    void WhenWritten(std::function<void()> done) override;
    void Tick() override;
    /// Whether the file existed but was damaged and had to be set aside at load.
    bool WasCorrupt() const { return m_wasCorrupt; }
    /// Whether the file could not be read, so that this run never writes over it.
    bool IsWriteBlocked() const { return m_blocked.kind != SaveProblem::Kind::None; }

    /// Result of reading a file's text (what the loader and the fuzz target use).
    struct ParseResult
    {
        bool ok = false;                  ///< a JSON object whose checksum, if any, matches
        std::string error;                ///< why not, with the position of a syntax error
        ValueMap values;                  ///< every readable value
        std::vector<std::string> dropped; ///< one line per value dropped ("Coins" holds 4.5, ...)
        bool hadChecksum = false;
    };
    static ParseResult Parse(std::string_view text);
    /// The text a flush writes for these values (pretty JSON with the checksum).
    static std::string Serialize(const ValueMap& values);

    /// Test hook: called after half of the temporary file is written; returning false abandons
    /// the flush there, as a crash would.
    std::function<bool()> crashAfterPartialWrite;
    /// Test hook: writing fails with this errno (ENOSPC, EROFS, ...); 0 writes normally.
    int injectWriteErrno = 0;

private:
    void Load(int readErrno);
    bool WriteSnapshot(const std::string& text);
    void SetProblem(SaveProblem p);
    void WriterLoop();

    std::string m_path;     ///< the path the game names
    std::string m_kind;     ///< FilePreferencesOptions::kind
    std::string m_fallback; ///< FilePreferencesOptions::fallback
    std::string m_target;   ///< where the bytes go (the symlink's target, else m_path)
    bool m_wasCorrupt = false;
    SaveProblem m_blocked; ///< set at load when the file could not be read
    bool m_blockedReported = false;

    mutable std::mutex m_mutex;
    SaveProblem m_problem;
    std::condition_variable m_wake, m_idle;
    std::optional<std::string> m_pending;
    uint64_t m_pendingTicket = 0; ///< the flush m_pending came from
    uint64_t m_writtenTicket = 0; ///< the newest flush on disk (or failed)
    uint64_t m_flushTicket = 0;   ///< the newest flush handed to the writer (main thread)
    std::vector<std::pair<uint64_t, std::function<void()>>> m_whenWritten; ///< main thread only
    void RunDueWhenWritten();
    bool m_writing = false;
    bool m_stop = false;
    std::thread m_writer;
};
